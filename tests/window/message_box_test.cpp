// SPDX-License-Identifier: GPL-3.0-or-later
// The message box as the user sees it: its text centred between the box's edges.
#include "message_box.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTest>

using namespace tavrino;

class MessageBoxTest : public QObject {
    Q_OBJECT

private slots:
    void textIsCentred_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("not a number") << QStringLiteral("请输入数字");
        QTest::newRow("out of range") << QStringLiteral("时间限制为0.1-10秒之间！");
    }
    void textIsCentred()
    {
        QFETCH(QString, text);
        const std::unique_ptr<QMessageBox> box = MessageBox::build(nullptr, text);
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label);
        // The inked columns of the text's rows, from the box's own pixels.
        const QImage image = box->grab().toImage();
        const QColor background = image.pixelColor(1, label->geometry().center().y());
        int first = image.width();
        int last = -1;
        for (int y = label->geometry().top(); y <= label->geometry().bottom(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.lightness() - background.lightness()) > 60) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
            }
        }
        QVERIFY2(last >= 0, "no text drawn");
        // Margins of the text's advance, not of its ink: the full-width "！" inks only its left half.
        const QFontMetrics metrics = label->fontMetrics();
        const QRect ink = metrics.boundingRect(text);
        const int left = first - ink.left();
        const int right = image.width() - 1 - last - (metrics.horizontalAdvance(text) - 1 - ink.right());
        QVERIFY2(std::abs(left - right) <= 2, qPrintable(QStringLiteral("margins %1 px left, %2 px right").arg(left).arg(right)));
    }
};

QTEST_MAIN(MessageBoxTest)
#include "message_box_test.moc"
