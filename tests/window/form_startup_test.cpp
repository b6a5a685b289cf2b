// SPDX-License-Identifier: GPL-3.0-or-later
#include "form_fixture.h"

#include "application.h"
#include "colors.h"
#include "status_texts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QAbstractItemView>

using namespace tavrino;
using test::FormFixture;

class FormStartupTest : public QObject {
    Q_OBJECT

private slots:
    void welcomeCuePlaysBeforeTheWindowShows()
    {
        test::ManualClock clock;
        test::RecordingOutput output;
        CuePlayer cues(output);
        Form1 form(cues, clock);
        QStringList seen;
        output.duringPlay = [&](int cue) {
            seen << QStringLiteral("%1 visible=%2 command2=%3").arg(cue).arg(form.isVisible()).arg(form.Command2->isEnabled());
        };
        form.Check2->setChecked(false); // the welcome cue does not ask
        form.open();
        QCOMPARE(seen, QStringList{QStringLiteral("103 visible=0 command2=1")});
        QVERIFY(form.isVisible());
    }

    void readyState()
    {
        FormFixture f;
        const Form1& w = *f.form;
        QCOMPARE(w.Combo1->currentText(), QStringLiteral("50"));
        QCOMPARE(w.Combo2->currentText(), QStringLiteral("1"));
        QCOMPARE(w.Combo3->currentText(), QStringLiteral("2"));
        QCOMPARE(w.Combo1->count(), 50);
        QCOMPARE(w.Combo3->count(), 4);
        QCOMPARE(w.Combo2->count(), 17);
        QVERIFY(!w.Combo1->isEditable() && !w.Combo3->isEditable() && w.Combo2->isEditable());
        QVERIFY(!w.Check1->isChecked());
        QVERIFY(w.Check2->isChecked());
        QVERIFY(w.Command1->isEnabled());
        QVERIFY(!w.Command2->isEnabled() && !w.Command3->isEnabled() && !w.Command4->isEnabled());
        QVERIFY(!w.Timer1->isEnabled());
        QCOMPARE(w.Timer1->interval(), 0);
        QCOMPARE(w.Text3->text(), readyText());
        QCOMPARE(readyText().size(), 20);
        QCOMPARE(QApplication::focusWidget(), w.Combo3);
        for (int i = 0; i < GridSize; ++i) {
            for (const TextBox* box : {w.Text1[i], w.Text2[i]}) {
                QVERIFY(box->text().isEmpty());
                QVERIFY(box->isReadOnly());
                QCOMPARE(box->backColor(), ButtonFaceColor);
                QCOMPARE(box->font().pointSizeF(), 10.5);
                QCOMPARE(box->font().weight(), QFont::Bold);
                QCOMPARE(box->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
            }
        }
        QCOMPARE(f.exercise->GroupCount, 0);
        QCOMPARE(f.exercise->DigitCount, 0);
        QCOMPARE(f.exercise->ShowStep, 0);
        QCOMPARE(f.exercise->IntervalSeconds, 0.0f);
        for (const QString& number : f.exercise->Numbers)
            QVERIFY(number.isEmpty());
    }

    void windowAndCaption()
    {
        FormFixture f;
        QCOMPARE(f.form->windowTitle(), QStringLiteral("Tavrino      Quellim      https://tavrino.org"));
        QCOMPARE(f.form->size(), QSize(658, 512));
        QCOMPARE(f.form->minimumSize(), f.form->maximumSize());
        QVERIFY(!(f.form->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(f.form->windowFlags() & Qt::WindowMinimizeButtonHint);
        QCOMPARE(f.form->Image1->pixmap().size(), QSize(108, 81));
        QVERIFY(!f.form->windowIcon().pixmap(64).isNull());
    }

    void gridDigitsHaveARealBoldFace()
    {
        FormFixture f;
        for (const TextBox* box : {f.form->Text1[0], f.form->Text2[49]}) {
            const QFontInfo info(box->font());
            QVERIFY(info.bold());
            bool bold = false;
            for (const QString& style : QFontDatabase::styles(info.family()))
                bold |= QFontDatabase::weight(info.family(), style) >= QFont::Bold && !QFontDatabase::italic(info.family(), style);
            QVERIFY2(bold, qPrintable(info.family() + QStringLiteral(" has no bold face: it would be drawn thickened")));
        }
    }

    void focusShownFromTheStart()
    {
        FormFixture f;
        QCOMPARE(QApplication::focusWidget(), f.form->Combo3);
        QVERIFY(f.form->testAttribute(Qt::WA_KeyboardFocusChange));
    }

    void windowIconHasItsSmallDrawings_data()
    {
        QTest::addColumn<int>("side");
        for (int side : {16, 22, 24, 32, 48})
            QTest::addRow("%d px", side) << side;
    }
    void windowIconHasItsSmallDrawings()
    {
        QFETCH(int, side);
        FormFixture f;
        const QImage drawn = QImage(QStringLiteral(":/icons/hicolor/%1x%1/apps/org.tavrino.Tavrino.png").arg(side))
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(f.form->windowIcon().pixmap(QSize(side, side), 1.0).toImage().convertToFormat(drawn.format()), drawn);
    }

    void cornerPictureForEveryScale_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QString>("drawing");
        QTest::newRow("scale 1") << 1.0 << ":/pictures/corner.png";
        QTest::newRow("scale 1.5, from the 2x drawing") << 1.5 << "";
        QTest::newRow("scale 2") << 2.0 << ":/pictures/corner@2x.png";
    }
    void cornerPictureForEveryScale()
    {
        QFETCH(qreal, ratio);
        QFETCH(QString, drawing);
        const QPixmap picture = cornerPicture(ratio);
        QCOMPARE(picture.deviceIndependentSize().toSize(), QSize(108, 81));
        QCOMPARE(picture.size(), (QSizeF(108, 81) * ratio).toSize());
        if (!drawing.isEmpty()) {
            const QImage drawn = QImage(drawing).convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QCOMPARE(picture.toImage().convertToFormat(drawn.format()), drawn);
        }
    }

    void listRowsAlike()
    {
        FormFixture f;
        const int rows = f.form->Combo1->view()->sizeHintForRow(0);
        QCOMPARE(f.form->Combo2->view()->sizeHintForRow(0), rows);
        QCOMPARE(f.form->Combo3->view()->sizeHintForRow(0), rows);
    }

    void layout_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("Frame1") << "数字显示区" << QRect(24, 24, 512, 192);
        QTest::newRow("Frame2") << "数字输入区" << QRect(24, 232, 512, 192);
        QTest::newRow("Frame3") << "状态" << QRect(24, 440, 513, 49);
        QTest::newRow("Frame4") << "数字组数" << QRect(552, 80, 87, 49);
        QTest::newRow("Frame5") << "间隔秒数" << QRect(552, 136, 89, 49);
        QTest::newRow("Frame6") << "选项" << QRect(552, 192, 89, 73);
        QTest::newRow("Frame7") << "数字位数" << QRect(552, 24, 89, 49);
        QTest::newRow("Command1") << "显示数字" << QRect(552, 272, 89, 25);
        QTest::newRow("Command2") << "取消显示" << QRect(552, 304, 89, 25);
        QTest::newRow("Command3") << "确认输入" << QRect(552, 336, 89, 25);
        QTest::newRow("Command4") << "我认输了" << QRect(552, 368, 89, 25);
        QTest::newRow("Check1") << "二进制数" << QRect(8, 16, 73, 17);
        QTest::newRow("Check2") << "启用音效" << QRect(8, 40, 73, 17);
        QTest::newRow("Text3") << "" << QRect(40, 16, 305, 19);
        QTest::newRow("Image1") << "" << QRect(544, 416, 108, 81);
    }
    void layout()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        FormFixture f(false);
        const std::map<QString, QWidget*> controls{{"Frame1", f.form->Frame1}, {"Frame2", f.form->Frame2},
            {"Frame3", f.form->Frame3}, {"Frame4", f.form->Frame4}, {"Frame5", f.form->Frame5},
            {"Frame6", f.form->Frame6}, {"Frame7", f.form->Frame7}, {"Command1", f.form->Command1},
            {"Command2", f.form->Command2}, {"Command3", f.form->Command3}, {"Command4", f.form->Command4},
            {"Check1", f.form->Check1}, {"Check2", f.form->Check2}, {"Text3", f.form->Text3},
            {"Image1", f.form->Image1}};
        QWidget* control = controls.at(QString::fromLatin1(QTest::currentDataTag()));
        QCOMPARE(control->geometry(), geometry);
        if (auto* frame = qobject_cast<Frame*>(control))
            QCOMPARE(frame->title(), name);
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            QCOMPARE(button->text(), name);
    }

    void gridPositions()
    {
        FormFixture f(false);
        const int columns[] = {16, 65, 114, 163, 211, 260, 309, 358, 407, 456};
        const int displayTops[] = {25, 56, 88, 120, 152};
        const int answerTops[] = {24, 55, 87, 119, 151};
        for (int i = 0; i < GridSize; ++i) {
            QCOMPARE(f.form->Text1[i]->parentWidget(), f.form->Frame1);
            QCOMPARE(f.form->Text2[i]->parentWidget(), f.form->Frame2);
            QCOMPARE(f.form->Text1[i]->geometry(), QRect(columns[i % 10], displayTops[i / 10], 41, 27));
            QCOMPARE(f.form->Text2[i]->geometry(), QRect(columns[i % 10], answerTops[i / 10], 41, 27));
        }
        for (const ComboBox* combo : {f.form->Combo1, f.form->Combo2, f.form->Combo3}) {
            QCOMPARE(combo->pos(), QPoint(8, 16));
            QCOMPARE(combo->width(), 65);
            QVERIFY(combo->y() + combo->height() <= combo->parentWidget()->height());
        }
    }

    void tabOrderCyclesThroughEveryControl()
    {
        FormFixture f;
        const Form1& w = *f.form;
        std::vector<QWidget*> order{w.Combo3, w.Text1[17], w.Text1[18], w.Combo1, w.Combo2, w.Check1, w.Check2,
            w.Command1, w.Text3, w.Text2[0]};
        for (int i = 49; i >= 20; --i)
            order.push_back(w.Text1[i]);
        for (int i = 20; i <= 49; ++i)
            order.push_back(w.Text2[i]);
        for (int i = 1; i <= 5; ++i)
            order.push_back(w.Text2[i]);
        for (int k = 0; k < 6; ++k) {
            order.push_back(w.Text1[16 - k]);
            order.push_back(w.Text2[6 + k]);
        }
        order.push_back(w.Text1[10]);
        for (int i = 12; i <= 19; ++i)
            order.push_back(w.Text2[i]);
        order.push_back(w.Text1[19]);
        for (int i : {9, 8, 7, 6, 5, 4, 0, 3, 2, 1})
            order.push_back(w.Text1[i]);
        QCOMPARE(order.size(), 107u); // 100 boxes, the status line, three lists, two options, one enabled button

        // Disabled buttons are skipped; after the last control the focus wraps to the first.
        for (std::size_t k = 0; k <= order.size(); ++k) {
            QCOMPARE(QApplication::focusWidget(), order[k % order.size()]);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), order[0]);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), order.back());
    }

    void enterPressesOnlyTheFocusedButton()
    {
        FormFixture f;
        f.setSound(false);
        QTest::keyClick(f.form->Combo3, Qt::Key_Return);
        QVERIFY(f.form->Command1->isEnabled());
        f.form->Command1->setFocus();
        QTest::keyClick(f.form->Command1, Qt::Key_Return);
        QVERIFY(!f.form->Command1->isEnabled());
        QVERIFY(f.form->Command2->isEnabled());
    }

    void statusLineTakesTypingWithoutEffect()
    {
        FormFixture f;
        f.form->Text3->setFocus();
        QTest::keyClicks(f.form->Text3, QStringLiteral("abc"));
        QVERIFY(f.form->Text3->text().contains(QStringLiteral("abc")));
        QVERIFY(f.form->Command1->isEnabled());
        QCOMPARE(f.messages, QStringList());
    }

    void systemColoursFollowThePalette()
    {
        QPalette palette;
        palette.setColor(QPalette::Active, QPalette::Highlight, QColor(1, 2, 3));
        palette.setColor(QPalette::Active, QPalette::Button, QColor(4, 5, 6));
        palette.setColor(QPalette::Active, QPalette::WindowText, QColor(7, 8, 9));
        QCOMPARE(resolveColor(ActiveTitleBarColor, palette), QColor(1, 2, 3));
        QCOMPARE(resolveColor(ButtonFaceColor, palette), QColor(4, 5, 6));
        QCOMPARE(resolveColor(WindowTextColor, palette), QColor(7, 8, 9));
        QCOMPARE(resolveColor(GreenColor, palette), QColor(0, 0xC0, 0));
        QCOMPARE(resolveColor(RedColor, palette), QColor(0xFF, 0, 0));
        QCOMPARE(resolveColor(0x00123456, palette), QColor(0x56, 0x34, 0x12));
    }
};

QTEST_MAIN(FormStartupTest)
#include "form_startup_test.moc"
