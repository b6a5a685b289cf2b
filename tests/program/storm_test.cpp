// SPDX-License-Identifier: GPL-3.0-or-later
// A seeded storm of random user input against the real window; after every event the window must be
// in exactly one phase, with the exercise members and the boxes as that phase allows.
// Reproduce one seed with TAVRINO_STORM_SEED=<seed>; TAVRINO_STORM_SEEDS=<n> runs seeds 1 to n, and
// TAVRINO_STORM_EVENTS=<n> sets the events per seed.
#include "form_fixture.h"

#include "colors.h"
#include "interval_text.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QLineEdit>
#include <QSet>

#include <deque>
#include <random>

using namespace tavrino;
using test::FormFixture;

namespace {

constexpr int DefaultEvents = 2500;
constexpr int DefaultSeeds = 8;
// The report of a failure lists this many of the latest events, which is usually enough to see
// what led up to it without printing thousands of lines.
constexpr std::size_t EventsShown = 25;

// None is not a state the window may be in: it is what phaseNow() returns when the controls match
// none of the other three, and check() reports it as a failure.
enum class Phase { Ready, Showing, Answering, None };

const char* phaseName(Phase phase)
{
    switch (phase) {
    case Phase::Ready:
        return "ready";
    case Phase::Showing:
        return "showing";
    case Phase::Answering:
        return "answering";
    case Phase::None:
        break;
    }
    return "no phase";
}

// An unset, non-numeric, zero or negative variable gives the fallback, so a fallback of 0 lets the
// caller tell "not set" from a usable number.
int envNumber(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

// Shared state between recordMessage(), which as a plain function pointer cannot capture anything,
// and check(), which fails on a non-empty list. It outlives a seed, so storm() clears it before
// each run.
QStringList& printed()
{
    static QStringList messages;
    return messages;
}

void recordMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    // The offscreen platform says so when a popup asks it for a real display's features.
    if (!text.startsWith(QLatin1String("This plugin does not support")))
        printed() << text;
}

// One window and one random sequence for a single seed. The caller alternates step() and check().
// check() is more than a query: it also records the phases visited, which coverage() needs at the
// end, and the number base of the current exercise, so it has to run after each event.
class Storm {
public:
    explicit Storm(quint32 seed) : random_(seed)
    {
        f_.output.clock = &f_.clock;
        Form1& w = *f_.form;
        controls_ = {w.Command1, w.Command2, w.Command3, w.Command4, w.Check1, w.Check2, w.Combo1, w.Combo2, w.Combo3,
            w.Text3, w.Frame1, w.Frame6, w.Image1, &w};
        // The grid boxes go in after this index, so click() can draw from the other controls alone
        // by picking below it. With the list above it is 14.
        firstGridControl_ = int(controls_.size());
        for (int i = 0; i < GridSize; ++i) {
            controls_.push_back(w.Text1[i]);
            controls_.push_back(w.Text2[i]);
        }
    }

    // Sends one random event and describes it.
    QString step()
    {
        // The thresholds are cumulative percentages: 30 keys, 15 typed texts, 5 pastes, 22 clicks,
        // 6 interval edits and 22 timer events. Changing one of them changes what a given seed
        // does.
        const int kind = pick(100);
        if (kind < 30)
            return key();
        if (kind < 45)
            return typing();
        if (kind < 50)
            return paste();
        if (kind < 72)
            return click();
        if (kind < 78)
            return editInterval();
        return timer();
    }

    // What is wrong with the window now, or nothing.
    QString check()
    {
        const Form1& w = *f_.form;
        const Exercise& e = *f_.exercise;
        // The phase is settled first because the later checks depend on it. The first broken rule
        // is returned, and the order protects the checks themselves: GroupCount is range-checked
        // before it is used to index Numbers.
        const Phase phase = phaseNow();
        visited_.insert(phase);
        if (phase == Phase::None)
            return QStringLiteral("buttons, timer and settings match no phase: %1").arg(controlStates());
        if (!w.Check2->isEnabled())
            return QStringLiteral("the sound option is disabled");
        if (w.Timer1->isRunning() != f_.clock.wakePending())
            return QStringLiteral("timer running %1 but a wake pending %2")
                .arg(w.Timer1->isRunning())
                .arg(f_.clock.wakePending());
        // Stopping the timer must also reset the step, both when a display runs to its end and
        // when it is broken off.
        if (!w.Timer1->isRunning() && e.ShowStep != 0)
            return QStringLiteral("ShowStep %1 while the timer is stopped").arg(e.ShowStep);
        // With 5 groups, steps 1 to 5 show one number each and step 6 shows them all, so 6 is the
        // highest step allowed.
        if (e.ShowStep < 0 || e.ShowStep > e.GroupCount + 1)
            return QStringLiteral("ShowStep %1 outside 0 to %2").arg(e.ShowStep).arg(e.GroupCount + 1);
        if (!printed().isEmpty())
            return QStringLiteral("printed: %1").arg(printed().join(QLatin1Char('\n')));

        // In Ready the user may change the settings while the members still describe the last
        // exercise, so the two are compared only in the other phases. The base is remembered here
        // for the same reason: the digit check below also runs in Ready, when Check1 may already
        // have been switched.
        if (phase != Phase::Ready) {
            base_ = w.Check1->isChecked() ? 2 : 10;
            if (e.GroupCount != w.Combo1->currentText().toInt() || e.DigitCount != w.Combo3->currentText().toInt()
                || e.IntervalSeconds != readIntervalFloat(w.Combo2->currentText()))
                return QStringLiteral("members %1/%2/%3 differ from the settings %4/%5/%6")
                    .arg(e.GroupCount)
                    .arg(e.DigitCount)
                    .arg(double(e.IntervalSeconds))
                    .arg(w.Combo1->currentText(), w.Combo3->currentText(), w.Combo2->currentText());
        }
        // A GroupCount of 0 means there is no exercise to check, and the loop over the boxes then
        // treats the whole grid as beyond it. The interval test is written as a negated range so
        // that a NaN, which fails both comparisons, is reported too.
        if (e.GroupCount != 0) {
            if (e.GroupCount < 1 || e.GroupCount > GridSize || e.DigitCount < 1 || e.DigitCount > 4
                || !(e.IntervalSeconds >= 0.1f && e.IntervalSeconds <= 10.0f))
                return QStringLiteral("members out of range: %1/%2/%3")
                    .arg(e.GroupCount)
                    .arg(e.DigitCount)
                    .arg(double(e.IntervalSeconds));
        }
        // The upper bound follows the base: in base 2 a character must be below '0' + 2, so "0110"
        // passes with DigitCount 4 while "0120" fails. Full-width digits lie far above the bound
        // and fail as well.
        for (int i = 0; i < e.GroupCount; ++i) {
            const QString& number = e.Numbers[i];
            bool digits = number.size() == e.DigitCount;
            for (const QChar c : number)
                digits = digits && c >= u'0' && c.unicode() < u'0' + base_;
            if (!digits)
                return QStringLiteral("Numbers(%1) is \"%2\", not %3 digits of base %4")
                    .arg(i)
                    .arg(number)
                    .arg(e.DigitCount)
                    .arg(base_);
        }

        for (int i = 0; i < GridSize; ++i) {
            const TextBox* display = w.Text1[i];
            const TextBox* answer = w.Text2[i];
            if (!display->isReadOnly())
                return QStringLiteral("display box %1 is open").arg(i);
            // With GroupCount 3, boxes 0 to 2 belong to the exercise and those from 3 on must look
            // unused in whichever phase the window is.
            if (i >= e.GroupCount) {
                for (const TextBox* box : {display, answer})
                    if (!box->isReadOnly() || box->backColor() != ButtonFaceColor || !box->text().isEmpty())
                        return QStringLiteral("%1 beyond the exercise is not empty, locked and grey")
                            .arg(box->objectName());
                continue;
            }
            if (phase == Phase::Showing && display->text() != shownNumber(i))
                return QStringLiteral("display box %1 shows \"%2\" at step %3")
                    .arg(i)
                    .arg(display->text())
                    .arg(e.ShowStep);
            if (phase == Phase::Answering) {
                if (!display->text().isEmpty())
                    return QStringLiteral("display box %1 not empty while answering").arg(i);
                if (answer->isReadOnly() || answer->backColor() != WhiteColor)
                    return QStringLiteral("answer box %1 not open while answering").arg(i);
                if (answer->text().size() > e.DigitCount)
                    return QStringLiteral("answer box %1 holds \"%2\", more than %3")
                        .arg(i)
                        .arg(answer->text())
                        .arg(e.DigitCount);
            } else if (!answer->isReadOnly()) {
                // This covers Ready and Showing. The answer's text is left unchecked there; what
                // matters is that the user cannot edit it.
                return QStringLiteral("answer box %1 open while %2").arg(i).arg(QLatin1String(phaseName(phase)));
            }
        }
        return {};
    }

    QString phaseText() { return QLatin1String(phaseName(phaseNow())); }

    // A storm that never left Ready, or never raised a message, proves little.
    QString coverage() const
    {
        QStringList missing;
        for (const Phase phase : {Phase::Ready, Phase::Showing, Phase::Answering})
            if (!visited_.contains(phase))
                missing << QLatin1String(phaseName(phase));
        // Both messages have to turn up at least once in the run, which shows that the storm
        // reached the paths that reject input.
        for (const QString& message : {QStringLiteral("请输入数字"), QStringLiteral("时间限制为0.1-10秒之间！")})
            if (!f_.messages.contains(message))
                missing << message;
        return missing.join(QStringLiteral(", "));
    }

private:
    // Gives 0 to n - 1, so n must be at least 1 and pickFrom() needs a non-empty list. The
    // standard fixes the output of mt19937 but not that of the distribution, so a seed repeats its
    // events only with the same standard library.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    template <typename T>
    const T& pickFrom(const std::vector<T>& items)
    {
        return items[std::size_t(pick(int(items.size())))];
    }

    // The buttons, the timer and the settings must all agree before a phase is named. A
    // half-finished transition, such as the timer stopped while Command2 is still enabled,
    // therefore comes out as None.
    Phase phaseNow() const
    {
        const Form1& w = *f_.form;
        const bool c1 = w.Command1->isEnabled();
        const bool c2 = w.Command2->isEnabled();
        const bool c3 = w.Command3->isEnabled();
        const bool c4 = w.Command4->isEnabled();
        const bool running = w.Timer1->isRunning();
        // Adding the four flags gives 0 when all are disabled and 4 when all are enabled; a
        // mixture gives 1 to 3, which matches no phase.
        const int settings =
            w.Combo1->isEnabled() + w.Combo2->isEnabled() + w.Combo3->isEnabled() + w.Check1->isEnabled();
        if (c1 && !c2 && !c3 && !c4 && !running && settings == 4)
            return Phase::Ready;
        if (!c1 && c2 && !c3 && !c4 && running && settings == 0)
            return Phase::Showing;
        if (!c1 && !c2 && c3 && c4 && !running && settings == 0)
            return Phase::Answering;
        return Phase::None;
    }

    // Each flag prints as 1 or 0, so a window in Ready would read "buttons 1000 timer 0 settings
    // 1111".
    QString controlStates() const
    {
        const Form1& w = *f_.form;
        return QStringLiteral("buttons %1%2%3%4 timer %5 settings %6%7%8%9")
            .arg(w.Command1->isEnabled())
            .arg(w.Command2->isEnabled())
            .arg(w.Command3->isEnabled())
            .arg(w.Command4->isEnabled())
            .arg(w.Timer1->isRunning())
            .arg(w.Combo1->isEnabled())
            .arg(w.Combo2->isEnabled())
            .arg(w.Combo3->isEnabled())
            .arg(w.Check1->isEnabled());
    }

    // What display box i shows at the current step of a display.
    QString shownNumber(int i) const
    {
        const Exercise& e = *f_.exercise;
        // With 3 groups, step 2 fills box 1 alone and step 4 fills all three; at step 0 each box
        // is blank.
        if (e.ShowStep == e.GroupCount + 1 || e.ShowStep == i + 1)
            return e.Numbers[i];
        return {};
    }

    // Input goes in through the window system, as the user's would: to the focused window, where
    // an open popup takes it before the widgets underneath.
    QWindow* window() const
    {
        QWindow* focus = QGuiApplication::focusWindow();
        return focus ? focus : f_.form->windowHandle();
    }

    QString focusName() const
    {
        const QWidget* focus = QApplication::focusWidget();
        return focus ? name(focus) : QStringLiteral("nothing");
    }

    // Falls back from the object name to a button's caption and then to the class name, so that
    // widgets without a name can still be told apart in the event list.
    static QString name(const QWidget* widget)
    {
        if (!widget->objectName().isEmpty())
            return widget->objectName();
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            return button->text();
        return QString::fromLatin1(widget->metaObject()->className());
    }

    QString randomText()
    {
        // Besides plain digits the pieces include a full-width digit, an ideographic space and an
        // emoji that takes two QChars, so length limits and digit filters meet more than ASCII.
        static const std::vector<QString> pieces{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("7"),
            QStringLiteral("42"), QStringLiteral("."), QStringLiteral("-"), QStringLiteral(" "), QStringLiteral("a"),
            QStringLiteral("１"), QStringLiteral("\u3000"), QStringLiteral("😀"), QStringLiteral("e"),
            QStringLiteral("9999")};
        QString text;
        for (int n = 1 + pick(6); n > 0; --n)
            text += pickFrom(pieces);
        return text;
    }

    QString key()
    {
        // The arrow keys are listed twice to double their chance, and in the list below no
        // modifier comes up four times in seven.
        static const std::vector<Qt::Key> keys{Qt::Key_0, Qt::Key_1, Qt::Key_5, Qt::Key_9, Qt::Key_A, Qt::Key_Z,
            Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down, Qt::Key_Left, Qt::Key_Up, Qt::Key_Right,
            Qt::Key_Down, Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Home, Qt::Key_End,
            Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt,
            Qt::Key_F1, Qt::Key_F4, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Period, Qt::Key_Minus, Qt::Key_Plus,
            Qt::Key_Insert};
        static const std::vector<Qt::KeyboardModifiers> modifiers{Qt::NoModifier, Qt::NoModifier, Qt::NoModifier,
            Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier};
        // Read before the key is sent, because the key itself may move the focus and the report
        // should name the widget that received it.
        const QString focus = focusName();
        const Qt::Key key = pickFrom(keys);
        Qt::KeyboardModifiers mods = pickFrom(modifiers);
        if (pick(20) == 0) {
            // The editing shortcuts: select all, cut, undo, redo.
            static const std::vector<Qt::Key> shortcuts{Qt::Key_A, Qt::Key_X, Qt::Key_Z, Qt::Key_Y};
            const Qt::Key shortcut = pickFrom(shortcuts);
            QTest::keyClick(window(), shortcut, Qt::ControlModifier);
            return QStringLiteral("Ctrl+%1 on %2").arg(QKeySequence(shortcut).toString(), focus);
        }
        QTest::keyClick(window(), key, mods);
        return QStringLiteral("key %1 mods %2 on %3").arg(QKeySequence(key).toString()).arg(int(mods)).arg(focus);
    }

    // One key event per character; a character outside the BMP comes as its surrogate pair, as an input method sends it.
    void type(const QString& text)
    {
        // window() is asked again for each character, since an earlier one may have changed which
        // window has the focus.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c.unicode() < 0x80) {
                QTest::keyClick(window(), c.toLatin1());
                continue;
            }
            // For "a😀", which has size 3, the emoji at index 1 is sent as one event of length 2
            // and the index then skips its second half. A high surrogate at the very end goes
            // alone, so mid() is not asked for more than there is.
            const qsizetype length = c.isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            QTest::sendKeyEvent(QTest::Click, window(), Qt::Key_unknown, text.mid(i, length), Qt::NoModifier);
            i += length - 1;
        }
    }

    QString typing()
    {
        const QString focus = focusName();
        const QString text = randomText();
        type(text);
        return QStringLiteral("typed \"%1\" into %2").arg(text, focus);
    }

    QString paste()
    {
        QString text = randomText();
        // One paste in five is blown up to as many as 2000 copies. Six pieces of "9999" would make
        // 24 characters and so 48000 pasted, which is why the report quotes just the first 12 and
        // the size.
        if (pick(5) == 0)
            text = text.repeated(1 + pick(2000));
        QApplication::clipboard()->setText(text);
        const QString focus = focusName();
        QTest::keyClick(window(), Qt::Key_V, Qt::ControlModifier);
        return QStringLiteral("pasted %1 characters \"%2\" into %3").arg(text.size()).arg(text.left(12), focus);
    }

    QString click()
    {
        // Half the clicks go to the settings, buttons and frames, half anywhere, grid boxes included.
        QWidget* widget = controls_[std::size_t(pick(pick(2) == 0 ? firstGridControl_ : int(controls_.size())))];
        // The line edit is a child widget lying over the editable combo box, so it is aimed at
        // directly half of the time; otherwise the click may land on the drop-down arrow.
        if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->isEditable() && pick(2) == 0)
            widget = combo->lineEdit();
        // A widget without width or height would make pick() draw from an empty range, hence the
        // minimum of 1.
        const QPoint where(pick(std::max(1, widget->width())), pick(std::max(1, widget->height())));
        clickAt(widget, where);
        return QStringLiteral("click on %1 at %2,%3").arg(name(widget)).arg(where.x()).arg(where.y());
    }

    static void clickAt(QWidget* widget, QPoint where)
    {
        // The click goes to the top-level window that holds the widget, in that window's
        // coordinates, whereas keys go to the focused window.
        QWidget* top = widget->window();
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, widget->mapTo(top, where));
    }

    QString editInterval()
    {
        // The values lie inside, outside and exactly on the limits of 0.1 and 10 that check()
        // enforces, along with text that is not a number and unusual spellings such as "1." and
        // "0.10".
        static const std::vector<QString> intervals{QStringLiteral("20"), QStringLiteral("0.05"), QStringLiteral("abc"),
            QStringLiteral("1.25"), QStringLiteral("0.1"), QStringLiteral("10"), QStringLiteral("-3"),
            QStringLiteral("0.3"), QStringLiteral("1."), QStringLiteral("5.5"), QStringLiteral("0.10"),
            QStringLiteral("1e3"), QStringLiteral("10.1")};
        QLineEdit* edit = f_.form->Combo2->lineEdit();
        // Click, select all, then type, so the new text replaces the old. While Combo2 is disabled
        // the click does not focus it and the keys go wherever the focus is, which is why the
        // report says whether it was enabled.
        clickAt(edit, edit->rect().center());
        QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
        const QString text = pickFrom(intervals);
        type(text);
        return QStringLiteral("interval typed \"%1\" (input enabled %2)").arg(text).arg(f_.form->Combo2->isEnabled());
    }

    QString timer()
    {
        // With no wake pending there is nothing to tick, so time passes instead. The jump of 0 to
        // 2999 ms can fall short of an interval or run past several short ones.
        if (pick(3) == 0 && f_.clock.wakePending()) {
            f_.tick();
            return QStringLiteral("tick");
        }
        const int ms = pick(3000);
        f_.clock.advanceMs(ms);
        return QStringLiteral("time +%1 ms").arg(ms);
    }

    FormFixture f_;
    std::mt19937 random_;
    // Pointers to widgets of the form in f_, not owned here. f_ is declared first, so it is
    // destroyed after this list.
    std::vector<QWidget*> controls_;
    int firstGridControl_ = 0;
    // The base of the last exercise seen outside Ready, and 10 until there has been one.
    int base_ = 10;
    QSet<Phase> visited_;
};

} // namespace

class StormTest : public QObject {
    Q_OBJECT

private slots:
    void storm_data()
    {
        QTest::addColumn<quint32>("seed");
        // A single seed takes precedence over the seed count: it gives one row, and
        // TAVRINO_STORM_SEEDS is not read.
        if (const int seed = envNumber("TAVRINO_STORM_SEED", 0)) {
            QTest::addRow("seed %d", seed) << quint32(seed);
            return;
        }
        for (quint32 seed = 1; seed <= quint32(envNumber("TAVRINO_STORM_SEEDS", DefaultSeeds)); ++seed)
            QTest::addRow("seed %u", seed) << seed;
    }

    void storm()
    {
        QFETCH(quint32, seed);
        const int events = envNumber("TAVRINO_STORM_EVENTS", DefaultEvents);
        printed().clear();
        // Installed before the window is built, so that a message printed during construction also
        // counts as a failure.
        const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
        Storm storm(seed);
        std::deque<QString> recent;
        // Checks the untouched window first, so a bad starting state is not blamed on event 1.
        QString failure = storm.check();
        for (int n = 1; n <= events && failure.isEmpty(); ++n) {
            recent.push_back(QStringLiteral("%1: %2").arg(n).arg(storm.step()));
            if (recent.size() > EventsShown)
                recent.pop_front();
            failure = storm.check();
            if (!failure.isEmpty())
                failure =
                    QStringLiteral("seed %1, after event %2 (%3): %4").arg(seed).arg(n).arg(storm.phaseText(), failure);
        }
        // Put back before QFAIL, which returns from the function at once and would otherwise leave
        // the recorder installed for the next seed.
        qInstallMessageHandler(previous);
        // Coverage is judged only after a run without failures, since one that stopped early would
        // naturally have missed something. A small TAVRINO_STORM_EVENTS can fail here with nothing
        // wrong in the window.
        if (failure.isEmpty() && !storm.coverage().isEmpty())
            failure = QStringLiteral("seed %1 never reached: %2").arg(seed).arg(storm.coverage());
        if (!failure.isEmpty()) {
            QStringList lines{failure, QStringLiteral("last events:")};
            lines.append(QStringList(recent.begin(), recent.end()));
            lines << QStringLiteral("rerun with TAVRINO_STORM_SEED=%1").arg(seed);
            QFAIL(qPrintable(lines.join(QLatin1Char('\n'))));
        }
    }
};

QTEST_MAIN(StormTest)
#include "storm_test.moc"
