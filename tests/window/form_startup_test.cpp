// SPDX-License-Identifier: GPL-3.0-or-later
#include "form_fixture.h"

#include "application.h"
#include "colors.h"
#include "status_texts.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QFontInfo>
#include <QSet>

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
            seen << QStringLiteral("%1 visible=%2 command2=%3")
                        .arg(cue)
                        .arg(form.isVisible())
                        .arg(form.Command2->isEnabled());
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
        // The comma and the stop are full-width, the quotation marks around 显示数字 plain ASCII.
        QCOMPARE(w.Text3->text(), QString::fromUtf8("准备就绪\uFF0C单击\"显示数字\"按钮显示数字\u3002"));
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
                bold |= QFontDatabase::weight(info.family(), style) >= QFont::Bold
                    && !QFontDatabase::italic(info.family(), style);
            QVERIFY2(
                bold, qPrintable(info.family() + QStringLiteral(" has no bold face: it would be drawn thickened")));
        }
    }

    void focusShownFromTheStart()
    {
        FormFixture f;
        QCOMPARE(QApplication::focusWidget(), f.form->Combo3);
        // Qt sets this attribute on a window when a key moves the focus, and a style may hide the
        // focus frame until then. Here it has to be set before any key is pressed.
        QVERIFY(f.form->testAttribute(Qt::WA_KeyboardFocusChange));
    }

    void windowIconHasEveryDrawing_data()
    {
        QTest::addColumn<int>("side");
        for (int side : {16, 22, 24, 32, 48, 64, 128, 256})
            QTest::addRow("%d px", side) << side;
    }
    void windowIconHasEveryDrawing()
    {
        QFETCH(int, side);
        FormFixture f;
        const QImage drawn = QImage(QStringLiteral(":/icons/hicolor/%1x%1/apps/org.tavrino.Tavrino.png").arg(side))
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // The ratio 1.0 keeps the screen's scale out of the result, so side 48 yields 48 by 48
        // pixels. Both images are brought to one format first, so that only their pixels can
        // differ.
        QCOMPARE(f.form->windowIcon().pixmap(QSize(side, side), 1.0).toImage().convertToFormat(drawn.format()), drawn);
    }

    void cornerPictureForEveryScale_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QString>("drawing");
        QTest::newRow("scale 1") << 1.0 << ":/pictures/corner.png";
        // The empty name leaves out the pixel comparison, as no drawing has exactly this scale;
        // only the sizes are checked.
        QTest::newRow("scale 1.5, from the 2x drawing") << 1.5 << "";
        QTest::newRow("scale 2") << 2.0 << ":/pictures/corner@2x.png";
    }
    void cornerPictureForEveryScale()
    {
        QFETCH(qreal, ratio);
        QFETCH(QString, drawing);
        const QPixmap picture = cornerPicture(ratio);
        QCOMPARE(picture.deviceIndependentSize().toSize(), QSize(108, 81));
        // toSize() rounds: at 1.5 the picture measures 162 by 121.5, hence 162 by 122 pixels.
        // Divided by 1.5 again the height is 81.33, which the check above rounds back to 81.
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

    // Each tag is also the object name that layout() searches for, so it must be spelled exactly
    // like the control's. The name column is compared for frames and buttons only, and each
    // rectangle is relative to the control's parent.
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
        const auto* control = f.form->findChild<QWidget*>(QLatin1String(QTest::currentDataTag()));
        QVERIFY(control);
        QCOMPARE(control->geometry(), geometry);
        if (const auto* frame = qobject_cast<const Frame*>(control))
            QCOMPARE(frame->title(), name);
        if (const auto* button = qobject_cast<const QAbstractButton*>(control))
            QCOMPARE(button->text(), name);
    }

    void gridPositions()
    {
        FormFixture f(false);
        // Tables rather than a formula, because the steps are uneven: columns lie 49 apart except
        // for 48 between 163 and 211, and the first two rows lie 31 apart, the later ones 32.
        const int columns[] = {16, 65, 114, 163, 211, 260, 309, 358, 407, 456};
        const int displayTops[] = {25, 56, 88, 120, 152};
        const int answerTops[] = {24, 55, 87, 119, 151};
        // The index runs row by row, ten boxes to a row: box 23 is in column 3 of row 2, so its
        // display box sits at (163, 88) and its answer box at (163, 87). The tables cover 50
        // boxes; a larger GridSize would read past their end.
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
        // The whole chain as the user meets it from the first control on; the three disabled buttons are in it.
        const char* const chain[] = {"Combo3", "Text1_17", "Text1_18", "Combo1", "Combo2", "Check1", "Check2",
            "Command1", "Command2", "Command3", "Command4", "Text3", "Text2_0", "Text1_49", "Text1_48", "Text1_47",
            "Text1_46", "Text1_45", "Text1_44", "Text1_43", "Text1_42", "Text1_41", "Text1_40", "Text1_39", "Text1_38",
            "Text1_37", "Text1_36", "Text1_35", "Text1_34", "Text1_33", "Text1_32", "Text1_31", "Text1_30", "Text1_29",
            "Text1_28", "Text1_27", "Text1_26", "Text1_25", "Text1_24", "Text1_23", "Text1_22", "Text1_21", "Text1_20",
            "Text2_20", "Text2_21", "Text2_22", "Text2_23", "Text2_24", "Text2_25", "Text2_26", "Text2_27", "Text2_28",
            "Text2_29", "Text2_30", "Text2_31", "Text2_32", "Text2_33", "Text2_34", "Text2_35", "Text2_36", "Text2_37",
            "Text2_38", "Text2_39", "Text2_40", "Text2_41", "Text2_42", "Text2_43", "Text2_44", "Text2_45", "Text2_46",
            "Text2_47", "Text2_48", "Text2_49", "Text2_1", "Text2_2", "Text2_3", "Text2_4", "Text2_5", "Text1_16",
            "Text2_6", "Text1_15", "Text2_7", "Text1_14", "Text2_8", "Text1_13", "Text2_9", "Text1_12", "Text2_10",
            "Text1_11", "Text2_11", "Text1_10", "Text2_12", "Text2_13", "Text2_14", "Text2_15", "Text2_16", "Text2_17",
            "Text2_18", "Text2_19", "Text1_19", "Text1_9", "Text1_8", "Text1_7", "Text1_6", "Text1_5", "Text1_4",
            "Text1_0", "Text1_3", "Text1_2", "Text1_1"};
        // The set counts distinct controls, so a name listed twice would leave it below 110. The
        // vector keeps the order, with only the controls that can take the focus.
        QSet<QWidget*> named;
        std::vector<QWidget*> order;
        for (const char* name : chain) {
            auto* control = f.form->findChild<QWidget*>(QLatin1String(name));
            QVERIFY2(control, name);
            named << control;
            if (control->isEnabled())
                order.push_back(control);
        }
        QCOMPARE(named.size(), 110); // 100 boxes, the status line, three lists, two options, four buttons
        QCOMPARE(order.size(), 107u); // all but 取消显示, 确认输入 and 我认输了

        // Disabled buttons are skipped; after the last control the focus wraps to the first.
        for (std::size_t k = 0; k <= order.size(); ++k) {
            // The check comes before the key, so k = 0 tests the starting focus and k = 107 the
            // wrap back to order[0]. The Tab of that last pass moves on to order[1], which is why
            // the first Backtab below lands on order[0] and the second on the last control.
            QCOMPARE(QApplication::focusWidget(), order[k % order.size()]);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), order[0]);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), order.back());
    }

    // Return on the list must not press Command1, as it would if that were the window's default
    // button. With the focus on Command1 the same key starts the display, which disables it and
    // enables Command2.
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
        // A plain value carries red in its lowest byte: 0x00123456 gives red 0x56, green 0x34 and
        // blue 0x12, the reverse of the usual RRGGBB order.
        QCOMPARE(resolveColor(0x00123456, palette), QColor(0x56, 0x34, 0x12));
    }
};

QTEST_MAIN(FormStartupTest)
#include "form_startup_test.moc"
