// SPDX-License-Identifier: GPL-3.0-or-later
// From outside the trainer, on its X server: when each display step's first pixels reach the screen, against
// the nominal timeline 1 ms + k x 100 ms from the click on "显示数字", per kind of step: one number, all numbers
// together, the close that opens the answer grid. X DAMAGE tells when the window's pixels change. Beside it the
// same figure for a bare window whose 50 plain line edits a precise QTimer changes the same way.
// Run it on an X server: tests/support/with_xvfb.sh env QT_QPA_PLATFORM=xcb <this>.
#include "report.h"
#include "x_watch.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace tavrino::bench;

namespace {

struct Damaged {
    double at = 0; // ms, CLOCK_MONOTONIC
    bool wholeWindow = false;
};

// Watches one program's window to its end: its reported round starts and every damage report.
struct Watch {
    std::vector<double> starts;
    std::vector<Damaged> damage;
    bool complete = false;
};

Watch watch(Display* display, int damageEvent, const char* program, int rounds)
{
    Watch w;
    Child child(program, {std::to_string(rounds)});
    if (!child.started())
        return w;
    const std::optional<std::string> first = child.nextLine(20000);
    unsigned long long id = 0;
    int width = 0, height = 0;
    if (!first || std::sscanf(first->c_str(), "window=%llu size=%dx%d", &id, &width, &height) != 3)
        return w;
    const Window window = Window(id);
    const Damage damage = XDamageCreate(display, window, XDamageReportRawRectangles);
    XSync(display, False);
    const auto ms = [] { return std::chrono::duration<double, std::milli>(monotonicNow()).count(); };
    while (true) {
        // The program's reports and the server's, whichever comes first.
        pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {child.output(), POLLIN, 0}};
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == damageEvent + XDamageNotify) {
                const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(event);
                w.damage.push_back({ms(), d.area.width >= width && d.area.height >= height});
            }
        }
        if (child.hasLine()) {
            const std::optional<std::string> line = child.nextLine(0);
            long long ns = 0;
            if (line && std::sscanf(line->c_str(), "start=%lld", &ns) == 1)
                w.starts.push_back(double(ns) / 1e6);
            else if (line && *line == "done") {
                w.complete = true;
                break;
            }
            continue;
        }
        if (poll(fds, 2, 10000) <= 0)
            break;
        if ((fds[1].revents & POLLIN) && !child.readSome())
            break;
    }
    XDamageDestroy(display, damage);
    XSync(display, False);
    return w;
}

// Onset minus nominal of every step, by kind: 0 one number, 1 all together, 2 the close.
std::map<int, std::vector<double>> onsets(const Watch& w, int steps, int stepMs)
{
    std::map<int, std::vector<double>> byKind;
    for (double start : w.starts) {
        for (int k = 0; k < steps; ++k) {
            const double nominal = start + 1 + k * stepMs;
            // The repaint of the whole freshly reset window comes just before the first step; it is no step.
            const auto first = std::find_if(w.damage.begin(), w.damage.end(), [&](const Damaged& d) {
                return !d.wholeWindow && d.at >= nominal - 0.4 * stepMs && d.at < nominal + 0.6 * stepMs;
            });
            if (first == w.damage.end())
                continue;
            const int kind = k < steps - 2 ? 0 : k == steps - 2 ? 1 : 2;
            byKind[kind].push_back(first->at - nominal);
        }
    }
    return byKind;
}

double worstAbs(const std::vector<double>& values)
{
    double worst = 0;
    for (double v : values)
        worst = std::max(worst, std::abs(v));
    return worst;
}

} // namespace

int main(int argc, char* argv[])
{
    const int rounds = runsFromArguments(argc, argv, 5, 2);
    Display* display = XOpenDisplay(nullptr);
    ignoreXErrors();
    int damageEvent = 0, damageError = 0;
    if (!display || !XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "step_on_screen: no X server with DAMAGE\n");
        return 1;
    }
    const int steps = 52;
    const Watch trainer = watch(display, damageEvent, DISPLAY_WINDOW, rounds);
    const Watch bare = watch(display, damageEvent, BARE_DISPLAY_WINDOW, rounds);
    if (!trainer.complete || !bare.complete) {
        std::fprintf(stderr, "step_on_screen: a window did not finish its rounds\n");
        return 1;
    }
    const auto mine = onsets(trainer, steps, 100);
    const auto theirs = onsets(bare, steps, 100);
    const char* names[] = {"one number (steps 1-50)", "all numbers together (step 51)", "close, answer grid opens (step 52)"};
    const std::size_t expected[] = {std::size_t(rounds) * 50, std::size_t(rounds), std::size_t(rounds)};
    for (int kind = 0; kind < 3; ++kind) {
        const std::vector<double> a = mine.count(kind) ? mine.at(kind) : std::vector<double>{};
        const std::vector<double> b = theirs.count(kind) ? theirs.at(kind) : std::vector<double>{};
        const Summary s = summarize(a);
        const Summary r = summarize(b);
        const std::string missing = a.size() < expected[kind]
            ? ", " + std::to_string(expected[kind] - a.size()) + " without pixels" : "";
        printRow({"1 step on screen",
            std::string("first pixels - nominal, ") + names[kind] + ", X DAMAGE (" + plural(std::size_t(rounds), "run")
                + " of 50 at 0.1 s" + missing + "); worst " + fixed(worstAbs(a), 2) + " ms",
            withSpread(s, 2) + " ms", "bare line edits: " + withSpread(r, 2) + " ms, worst " + fixed(worstAbs(b), 2) + " ms",
            difference(worstAbs(a), worstAbs(b), "ms") + " at worst", "within 2 ms, worst",
            holds(a.size() == expected[kind] && worstAbs(a) <= 2)});
    }
    XCloseDisplay(display);
    return 0;
}
