// SPDX-License-Identifier: GPL-3.0-or-later
// A display step's first pixels on screen, seen from another X client through X DAMAGE: the real trainer showing
// 50 numbers at 0.1 s, beside a window of plain line edits making the same changes at the same times. The two
// take turns, round by round, the one in its round raised on top. Two stages: an idle machine, then the same
// rounds with stress-ng keeping every processor busy. Idle, each step's first pixels are held against its due
// time (1 ms + k x interval from the click); under load, against the time each number stays on screen.
// Run it on an X server: tests/support/with_xvfb.sh env QT_QPA_PLATFORM=xcb <this> [--short] [--runs N]
#include "clicks.h"
#include "report.h"
#include "silent_output.h"
#include "wired_trainer.h"

#include "application.h"
#include "qt_clock.h"

#include <QApplication>
#include <QLineEdit>
#include <QSocketNotifier>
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

// The window side of a round: "go" on standard input starts one; it prints "start=NS" as the round starts, then
// once it is over "tick=NS" for each step as its change began, and "end". Times are CLOCK_MONOTONIC ns.
class Rounds {
public:
    explicit Rounds(std::function<void()> startRound) : startRound_(std::move(startRound))
    {
        auto* notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [this, notifier] {
            char chunk[256];
            const ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
            if (n <= 0) {
                notifier->setEnabled(false);
                QCoreApplication::quit();
                return;
            }
            buffer_.append(chunk, std::size_t(n));
            for (std::size_t end; (end = buffer_.find('\n')) != std::string::npos;) {
                const std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                if (line != "go") {
                    QCoreApplication::quit();
                    return;
                }
                ticks_.clear();
                startRound_();
                std::printf("start=%lld\n", static_cast<long long>(monotonicNow().count()));
                std::fflush(stdout);
            }
        });
    }

    void stepBegins() { ticks_.push_back(monotonicNow()); }

    void roundEnded()
    {
        for (const auto tick : ticks_)
            std::printf("tick=%lld\n", static_cast<long long>(tick.count()));
        std::printf("end\n");
        std::fflush(stdout);
    }

    // "window=W size=WxH grid=X,Y,WxH": the window, and the rectangle its display grid covers in it.
    static void announce(QWidget& window, QRect grid)
    {
        std::printf("window=%llu size=%dx%d grid=%d,%d,%dx%d\n", static_cast<unsigned long long>(window.winId()),
            window.width(), window.height(), grid.x(), grid.y(), grid.width(), grid.height());
        std::fflush(stdout);
    }

private:
    std::function<void()> startRound_;
    std::string buffer_;
    std::vector<std::chrono::nanoseconds> ticks_;
};

// The real clock, telling the round when each wake of the step timer comes, before the step acts on it.
class NotingClock final : public Clock {
public:
    explicit NotingClock(std::function<void()> noteWake) : noteWake_(std::move(noteWake)) {}
    Time now() const override { return real_.now(); }
    std::unique_ptr<Wake> makeWake(std::function<void()> callback) override
    {
        return real_.makeWake([this, callback = std::move(callback)] {
            noteWake_();
            callback();
        });
    }

private:
    std::function<void()> noteWake_;
    QtClock real_;
};

// The trainer with sound off, 50 numbers at 0.1 s; after a round it gives up, back to Ready for the next.
int trainerWindow(QApplication& app)
{
    setUpApplication(app);
    std::unique_ptr<Rounds> rounds;
    NotingClock clock([&] { rounds->stepBegins(); });
    SilentOutput output;
    WiredTrainer wired(output, clock);
    Form1& form = wired.form;
    rounds = std::make_unique<Rounds>([&] { clickOn(form.Command1); });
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
    const QRect grid(first->mapTo(&form, QPoint(0, 0)), last->mapTo(&form, QPoint(last->width() - 1, last->height() - 1)));
    // Let the window settle before the watcher sees it.
    QTimer::singleShot(500, &app, [&] { Rounds::announce(form, grid); });
    return app.exec();
}

// The reference: 50 plain read-only line edits where the trainer's display boxes are, in the same font, changed
// as the display steps change them. A precise single shot wakes it shortly before each due time and it waits out
// the rest, so that its figure is the line edits' own way to the screen.
int plainWindow(QApplication& app)
{
    QWidget window;
    window.setFixedSize(658, 512);
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Micro Hei")});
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
    std::function<void(int)> step;
    std::unique_ptr<Rounds> rounds;
    // Qt's timers count whole milliseconds; the last two go by in a wait on the clock.
    const auto stepAt = [&](double due, int k) {
        const int sleep = std::max(0, int(std::floor(due - nowMs())) - 2);
        QTimer::singleShot(sleep, Qt::PreciseTimer, &app, [&, due, k] {
            while (nowMs() < due) {
            }
            step(k);
        });
    };
    step = [&](int k) {
        rounds->stepBegins();
        if (k < Numbers) {
            if (k > 0)
                boxes[std::size_t(k - 1)]->clear();
            boxes[std::size_t(k)]->setText(QString::number(10 + k));
        } else if (k == Numbers) {
            for (int i = 0; i < Numbers; ++i)
                boxes[std::size_t(i)]->setText(QString::number(10 + i));
        } else {
            for (QLineEdit* box : boxes)
                box->clear();
            QTimer::singleShot(400, &app, [&] { rounds->roundEnded(); });
            return;
        }
        stepAt(start + 1 + (k + 1) * StepMs, k + 1);
    };
    rounds = std::make_unique<Rounds>([&] {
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
};

// One watched window: its process, its rectangle and damage, and its rounds by stage.
struct Watched {
    explicit Watched(const char* kind) : child("/proc/self/exe", {"--window", kind}) {}

    Child child;
    Window window = 0;
    Damage damage = 0;
    int width = 0;
    int height = 0;
    XRectangle grid{};
    std::vector<Damaged> damaged;
    std::array<std::vector<Round>, 2> rounds; // idle, under load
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
        int x = 0, y = 0, width = 0, height = 0;
        unsigned long long id = 0;
        if (!first
            || std::sscanf(first->c_str(), "window=%llu size=%dx%d grid=%d,%d,%dx%d", &id, &w.width, &w.height, &x, &y,
                   &width, &height)
                != 7)
            return false;
        w.window = Window(id);
        w.grid = {short(x), short(y), static_cast<unsigned short>(width), static_cast<unsigned short>(height)};
        w.damage = XDamageCreate(display_, w.window, XDamageReportRawRectangles);
        XSync(display_, False);
        watched_.push_back(&w);
        return true;
    }

    // One round of one window: raised over the other, left to repaint, then asked to run its round to the end.
    bool round(Watched& w, std::size_t stage)
    {
        XRaiseWindow(display_, w.window);
        XSync(display_, False);
        pump(nullptr, 300);
        if (!w.child.send("go"))
            return false;
        Round round;
        const std::optional<std::string> started = pump(&w, 5000);
        long long ns = 0;
        if (!started || std::sscanf(started->c_str(), "start=%lld", &ns) != 1)
            return false;
        round.start = double(ns) / 1e6;
        while (const std::optional<std::string> line = pump(&w, 30000)) {
            if (*line == "end") {
                w.rounds[stage].push_back(round);
                return true;
            }
            if (std::sscanf(line->c_str(), "tick=%lld", &ns) == 1)
                round.ticks.push_back(double(ns) / 1e6);
        }
        return false;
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

// What one window's rounds of one stage showed.
struct Figures {
    std::array<std::vector<double>, 3> late; // first pixels - due, by kind: one number, all together, the close
    std::vector<double> sinceTick; // first pixels - the step's change
    std::vector<double> shown; // how long each number stayed on screen: its first pixels to the next step's
    std::size_t steps = 0;
    std::size_t withoutPixels = 0; // steps whose first pixels did not come before the next step began
};

int kindOf(int k)
{
    return k < Numbers ? 0 : k == Numbers ? 1 : 2;
}

Figures figuresOf(const Watched& w, std::size_t stage)
{
    Figures f;
    for (const Round& round : w.rounds[stage]) {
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
            f.late[std::size_t(kindOf(int(k)))].push_back(first->at - (round.start + 1 + double(k) * StepMs));
            f.sinceTick.push_back(first->at - from);
        }
        for (std::size_t k = 0; k + 1 < onsets.size(); ++k)
            if (!std::isnan(onsets[k]) && !std::isnan(onsets[k + 1]))
                f.shown.push_back(onsets[k + 1] - onsets[k]);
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

void idleRows(const Figures& mine, const Figures& plain, int rounds, const std::string& load)
{
    const std::array<const char*, 3> names{"one number (steps 1-50)", "all numbers together (step 51)",
        "close: display emptied, answer grid opens (step 52)"};
    for (std::size_t kind = 0; kind < 3; ++kind) {
        const std::vector<double>& a = mine.late[kind];
        const std::vector<double>& b = plain.late[kind];
        const double medianGap = summarize(a).median - summarize(b).median;
        const bool met = mine.withoutPixels == 0 && !a.empty() && medianGap <= 1 && worst(a) <= 16.7;
        printRow({"display step, idle", std::string("first pixels - due: ") + names[kind] + " ("
                + plural(a.size(), "step") + " in " + plural(std::size_t(rounds), "run") + ", " + load + without(mine) + ")",
            medianAndWorst(a), "plain line edits: " + medianAndWorst(b) + without(plain),
            difference(summarize(a).median, summarize(b).median, "ms") + " median",
            "median <= plain + 1 ms, worst <= 16.7 ms", holds(met)});
    }
}

// ", 3 under 99 ms": how many numbers stayed on screen for less than the interval less 1 ms.
std::string tooShort(const std::vector<double>& shown)
{
    const auto n = std::count_if(shown.begin(), shown.end(), [](double ms) { return ms < StepMs - 1; });
    return ", " + std::to_string(n) + " under " + fixed(StepMs - 1, 0) + " ms";
}

void loadRows(const Figures& mine, const Figures& plain, int rounds, const std::string& load)
{
    const double shortest = least(mine.shown);
    const bool met = mine.withoutPixels == 0 && !mine.shown.empty() && shortest >= StepMs - 1;
    printRow({"display step, loaded",
        "shortest time a number stayed on screen, first pixels to the next step's (" + load + "; "
            + plural(mine.shown.size(), "step") + " in " + plural(std::size_t(rounds), "run") + without(mine) + ")",
        fixed(shortest, 2) + " ms (median " + fixed(summarize(mine.shown).median, 2) + tooShort(mine.shown) + ")",
        "plain line edits: " + fixed(least(plain.shown), 2) + " ms (median " + fixed(summarize(plain.shown).median, 2)
            + tooShort(plain.shown) + ")" + without(plain),
        difference(shortest, least(plain.shown), "ms"), ">= 99 ms (the interval less 1 ms)", holds(met)});
    printRow({"display step, loaded", "first pixels - the step's change, all steps (" + load + ")",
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

// Both windows' rounds of one stage, taking turns: each goes first in every other round.
bool runStage(Watcher& watcher, Watched& trainer, Watched& plain, int rounds, std::size_t stage)
{
    for (int r = 0; r < rounds; ++r) {
        Watched& first = r % 2 == 0 ? trainer : plain;
        Watched& second = r % 2 == 0 ? plain : trainer;
        if (!watcher.round(first, stage) || !watcher.round(second, stage))
            return false;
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
    if (!runStage(watcher, trainer, plain, rounds, 0)) {
        std::fprintf(stderr, "display_step: a window did not finish its idle rounds\n");
        return 1;
    }
    idleRows(figuresOf(trainer, 0), figuresOf(plain, 0), rounds, idleLoad);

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
            if (!runStage(watcher, trainer, plain, rounds, 1)) {
                std::fprintf(stderr, "display_step: a window did not finish its rounds under load\n");
                return 1;
            }
        }
    }
    if (!trainer.rounds[1].empty())
        loadRows(figuresOf(trainer, 1), figuresOf(plain, 1), rounds, load);
    watcher.finish();
    XCloseDisplay(display);
    return 0;
}
