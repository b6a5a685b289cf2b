// SPDX-License-Identifier: GPL-3.0-or-later
// The message box as the user sees it: its text centred between the box's edges, and under a window
// manager its caption shown whole.
#include "message_box.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QWindow>

using namespace tavrino;

namespace {

// The window manager's title bar above the box, as the X server shows it.
QImage titleBar(const QWidget& box)
{
    // The window's own: it asks for the frame's extents afresh once the window manager has reparented it.
    const QRect frame = box.windowHandle()->frameGeometry();
    const QRect bar(frame.topLeft(), QPoint(frame.right(), box.geometry().top() - 1));
    return box.screen()->grabWindow(0, bar.x(), bar.y(), bar.width(), bar.height()).toImage();
}

// The columns of the title bar that the caption inks: those that change when the caption becomes a blank
// (an empty one would give way to the program's name).
QImage captionInk(QWidget& box)
{
    const QString caption = box.windowTitle();
    const QImage with = titleBar(box);
    box.setWindowTitle(QStringLiteral(" "));
    QImage without;
    if (!QTest::qWaitFor([&] { return (without = titleBar(box)) != with; }, 10'000))
        return {};
    box.setWindowTitle(caption);
    int first = with.width();
    int last = -1;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            if (with.pixel(x, y) != without.pixel(x, y)) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    return last < 0 ? QImage() : with.copy(first, 0, last - first + 1, with.height());
}

} // namespace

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
        QVERIFY2(std::abs(left - right) <= 2,
            qPrintable(QStringLiteral("margins %1 px left, %2 px right").arg(left).arg(right)));
    }

    // Beside a box wide enough for any caption, the same caption inks the same pixels: none of it is cut
    // to an ellipsis.
    void captionShowsWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("not a number") << QStringLiteral("请输入数字");
        QTest::newRow("out of range") << QStringLiteral("时间限制为0.1-10秒之间！");
    }
    void captionShowsWhole()
    {
        QFETCH(QString, text);
        if (QGuiApplication::platformName() != QLatin1String("xcb")
            || qEnvironmentVariableIsEmpty("TAVRINO_WINDOW_MANAGER"))
            QSKIP("needs a window manager on a real X server (run through tests/support/with_openbox.sh)");
        QWidget window;
        window.setFixedSize(658, 512);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QImage ink[2];
        for (const QString& shown : {text, QString(40, QChar(u'数'))}) {
            const std::unique_ptr<QMessageBox> box = MessageBox::build(&window, shown);
            box->show();
            QVERIFY(QTest::qWaitForWindowExposed(box.get()));
            // The window manager has framed the box once the frame reaches above it.
            QTRY_VERIFY_WITH_TIMEOUT(box->windowHandle()->frameGeometry().top() < box->geometry().top(), 10'000);
            ink[shown != text] = captionInk(*box);
            QVERIFY2(!ink[shown != text].isNull(), "the caption inks nothing");
        }
        QVERIFY2(ink[0] == ink[1],
            qPrintable(QStringLiteral("the caption inks %1 columns, %2 in a wide box")
                           .arg(ink[0].width())
                           .arg(ink[1].width())));
    }
};

QTEST_MAIN(MessageBoxTest)
#include "message_box_test.moc"
