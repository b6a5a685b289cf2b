// SPDX-License-Identifier: GPL-3.0-or-later
// The display under full CPU load: one busy thread per processor at normal priority, while the trainer shows
// numbers at 0.1 s round after round, with the X server raised in every other round where it can be. From another
// X client, X DAMAGE tells when each step's first pixels reach the display grid; the trainer reports each
// tick's due time and when its callback came. Run it on an X server:
// tests/support/with_xvfb.sh env QT_QPA_PLATFORM=xcb <this> [--short]
#include "clicks.h"
#include "deadline_clock.h"
#include "report.h"
#include "silent_output.h"

#include "application.h"
#include "cue_player.h"
#include "exercise.h"
#include "form1.h"
#include "random_source.h"

#include <QApplication>
#include <QTimer>

// Xlib's macros (None, Bool, Status) would break Qt's headers, so X comes after them.
#include "x_watch.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

using namespace tavrino;
using namespace tavrino::bench;

namespace {

constexpr int StepMs = 100;

// The trainer, sound off, one round per letter of `modes` (N the X server at normal priority, X the X server
// raised). It prints "window=W size=WxH grid=X,Y,W,H", per round "next=M" before it and
// "start=NS mode=M", after each round its ticks as "tick=DUE CAME", then "done"; times in CLOCK_MONOTONIC ns.
int trainer(int argc, char* argv[], const std::string& modes, int groups)
{
    QApplication app(argc, argv);
    setUpApplication(app);
    SilentOutput output;
    CuePlayer cues(output);
    DeadlineClock clock;
    ClockSeededRandom random;
    Form1 form(cues, clock);
    struct Tick {
        Clock::Time due, came;
    };
    std::vector<Tick> ticks;
    // Connected before the exercise's own handler, so it notes each tick as it begins.
    QObject::connect(form.Timer1, &StepTimer::timeout, [&] { ticks.push_back({clock.lastDeadline, clock.now()}); });
    Exercise exercise(form, cues, random);
    form.move(0, 0);
    form.open();
    form.Check2->setChecked(false);
    form.Combo1->setCurrentIndex(groups - 1);
    form.Combo2->setText(QStringLiteral("0.1"));
    waitUntilShown(form);
    const Clock::Time offset = monotonicNow() - clock.now();
    const QPoint grid = form.Frame1->mapTo(&form, QPoint(0, 0));
    std::printf("window=%llu size=%dx%d grid=%d,%d,%d,%d\n", static_cast<unsigned long long>(form.winId()), form.width(),
        form.height(), grid.x(), grid.y(), form.Frame1->width(), form.Frame1->height());
    std::fflush(stdout);

    std::size_t round = 0;
    // The watcher learns the next round's mode while the trainer is still idle.
    auto announce = [&] {
        std::printf("next=%c\n", modes[round]);
        std::fflush(stdout);
    };
    auto startRound = [&] {
        ticks.clear();
        clickOn(form.Command1);
        std::printf("start=%lld mode=%c\n", static_cast<long long>(monotonicNow().count()), modes[round]);
        std::fflush(stdout);
    };
    QObject::connect(form.Timer1, &StepTimer::timeout, &app, [&] {
        if (form.Timer1->isEnabled())
            return;
        QTimer::singleShot(300, &app, [&] {
            for (const Tick& t : ticks)
                std::printf("tick=%lld %lld\n", static_cast<long long>((t.due + offset).count()),
                    static_cast<long long>((t.came + offset).count()));
            std::fflush(stdout);
            clickOn(form.Command4);
            if (++round == modes.size()) {
                std::printf("done\n");
                std::fflush(stdout);
                QTimer::singleShot(100, &app, &QApplication::quit);
                return;
            }
            announce();
            QTimer::singleShot(300, &app, startRound);
        });
    });
    announce();
    QTimer::singleShot(500, &app, startRound);
    return app.exec();
}

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool meets(const XRectangle& r) const
    {
        return r.x < x + width && x < r.x + r.width && r.y < y + height && y < r.y + r.height;
    }
};

struct Damaged {
    double at = 0; // ms, CLOCK_MONOTONIC
    XRectangle area{};
};

struct Round {
    char mode = 'N';
    std::vector<std::pair<double, double>> ticks; // due, came; ms
};

struct Watch {
    std::vector<Round> rounds;
    std::vector<Damaged> damage;
    Rect grid;
    int width = 0, height = 0;
    bool complete = false;
};

double nowMs()
{
    return Ms(monotonicNow()).count();
}

// Everything the trainer and the X server report, to the trainer's "done".
void follow(Display* display, int damageEvent, Child& child, Watch& w, const std::function<void(bool)>& raiseServer)
{
    while (true) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == damageEvent + XDamageNotify)
                w.damage.push_back({nowMs(), reinterpret_cast<const XDamageNotifyEvent&>(event).area});
        }
        if (child.hasLine()) {
            const std::optional<std::string> line = child.nextLine(0);
            long long a = 0, b = 0;
            char mode = 0;
            if (line && std::sscanf(line->c_str(), "start=%lld mode=%c", &a, &mode) == 2)
                w.rounds.push_back({mode, {}});
            else if (line && std::sscanf(line->c_str(), "tick=%lld %lld", &a, &b) == 2 && !w.rounds.empty())
                w.rounds.back().ticks.emplace_back(double(a) / 1e6, double(b) / 1e6);
            else if (line && std::sscanf(line->c_str(), "next=%c", &mode) == 1)
                raiseServer(mode == 'X');
            else if (line && *line == "done") {
                w.complete = true;
                return;
            }
            continue;
        }
        pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {child.output(), POLLIN, 0}};
        if (poll(fds, 2, 20000) <= 0)
            return;
        if ((fds[1].revents & POLLIN) && !child.readSome())
            return;
    }
}

struct Figures {
    std::vector<double> onset; // first pixels in the grid - due
    std::vector<double> numberOnset; // the same, of the one-number steps only
    std::vector<double> paint; // first pixels - the tick's callback
    std::vector<double> late; // the tick's callback - due
    std::size_t expected = 0;
};

Figures figuresOf(const Watch& w, char mode)
{
    Figures f;
    for (const Round& round : w.rounds) {
        if (round.mode != mode)
            continue;
        f.expected += round.ticks.size();
        for (std::size_t k = 0; k < round.ticks.size(); ++k) {
            // Named copies rather than a structured binding, which clang 14's lambdas cannot capture.
            const double due = round.ticks[k].first;
            const double came = round.ticks[k].second;
            f.late.push_back(came - due);
            // The repaint of the whole freshly reset window comes before the first step; it is no step.
            const auto first = std::find_if(w.damage.begin(), w.damage.end(), [&](const Damaged& d) {
                const bool whole = d.area.width >= w.width && d.area.height >= w.height;
                return !whole && w.grid.meets(d.area) && d.at >= came && d.at < came + 0.6 * StepMs;
            });
            if (first == w.damage.end())
                continue;
            f.onset.push_back(first->at - due);
            // The last two steps are all numbers together and the close, which paint the whole grid.
            if (k + 2 < round.ticks.size())
                f.numberOnset.push_back(first->at - due);
            f.paint.push_back(first->at - came);
        }
    }
    return f;
}

// The X server this runs on: with_xvfb.sh starts it beside this program.
pid_t xServer()
{
    const pid_t parent = getppid();
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        pid_t pid = 0, ppid = 0;
        std::string comm, state;
        if (stat >> pid >> comm >> state >> ppid && ppid == parent && comm == "(Xvfb)")
            return pid;
    }
    return 0;
}

void setRealtime(pid_t pid, bool on)
{
    sched_param p{};
    p.sched_priority = on ? 5 : 0;
    sched_setscheduler(pid, (on ? SCHED_FIFO : SCHED_OTHER) | SCHED_RESET_ON_FORK, &p);
}

// The processors' time so far and the share of it the host gave to others (steal), from /proc/stat; a guest's
// priorities cannot win back time its host takes.
std::pair<double, double> cpuTimeAndSteal()
{
    std::ifstream stat("/proc/stat");
    std::string cpu;
    double total = 0, value = 0, steal = 0;
    stat >> cpu;
    for (int field = 0; field < 8 && stat >> value; ++field) {
        total += value;
        if (field == 7)
            steal = value;
    }
    return {total, steal};
}

double worst(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc >= 4 && std::strcmp(argv[1], "--window") == 0)
        return trainer(argc, argv, argv[2], std::atoi(argv[3]));

    const int rounds = runsFromArguments(argc, argv, 3, 1);
    const int groups = hasArgument(argc, argv, "--short") ? 10 : 50;
    Display* display = XOpenDisplay(nullptr);
    ignoreXErrors();
    int damageEvent = 0, damageError = 0;
    if (!display || !XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "step_under_load: no X server with DAMAGE\n");
        return 1;
    }
    // Rounds with the X server raised and at normal priority in turn, so a drift in the machine's load touches both alike.
    std::string modes;
    // The X rounds tell how much of what is left is the X server's, where it can be raised (as root).
    const pid_t server = xServer();
    sched_param probe{};
    probe.sched_priority = 5;
    const bool serverRaisable = server > 0 && sched_setscheduler(server, SCHED_FIFO | SCHED_RESET_ON_FORK, &probe) == 0;
    if (serverRaisable)
        setRealtime(server, false);
    for (int r = 0; r < rounds; ++r)
        modes += serverRaisable ? "NX" : "N";
    Child child("/proc/self/exe", {"--window", modes, std::to_string(groups)});
    Watch w;
    const std::optional<std::string> first = child.nextLine(20000);
    unsigned long long id = 0;
    if (!child.started() || !first
        || std::sscanf(first->c_str(), "window=%llu size=%dx%d grid=%d,%d,%d,%d", &id, &w.width, &w.height, &w.grid.x,
               &w.grid.y, &w.grid.width, &w.grid.height) != 7) {
        std::fprintf(stderr, "step_under_load: the trainer did not report its window\n");
        return 1;
    }
    const Damage damage = XDamageCreate(display, Window(id), XDamageReportRawRectangles);
    XSync(display, False);

    // Full load: one busy thread per processor, at normal priority like any other program.
    const unsigned spinners = std::max(1u, std::thread::hardware_concurrency());
    std::atomic<bool> stop{false};
    std::vector<std::thread> load;
    for (unsigned i = 0; i < spinners; ++i)
        load.emplace_back([&stop] {
            volatile unsigned long spins = 0;
            while (!stop.load(std::memory_order_relaxed))
                spins = spins + 1;
        });
    // The watcher itself at real-time priority where it may be, so its own wake-ups do not blur the figures;
    // the busy threads were started before and stay at normal priority.
    sched_param watching{};
    watching.sched_priority = 10;
    const bool watcherRealtime = sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &watching) == 0;

    const auto [totalBefore, stealBefore] = cpuTimeAndSteal();
    follow(display, damageEvent, child, w, [&](bool on) {
        if (serverRaisable)
            setRealtime(server, on);
    });
    if (serverRaisable)
        setRealtime(server, false);
    const auto [totalAfter, stealAfter] = cpuTimeAndSteal();
    const double stealShare = totalAfter > totalBefore ? (stealAfter - stealBefore) / (totalAfter - totalBefore) : 0;
    stop = true;
    for (std::thread& t : load)
        t.join();
    XDamageDestroy(display, damage);
    XCloseDisplay(display);
    if (!w.complete) {
        std::fprintf(stderr, "step_under_load: the trainer did not finish its rounds\n");
        return 1;
    }

    const Figures normal = figuresOf(w, 'N');
    const std::string load_ = std::to_string(spinners) + " busy threads on " + std::to_string(spinners) + " cpus, "
        + fixed(100 * stealShare, 1) + "% stolen by the host";
    const std::string what = " (" + load_ + "; " + plural(std::size_t(rounds), "run") + " of " + std::to_string(groups)
        + " numbers at 0.1 s";
    auto missing = [](const Figures& f) {
        return f.onset.size() < f.expected ? ", " + std::to_string(f.expected - f.onset.size()) + " steps without pixels" : "";
    };
    const bool complete = normal.onset.size() == normal.expected && normal.expected > 0;
    const std::string watcher = std::string("watcher: ") + (watcherRealtime ? "SCHED_FIFO 10" : "normal priority, its own wake-ups count in");

    printRow({"9 step under load", "worst first pixels in the grid - due, X DAMAGE" + what + missing(normal) + ")",
        fixed(worst(normal.onset), 2) + " ms", watcher, "-", "<= 2 ms", holds(complete && worst(normal.onset) <= 2)});
    printRow({"9 step under load", "worst first pixels - due, one-number steps only", fixed(worst(normal.numberOnset), 2) + " ms",
        "-", "-", "<= 2 ms", holds(complete && worst(normal.numberOnset) <= 2)});
    printRow({"9 step under load", "median first pixels in the grid - due", withSpread(summarize(normal.onset), 2) + " ms",
        "-", "-", "-", "-"});
    printRow({"9 step under load", "worst timer callback - due", fixed(worst(normal.late), 3) + " ms", "-", "-", "<= 1 ms",
        holds(complete && worst(normal.late) <= 1)});
    if (serverRaisable) {
        const Figures both = figuresOf(w, 'X');
        printRow({"9 step under load", std::string("worst first pixels - due, Xvfb at SCHED_FIFO 5 (diagnosis; ")
                + "one-number steps: " + fixed(worst(both.numberOnset), 2) + " ms; worst timer callback - due: "
                + fixed(worst(both.late), 3) + " ms)",
            fixed(worst(both.onset), 2) + " ms" + missing(both), "Xvfb at normal priority: " + fixed(worst(normal.onset), 2) + " ms",
            difference(worst(both.onset), worst(normal.onset), "ms"), "<= 2 ms",
            holds(both.onset.size() == both.expected && both.expected > 0 && worst(both.onset) <= 2)});
    }
    return 0;
}
