// SPDX-License-Identifier: GPL-3.0-or-later
// A display step's first pixels on screen, seen from another X client through X DAMAGE: the real trainer showing 50
// numbers at 0.1 s, beside a window of plain line edits on a QTimer making the same changes at the same times. The two
// take turns, round by round, the one in its round raised on top, each round with 2-digit and with 4-digit numbers.
// Three stages: an idle machine; the window stopped (SIGSTOP) for 350 ms, then for 50 ms a second after; and stress-ng
// keeping every processor busy, where the line edits' timer is plain Qt's. Idle, each step's first pixels are held
// against its due time, and the last single number's against the first's; under load and stopped, against the time each
// number stays on screen, and under load how often a step's pixels came more than 3 ms after its due time.
// Run it on an X server: tests/support/with_xvfb.sh env QT_QPA_PLATFORM=xcb <this> [--short] [--runs N]
#include "clicks.h"
#include "report.h"
#include "silent_output.h"
#include "stdin_lines.h"
#include "wired_trainer.h"

#include "application.h"
#include "qt_clock.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

// Xlib's macros (None, Bool, Status) would break Qt's headers, so X comes after them.
#include "x_watch.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <sched.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace tavrino;
using namespace tavrino::bench;

namespace {

constexpr int Numbers = 50;
constexpr int Steps = Numbers + 2;
constexpr double StepMs = 100;

double nowMs()
{
    return Ms(monotonicNow()).count();
}

// ---- The two windows, each a child process of the watcher ----

// The window side of a round: "go D E" on standard input starts one with D-digit numbers, E 1 for a reference that
// keeps its due times exactly; it prints "start=NS" as the round starts, then once it is over "tick=NS due=NS" for each
// step as its change began and the time it was due, and "end". Times are CLOCK_MONOTONIC ns.
class Rounds {
public:
    explicit Rounds(std::function<void(int digits, bool exact)> startRound) : startRound_(std::move(startRound))
    {
        readLinesFromStdin([this](const std::string& line) {
            int digits = 0, exact = 0;
            if (std::sscanf(line.c_str(), "go %d %d", &digits, &exact) != 2) {
                QCoreApplication::quit();
                return;
            }
            steps_.clear();
            startRound_(digits, exact != 0);
            std::printf("start=%lld\n", static_cast<long long>(monotonicNow().count()));
            std::fflush(stdout);
        });
    }

    void stepBegins(std::chrono::nanoseconds due) { steps_.push_back({monotonicNow(), due}); }

    void roundEnded()
    {
        for (const auto& [tick, due] : steps_)
            std::printf(
                "tick=%lld due=%lld\n", static_cast<long long>(tick.count()), static_cast<long long>(due.count()));
        std::printf("end\n");
        std::fflush(stdout);
    }

    // "window=W size=WxH grid=X,Y,WxH pid=P": the window, the rectangle its display grid covers in it, the process.
    static void announce(QWidget& window, QRect grid)
    {
        std::printf("window=%llu size=%dx%d grid=%d,%d,%dx%d pid=%d\n", static_cast<unsigned long long>(window.winId()),
            window.width(), window.height(), grid.x(), grid.y(), grid.width(), grid.height(), int(getpid()));
        std::fflush(stdout);
    }

private:
    std::function<void(int, bool)> startRound_;
    std::vector<std::pair<std::chrono::nanoseconds, std::chrono::nanoseconds>> steps_;
};

// The real clock, telling the round when each wake of the step timer comes and for when it was set, before the
// step acts on it.
class NotingClock final : public Clock {
public:
    explicit NotingClock(std::function<void(std::chrono::nanoseconds due)> noteWake)
        : noteWake_(std::move(noteWake)), toMonotonic_(monotonicNow() - real_.now())
    {
    }
    Time now() const override { return real_.now(); }
    void sleepUntil(Time deadline) override { real_.sleepUntil(deadline); }
    std::unique_ptr<Wake> makeWake(std::function<void()> callback) override
    {
        return std::make_unique<NotingWake>(*this, std::move(callback));
    }

private:
    class NotingWake final : public Wake {
    public:
        NotingWake(NotingClock& clock, std::function<void()> callback)
            : inner_(clock.real_.makeWake([this, &clock, callback = std::move(callback)] {
                  clock.noteWake_(due_ + clock.toMonotonic_);
                  callback();
              }))
        {
        }
        void at(Time deadline) override
        {
            due_ = deadline;
            inner_->at(deadline);
        }
        void cancel() override { inner_->cancel(); }

    private:
        Time due_{};
        const std::unique_ptr<Wake> inner_;
    };

    std::function<void(std::chrono::nanoseconds)> noteWake_;
    QtClock real_;
    const std::chrono::nanoseconds toMonotonic_;
};

// The trainer with sound off, 50 numbers at 0.1 s; after a round it gives up, back to Ready for the next.
int trainerWindow(QApplication& app)
{
    setUpApplication(app);
    std::unique_ptr<Rounds> rounds;
    NotingClock clock([&](std::chrono::nanoseconds due) { rounds->stepBegins(due); });
    SilentOutput output;
    WiredTrainer wired(output, clock);
    Form1& form = wired.form;
    rounds = std::make_unique<Rounds>([&](int digits, bool) {
        form.Combo3->setCurrentIndex(digits - 1);
        clickOn(form.Command1);
    });
    form.move(0, 0);
    form.open();
    form.Check2->setChecked(false);
    form.Combo1->setCurrentIndex(Numbers - 1);
    form.Combo2->setText(QStringLiteral("0.1"));
    waitUntilShown(form);

    QObject::connect(form.Timer1, &StepTimer::timeout, &app, [&] {
        if (form.Timer1->isEnabled())
            return;
        QTimer::singleShot(300, &app, [&] {
            clickOn(form.Command4);
            QTimer::singleShot(100, &app, [&] { rounds->roundEnded(); });
        });
    });
    const TextBox* first = form.Text1.front();
    const TextBox* last = form.Text1.back();
    const QRect grid(
        first->mapTo(&form, QPoint(0, 0)), last->mapTo(&form, QPoint(last->width() - 1, last->height() - 1)));
    // Let the window settle before the watcher sees it.
    QTimer::singleShot(500, &app, [&] { Rounds::announce(form, grid); });
    return app.exec();
}

// The reference: 50 plain read-only line edits where the trainer's display boxes are, in the same font, changed
// as the display steps change them on a precise QTimer. Where the figure is the line edits' own way to the screen
// (idle, stopped), the timer wakes it shortly before each due time and it waits out the rest; under load it is
// plain Qt's way: the timer alone, to the next whole millisecond.
int plainWindow(QApplication& app)
{
    QWidget window;
    window.setFixedSize(658, 512);
    QFont font;
    font.setFamilies(
        {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPointSizeF(10.5);
    font.setBold(true);
    constexpr std::array<int, 10> columns{16, 65, 114, 163, 211, 260, 309, 358, 407, 456};
    constexpr std::array<int, 5> rows{25, 56, 88, 120, 152};
    std::vector<QLineEdit*> boxes;
    for (int i = 0; i < Numbers; ++i) {
        auto* box = new QLineEdit(&window);
        box->setGeometry(24 + columns[std::size_t(i % 10)], 24 + rows[std::size_t(i / 10)], 41, 27);
        box->setReadOnly(true);
        box->setAlignment(Qt::AlignCenter);
        box->setFont(font);
        boxes.push_back(box);
    }
    window.move(0, 0);
    window.show();
    const QRect grid = boxes.front()->geometry().united(boxes.back()->geometry());

    double start = 0;
    int digits = 2;
    bool exact = true;
    std::function<void(int)> step;
    std::unique_ptr<Rounds> rounds;
    // Qt's timers count whole milliseconds; when exact, the last two go by in a wait on the clock.
    const auto stepAt = [&](double due, int k) {
        const int sleep = std::max(0, exact ? int(std::floor(due - nowMs())) - 2 : int(std::ceil(due - nowMs())));
        QTimer::singleShot(sleep, Qt::PreciseTimer, &app, [&, due, k] {
            while (nowMs() < due) {}
            step(k);
        });
    };
    const auto number = [&](int i) { return QString::number(digits == 4 ? 1000 + 179 * i : 10 + i); };
    step = [&](int k) {
        rounds->stepBegins(std::chrono::nanoseconds(std::int64_t((start + 1 + k * StepMs) * 1e6)));
        if (k < Numbers) {
            if (k > 0)
                boxes[std::size_t(k - 1)]->clear();
            boxes[std::size_t(k)]->setText(number(k));
        } else if (k == Numbers) {
            for (int i = 0; i < Numbers; ++i)
                boxes[std::size_t(i)]->setText(number(i));
        } else {
            for (QLineEdit* box : boxes)
                box->clear();
            QTimer::singleShot(400, &app, [&] { rounds->roundEnded(); });
            return;
        }
        stepAt(start + 1 + (k + 1) * StepMs, k + 1);
    };
    rounds = std::make_unique<Rounds>([&](int roundDigits, bool roundExact) {
        digits = roundDigits;
        exact = roundExact;
        start = nowMs();
        stepAt(start + 1, 0);
    });
    QTimer::singleShot(500, &app, [&] { Rounds::announce(window, grid); });
    return app.exec();
}

// ---- The watcher ----

struct Damaged {
    double at = 0; // ms, CLOCK_MONOTONIC, as the watcher took the report
    bool wholeWindow = false;
    bool inGrid = false;
};

struct Round {
    double start = 0;
    std::vector<double> ticks; // ms, as each step's change began
    std::vector<double> dues; // ms, when each step was due by the window's own timeline
};

enum class Stage { Idle, Loaded, Stopped };
constexpr std::array<int, 2> DigitCounts{2, 4};

// The rounds of one stage with one digit count.
constexpr std::size_t setOf(Stage stage, int digits)
{
    return std::size_t(stage) * DigitCounts.size() + (digits == DigitCounts[0] ? 0 : 1);
}

// One watched window: its process, its rectangle and damage, and its rounds by stage and digit count.
struct Watched {
    explicit Watched(const char* kind) : child("/proc/self/exe", {"--window", kind}) {}

    Child child;
    pid_t pid = 0;
    Window window = 0;
    Damage damage = 0;
    int width = 0;
    int height = 0;
    XRectangle grid{};
    std::vector<Damaged> damaged;
    std::array<std::vector<Round>, 3 * DigitCounts.size()> rounds;
};

// The window's process stopped `at` ms after its round started, for `length` ms.
struct Stop {
    double at;
    double length;
};

bool overlaps(const XRectangle& a, const XRectangle& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

class Watcher {
public:
    Watcher(Display* display, int damageEvent) : display_(display), damageEvent_(damageEvent) {}

    bool announce(Watched& w)
    {
        const std::optional<std::string> first = w.child.nextLine(20000);
        int x = 0, y = 0, width = 0, height = 0, pid = 0;
        unsigned long long id = 0;
        if (!first
            || std::sscanf(first->c_str(), "window=%llu size=%dx%d grid=%d,%d,%dx%d pid=%d", &id, &w.width, &w.height,
                   &x, &y, &width, &height, &pid)
                != 8)
            return false;
        w.pid = pid_t(pid);
        w.window = Window(id);
        w.grid = {short(x), short(y), static_cast<unsigned short>(width), static_cast<unsigned short>(height)};
        w.damage = XDamageCreate(display_, w.window, XDamageReportRawRectangles);
        XSync(display_, False);
        watched_.push_back(&w);
        return true;
    }

    // One round of one window: raised over the other, left to repaint, then asked to run its round to the end,
    // its process stopped meanwhile as `stops` say.
    bool round(Watched& w, std::size_t set, int digits, bool exactReference, const std::vector<Stop>& stops)
    {
        XRaiseWindow(display_, w.window);
        XSync(display_, False);
        pump(nullptr, 300);
        if (!w.child.send("go " + std::to_string(digits) + (exactReference ? " 1" : " 0")))
            return false;
        Round round;
        const std::optional<std::string> started = pump(&w, 5000);
        long long ns = 0, dueNs = 0;
        if (!started || std::sscanf(started->c_str(), "start=%lld", &ns) != 1)
            return false;
        round.start = double(ns) / 1e6;
        // The signals to send, in time order: each stop, then its continue.
        std::vector<std::pair<double, int>> sends;
        for (const Stop& stop : stops) {
            sends.emplace_back(round.start + stop.at, SIGSTOP);
            sends.emplace_back(round.start + stop.at + stop.length, SIGCONT);
        }
        std::size_t next = 0;
        while (true) {
            const double until = next < sends.size() ? sends[next].first : nowMs() + 30000;
            const std::optional<std::string> line = pump(&w, until - nowMs());
            if (!line) {
                if (next < sends.size() && nowMs() >= sends[next].first) {
                    kill(w.pid, sends[next++].second);
                    continue;
                }
                kill(w.pid, SIGCONT);
                return false;
            }
            if (*line == "end") {
                w.rounds[set].push_back(round);
                return true;
            }
            if (std::sscanf(line->c_str(), "tick=%lld due=%lld", &ns, &dueNs) == 2) {
                round.ticks.push_back(double(ns) / 1e6);
                round.dues.push_back(double(dueNs) / 1e6);
            }
        }
    }

    void finish()
    {
        for (Watched* w : watched_) {
            w->child.send("quit");
            XDamageDestroy(display_, w->damage);
        }
        XSync(display_, False);
    }

private:
    // Takes every pending DAMAGE report to the window it belongs to.
    void takeDamage()
    {
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type != damageEvent_ + XDamageNotify)
                continue;
            const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(event);
            for (Watched* w : watched_)
                if (w->window == d.drawable)
                    w->damaged.push_back(
                        {nowMs(), d.area.width >= w->width && d.area.height >= w->height, overlaps(d.area, w->grid)});
        }
    }

    // Gathers damage until `from` prints a line (given back), or until the bound passes (nothing).
    std::optional<std::string> pump(Watched* from, double timeoutMs)
    {
        const double until = nowMs() + timeoutMs;
        while (true) {
            takeDamage();
            if (from && from->child.hasLine())
                return from->child.nextLine(0);
            const double left = until - nowMs();
            if (left <= 0)
                return std::nullopt;
            pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {from ? from->child.output() : -1, POLLIN, 0}};
            if (poll(fds, from ? 2 : 1, int(std::ceil(left))) < 0)
                return std::nullopt;
            if (from && (fds[1].revents & (POLLIN | POLLHUP)) && !from->child.readSome())
                return std::nullopt;
        }
    }

    Display* display_;
    int damageEvent_;
    std::vector<Watched*> watched_;
};

// What one window's rounds of one stage and digit count showed.
struct Figures {
    std::array<std::vector<double>, 3> late; // first pixels - due, by kind: one number, all together, the close
    std::vector<double> sinceTick; // first pixels - the step's change
    std::vector<double> shown; // how long each number stayed on screen: its first pixels to the next step's
    std::vector<double> drift; // the last single number's first pixels - the first's, less the intervals between
    std::size_t steps = 0;
    std::size_t withoutPixels = 0; // steps whose first pixels did not come before the next step began
};

// Lateness beyond this is a late step: a third of a 60 Hz frame.
constexpr double LateMs = 3;

int kindOf(int k)
{
    return k < Numbers ? 0 : k == Numbers ? 1 : 2;
}

Figures figuresOf(const Watched& w, std::size_t set)
{
    Figures f;
    for (const Round& round : w.rounds[set]) {
        std::vector<double> onsets;
        for (std::size_t k = 0; k < round.ticks.size(); ++k) {
            const double from = round.ticks[k];
            const double until = k + 1 < round.ticks.size() ? round.ticks[k + 1] : from + StepMs;
            // The repaint of the whole freshly reset window comes just before the first step; it is no step.
            const auto first = std::find_if(w.damaged.begin(), w.damaged.end(),
                [&](const Damaged& d) { return d.inGrid && !d.wholeWindow && d.at >= from && d.at < until; });
            ++f.steps;
            if (first == w.damaged.end()) {
                ++f.withoutPixels;
                onsets.push_back(std::nan(""));
                continue;
            }
            onsets.push_back(first->at);
            f.late[std::size_t(kindOf(int(k)))].push_back(first->at - round.dues[k]);
            f.sinceTick.push_back(first->at - from);
        }
        for (std::size_t k = 0; k + 1 < onsets.size(); ++k)
            if (!std::isnan(onsets[k]) && !std::isnan(onsets[k + 1]))
                f.shown.push_back(onsets[k + 1] - onsets[k]);
        if (onsets.size() >= std::size_t(Numbers) && !std::isnan(onsets[0]) && !std::isnan(onsets[Numbers - 1]))
            f.drift.push_back(onsets[Numbers - 1] - onsets[0] - (Numbers - 1) * StepMs);
        f.withoutPixels += std::size_t(Steps) - std::min<std::size_t>(Steps, round.ticks.size());
    }
    return f;
}

double worst(const std::vector<double>& values)
{
    return values.empty() ? std::nan("") : *std::max_element(values.begin(), values.end());
}

double least(const std::vector<double>& values)
{
    return values.empty() ? std::nan("") : *std::min_element(values.begin(), values.end());
}

// "median 0.93, worst 2.50 ms".
std::string medianAndWorst(const std::vector<double>& values)
{
    return "median " + fixed(summarize(values).median, 2) + ", worst " + fixed(worst(values), 2) + " ms";
}

std::string without(const Figures& f)
{
    return f.withoutPixels ? ", " + std::to_string(f.withoutPixels) + " steps without pixels" : "";
}

std::string digitsTag(int digits)
{
    return std::to_string(digits) + "-digit numbers";
}

void idleRows(const Figures& mine, const Figures& plain, int digits, int rounds, const std::string& load)
{
    const std::array<const char*, 3> names{"one number (steps 1-50)", "all numbers together (step 51)",
        "close: display emptied, answer grid opens (step 52)"};
    for (std::size_t kind = 0; kind < 3; ++kind) {
        const std::vector<double>& a = mine.late[kind];
        const std::vector<double>& b = plain.late[kind];
        const double medianGap = summarize(a).median - summarize(b).median;
        const bool met = mine.withoutPixels == 0 && !a.empty() && medianGap <= 1 && worst(a) <= 16.7;
        printRow({"display step, idle",
            std::string("first pixels - due: ") + names[kind] + " (" + digitsTag(digits) + "; "
                + plural(a.size(), "step") + " in " + plural(std::size_t(rounds), "run") + ", " + load + without(mine)
                + ")",
            medianAndWorst(a), "plain line edits: " + medianAndWorst(b) + without(plain),
            difference(summarize(a).median, summarize(b).median, "ms") + " median",
            "median <= plain + 1 ms, worst <= 16.7 ms", holds(met)});
    }
    const double drift = summarize(mine.drift).median;
    printRow({"display step, idle",
        "drift over 50 steps: number 50's first pixels - number 1's, less 49 intervals (" + digitsTag(digits) + "; "
            + plural(mine.drift.size(), "run") + ")",
        medianAndWorst(mine.drift), "plain line edits: " + medianAndWorst(plain.drift),
        difference(drift, summarize(plain.drift).median, "ms") + " median", "median within +-1 ms",
        holds(!mine.drift.empty() && std::abs(drift) <= 1)});
}

// ", 3 under 99 ms": how many numbers stayed on screen for less than the interval less 1 ms.
std::string tooShort(const std::vector<double>& shown)
{
    const auto n = std::count_if(shown.begin(), shown.end(), [](double ms) { return ms < StepMs - 1; });
    return ", " + std::to_string(n) + " under " + fixed(StepMs - 1, 0) + " ms";
}

void shortestRow(const std::string& benchmark, const Figures& mine, const Figures& plain, int digits, int rounds,
    const std::string& how)
{
    const double shortest = least(mine.shown);
    const bool met = mine.withoutPixels == 0 && !mine.shown.empty() && shortest >= StepMs - 1;
    printRow({benchmark,
        "shortest time a number stayed on screen, first pixels to the next step's (" + digitsTag(digits) + "; " + how
            + "; " + plural(mine.shown.size(), "step") + " in " + plural(std::size_t(rounds), "run") + without(mine)
            + ")",
        fixed(shortest, 2) + " ms (median " + fixed(summarize(mine.shown).median, 2) + tooShort(mine.shown) + ")",
        "plain line edits: " + fixed(least(plain.shown), 2) + " ms (median " + fixed(summarize(plain.shown).median, 2)
            + tooShort(plain.shown) + ")" + without(plain),
        difference(shortest, least(plain.shown), "ms"), ">= 99 ms (the interval less 1 ms)", holds(met)});
}

// How many steps' first pixels came more than LateMs after the step's due time, of all steps with pixels.
std::size_t lateSteps(const Figures& f)
{
    std::size_t n = 0;
    for (const auto& kind : f.late)
        n += std::size_t(std::count_if(kind.begin(), kind.end(), [](double ms) { return ms > LateMs; }));
    return n;
}

std::size_t stepsWithPixels(const Figures& f)
{
    return f.late[0].size() + f.late[1].size() + f.late[2].size();
}

void loadRows(const Figures& mine, const Figures& plain, int digits, int rounds, const std::string& load)
{
    shortestRow("display step, loaded", mine, plain, digits, rounds, load);
    const std::size_t late = lateSteps(mine);
    const std::size_t plainLate = lateSteps(plain);
    printRow({"display step, loaded",
        "steps whose first pixels came more than 3 ms after their due time (" + digitsTag(digits) + "; " + load + ")",
        std::to_string(late) + " of " + std::to_string(stepsWithPixels(mine)) + without(mine),
        "plain line edits: " + std::to_string(plainLate) + " of " + std::to_string(stepsWithPixels(plain))
            + without(plain),
        plainLate ? ratio(double(late), double(plainLate)) : std::to_string(late) + " vs 0", "no more than plain",
        holds(mine.withoutPixels == 0 && late <= plainLate)});
    printRow({"display step, loaded",
        "first pixels - the step's change, all steps (" + digitsTag(digits) + "; " + load + ")",
        medianAndWorst(mine.sinceTick), "plain line edits: " + medianAndWorst(plain.sinceTick),
        difference(worst(mine.sinceTick), worst(plain.sinceTick), "ms") + " worst", "(reported)", "-"});
}

// The one-minute load average: the idle stage is only as idle as the machine's other programs leave it.
std::string loadAverage()
{
    std::ifstream file("/proc/loadavg");
    std::string first;
    file >> first;
    return first.empty() ? "unknown" : first;
}

// Both windows' rounds of one stage, for each digit count, taking turns: each goes first in every other round.
// In stopped rounds the first stop moves by 17 ms a round across the step. The second comes a second after the
// first ended, when a timeline that started again from the end of the first is due to tick, moved by a quarter
// of a millisecond a round across the way from tick to paint.
bool runStage(Watcher& watcher, Watched& trainer, Watched& plain, int rounds, Stage stage)
{
    for (const int digits : DigitCounts) {
        for (int r = 0; r < rounds; ++r) {
            std::vector<Stop> stops;
            if (stage == Stage::Stopped) {
                const double at = 2000 + 17 * r;
                stops = {{at, 350}, {at + 350 + 1000 + 0.25 * r, 50}};
            }
            Watched& first = r % 2 == 0 ? trainer : plain;
            Watched& second = r % 2 == 0 ? plain : trainer;
            const bool exact = stage != Stage::Loaded;
            if (!watcher.round(first, setOf(stage, digits), digits, exact, stops)
                || !watcher.round(second, setOf(stage, digits), digits, exact, stops))
                return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc >= 3 && std::strcmp(argv[1], "--window") == 0) {
        QApplication app(argc, argv);
        return std::strcmp(argv[2], "trainer") == 0 ? trainerWindow(app) : plainWindow(app);
    }

    const int rounds = runsFromArguments(argc, argv, 8, 1);
    // A window program that ends early must not end the watcher with it.
    std::signal(SIGPIPE, SIG_IGN);
    Display* display = XOpenDisplay(nullptr);
    ignoreXErrors();
    int damageEvent = 0, damageError = 0;
    if (!display || !XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "display_step: no X server with DAMAGE\n");
        return 1;
    }
    // The watcher at real-time priority where it may be, so that its own wake-ups under load do not blur the
    // figures; the windows and the load stay at normal priority like any other program.
    sched_param watching{};
    watching.sched_priority = 10;
    const bool watcherRealtime = sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &watching) == 0;

    Watched trainer("trainer");
    Watched plain("plain");
    Watcher watcher(display, damageEvent);
    if (!trainer.child.started() || !plain.child.started() || !watcher.announce(trainer) || !watcher.announce(plain)) {
        std::fprintf(stderr, "display_step: a window did not come up\n");
        return 1;
    }
    const std::string idleLoad = "load average " + loadAverage() + " from other programs";
    if (!runStage(watcher, trainer, plain, rounds, Stage::Idle)) {
        std::fprintf(stderr, "display_step: a window did not finish its idle rounds\n");
        return 1;
    }
    for (const int digits : DigitCounts)
        idleRows(figuresOf(trainer, setOf(Stage::Idle, digits)), figuresOf(plain, setOf(Stage::Idle, digits)), digits,
            rounds, idleLoad);

    if (!runStage(watcher, trainer, plain, rounds, Stage::Stopped)) {
        std::fprintf(stderr, "display_step: a window did not finish its stopped rounds\n");
        return 1;
    }
    for (const int digits : DigitCounts)
        shortestRow("display step, stopped", figuresOf(trainer, setOf(Stage::Stopped, digits)),
            figuresOf(plain, setOf(Stage::Stopped, digits)), digits, rounds,
            "SIGSTOP for 350 ms 2 s in, then for 50 ms a second after it ended");

    // The processors this program may run on, as nproc counts them: fewer than the machine's under taskset.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const int cpus = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? std::max(1, CPU_COUNT(&allowed)) : 1;
    const std::string load = "stress-ng --cpu " + std::to_string(cpus) + " on " + plural(std::size_t(cpus), "cpu")
        + (watcherRealtime ? "" : ", watcher at normal priority");
    {
        // Ended with the stage; its own time limit stops it should this program be killed first.
        Child stress("stress-ng", {"--cpu", std::to_string(cpus), "--timeout", "900s", "--quiet"});
        if (!stress.started()) {
            printRow({"display step, loaded", "shortest time a number stayed on screen", "skipped: no stress-ng here",
                "-", "-", ">= 99 ms (the interval less 1 ms)", "-"});
        } else {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            if (!runStage(watcher, trainer, plain, rounds, Stage::Loaded)) {
                std::fprintf(stderr, "display_step: a window did not finish its rounds under load\n");
                return 1;
            }
        }
    }
    for (const int digits : DigitCounts)
        if (!trainer.rounds[setOf(Stage::Loaded, digits)].empty())
            loadRows(figuresOf(trainer, setOf(Stage::Loaded, digits)), figuresOf(plain, setOf(Stage::Loaded, digits)),
                digits, rounds, load);
    watcher.finish();
    XCloseDisplay(display);
    return 0;
}
