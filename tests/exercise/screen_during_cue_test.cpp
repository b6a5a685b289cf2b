// SPDX-License-Identifier: GPL-3.0-or-later
// While a cue holds the thread, the screen already shows what its handler has done up to the cue.
#include "form_fixture.h"

#include <QImage>
#include <QScreen>
#include <QWindow>

#include <functional>

using namespace tavrino;
using namespace tavrino::test;

namespace {

// What the window system holds of the window, beside what the window would draw from its state now.
bool screenIsCurrent(Form1& form)
{
    const QImage onScreen = form.screen()->grabWindow(form.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage current = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    return onScreen == current;
}

// Brings the window to where the action begins: answer boxes filled with these answers for the numbers 10, 11, 12.
void answering(FormFixture& f, const QStringList& answers)
{
    f.settings(3, 2);
    f.random.values = {0.15f, 0.05f, 0.15f, 0.15f, 0.15f, 0.25f};
    f.runDisplay();
    for (int i = 0; i < answers.size(); ++i)
        f.form->Text2[i]->setText(answers[i]);
}

} // namespace

class ScreenDuringCueTest : public QObject {
    Q_OBJECT

private slots:
    void screenShowsTheHandlerBeforeTheCue_data()
    {
        QTest::addColumn<std::function<void(FormFixture&)>>("prepare");
        QTest::addColumn<std::function<void(FormFixture&)>>("act");
        QTest::addColumn<int>("cue");
        QTest::addColumn<std::function<bool(Form1&)>>("shown");

        auto click = [](auto member) {
            return std::function<void(FormFixture&)>(
                [member](FormFixture& f) { QTest::mouseClick(f.form->*member, Qt::LeftButton); });
        };
        auto right = [](FormFixture& f) { answering(f, {"10", "11", "12"}); };
        auto wrong = [](FormFixture& f) { answering(f, {"10", "99", "12"}); };
        auto green = [](Form1& form) { return form.Text2[0]->foreColor() == GreenColor; };
        QTest::newRow("verdict, all right: green answers and the verdict") << std::function<void(FormFixture&)>(
            right) << click(&Form1::Command3) << int(CuePerfect) << std::function<bool(Form1&)>(green);
        QTest::newRow("verdict, one wrong: red beside green")
            << std::function<void(FormFixture&)>(wrong) << click(&Form1::Command3) << int(CueTryAgain)
            << std::function<bool(Form1&)>([](Form1& form) { return form.Text2[1]->foreColor() == RedColor; });
        QTest::newRow("surrender: the numbers shown again")
            << std::function<void(FormFixture&)>(wrong) << click(&Form1::Command4) << int(CueSurrender)
            << std::function<bool(Form1&)>([](Form1& form) { return form.Text1[2]->text() == QStringLiteral("12"); });
    }

    void screenShowsTheHandlerBeforeTheCue()
    {
        QFETCH(std::function<void(FormFixture&)>, prepare);
        QFETCH(std::function<void(FormFixture&)>, act);
        QFETCH(int, cue);
        QFETCH(std::function<bool(Form1&)>, shown);

        FormFixture f;
        f.setSound(true);
        prepare(f);
        // What came before the action is drawn, so only the action's own changes can be behind.
        QCoreApplication::processEvents();
        f.output.played.clear();
        bool stateReached = false;
        bool current = false;
        f.output.duringPlay = [&](int playing) {
            if (playing != cue)
                return;
            stateReached = shown(*f.form);
            current = screenIsCurrent(*f.form);
        };
        act(f);
        QCOMPARE(f.output.played, std::vector<int>{cue});
        QVERIFY2(stateReached, "the handler had not come to this point before its cue");
        QVERIFY2(current, "the screen lagged behind the window while the cue played");
    }
};

QTEST_MAIN(ScreenDuringCueTest)
#include "screen_during_cue_test.moc"
