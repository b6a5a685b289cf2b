// SPDX-License-Identifier: GPL-3.0-or-later
// How long one action can freeze the window once huge pastes have come in: 100 pastes (Ctrl+V) of 32,767 digits
// into 间隔秒数 (Combo2's edit) and into 状态 (Text3), then a digit, Backspace, Home and Ctrl+A. Each action is
// timed from its key press to the end of its box's repaint. Beside it the same actions on a plain editable
// QComboBox and a plain QLineEdit, which hold Qt's own 32,767 characters at most. Sound off, offscreen.
#include "clicks.h"
#include "report.h"
#include "silent_output.h"
#include "wired_trainer.h"

#include "application.h"
#include "qt_clock.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <array>
#include <chrono>
#include <vector>

using namespace tavrino;
using namespace tavrino::bench;

namespace {

constexpr int Pastes = 100;
constexpr int PasteLength = 32767;
// Past this, one action has already frozen the window for far longer than anyone waits; the rest is not run.
constexpr double GiveUpMs = 250;

struct Freeze {
    std::vector<double> actions; // ms each
    qsizetype heldAfter = 0; // characters in the box at the end
    bool gaveUp = false;
};

// One key as the keyboard sends it, to the focused window; then the box's repaint. Its time in ms.
double timedKey(QLineEdit* box, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text = {})
{
    const auto start = std::chrono::steady_clock::now();
    QTest::sendKeyEvent(QTest::Click, static_cast<QWindow*>(nullptr), key, text, modifiers);
    box->repaint();
    return Ms(std::chrono::steady_clock::now() - start).count();
}

Freeze freeze(QWidget& window, QLineEdit* box)
{
    window.activateWindow();
    [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(&window);
    box->setFocus(Qt::OtherFocusReason);
    box->end(false);
    Freeze f;
    for (int i = 0; i < Pastes && !f.gaveUp; ++i) {
        f.actions.push_back(timedKey(box, Qt::Key_V, Qt::ControlModifier));
        f.gaveUp = f.actions.back() > GiveUpMs;
    }
    if (!f.gaveUp) {
        f.actions.push_back(timedKey(box, Qt::Key_7, Qt::NoModifier, QStringLiteral("7")));
        f.actions.push_back(timedKey(box, Qt::Key_Backspace, Qt::NoModifier));
        f.actions.push_back(timedKey(box, Qt::Key_Home, Qt::NoModifier));
        f.actions.push_back(timedKey(box, Qt::Key_A, Qt::ControlModifier));
    }
    f.heldAfter = box->text().size();
    return f;
}

// Which action took longest: "paste 1" to "paste 100", or the key after them.
std::string nameOf(std::size_t action)
{
    const std::array<const char*, 4> keys{"the digit", "Backspace", "Home", "Ctrl+A"};
    return action < std::size_t(Pastes) ? "paste " + std::to_string(action + 1) : keys[action - std::size_t(Pastes)];
}

std::string describe(const Freeze& f)
{
    const auto worst = std::max_element(f.actions.begin(), f.actions.end());
    return "worst " + fixed(*worst, 1) + " ms (" + nameOf(std::size_t(worst - f.actions.begin())) + "), median "
        + fixed(summarize(f.actions).median, 2) + " ms, " + std::to_string(f.heldAfter) + " characters held"
        + (f.gaveUp ? ", gave up after " + plural(f.actions.size(), "paste") : "");
}

double worstOf(const Freeze& f)
{
    return *std::max_element(f.actions.begin(), f.actions.end());
}

} // namespace

int main(int argc, char* argv[])
{
    offscreenUnlessChosen();
    QApplication app(argc, argv);
    setUpApplication(app);

    SilentOutput output;
    QtClock clock;
    WiredTrainer wired(output, clock);
    Form1& form = wired.form;
    form.open();
    form.Check2->setChecked(false);
    waitUntilShown(form);

    QWidget plain;
    plain.setFixedSize(658, 512);
    auto* plainCombo = new QComboBox(&plain);
    plainCombo->setEditable(true);
    plainCombo->setGeometry(560, 152, 65, plainCombo->sizeHint().height());
    auto* plainLine = new QLineEdit(&plain);
    plainLine->setGeometry(64, 456, 305, 19);
    plain.show();
    waitUntilShown(plain);

    QGuiApplication::clipboard()->setText(QString(PasteLength, u'7'));
    const Freeze interval = freeze(form, form.Combo2->lineEdit());
    // Back to an interval in range, or leaving the box would raise its message.
    form.Combo2->setText(QStringLiteral("1"));
    const Freeze plainInterval = freeze(plain, plainCombo->lineEdit());
    const Freeze status = freeze(form, form.Text3);
    const Freeze plainStatus = freeze(plain, plainLine);

    const std::string what =
        " pastes of 32,767 digits, then a digit, Backspace, Home, Ctrl+A: each action to its repaint)";
    printRow({"paste freeze", "间隔秒数 (Combo2's edit): longest action (" + std::to_string(Pastes) + what,
        describe(interval), "plain editable QComboBox: " + describe(plainInterval),
        ratio(worstOf(interval), worstOf(plainInterval)), "<= 50 ms",
        holds(!interval.gaveUp && worstOf(interval) <= 50)});
    printRow({"paste freeze", "状态 (Text3): longest action (the same)", describe(status),
        "plain QLineEdit: " + describe(plainStatus), ratio(worstOf(status), worstOf(plainStatus)), "<= 50 ms",
        holds(!status.gaveUp && worstOf(status) <= 50)});
    return 0;
}
