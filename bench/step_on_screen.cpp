// SPDX-License-Identifier: GPL-3.0-or-later
// From outside the trainer, on its X server: when each display step's first pixels inside the display grid reach
// the screen, against the nominal timeline 1 ms + k x 100 ms from the click on "显示数字", per kind of step: one
// number, all numbers together, the close that empties the display and opens the answer grid. X DAMAGE tells when
// the window's pixels change. Beside it the same figure for a bare window whose 50 plain line edits a precise
// QTimer changes the same way; the two windows take turns round by round, the one in its round raised on top.
// Run it on an X server: tests/support/with_xvfb.sh env QT_QPA_PLATFORM=xcb <this>.
#include "report.h"
#include "x_watch.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace tavrino::bench;

namespace {

double nowMs()
{
    return std::chrono::duration<double, std::milli>(monotonicNow()).count();
}

struct Damaged {
    double at = 0; // ms, CLOCK_MONOTONIC
    bool wholeWindow = false;
    bool inGrid = false;
};

// One watched program: its window, the display grid's rectangle in it, its round starts and damage reports.
struct Watched {
    explicit Watched(const char* program) : child(program) {}

    Child child;
    Window window = 0;
    Damage damage = 0;
    int width = 0;
    int height = 0;
    XRectangle grid{};
    std::vector<double> starts;
    std::vector<Damaged> damaged;
};

bool overlaps(const XRectangle& a, const XRectangle& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Takes every pending DAMAGE report to the window it belongs to.
void takeDamage(Display* display, int damageEvent, const std::array<Watched*, 2>& watched)
{
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != damageEvent + XDamageNotify)
            continue;
        const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(event);
        for (Watched* w : watched) {
            if (w->window == d.drawable) {
                w->damaged.push_back({nowMs(), d.area.width >= w->width && d.area.height >= w->height,
                    overlaps(d.area, w->grid)});
            }
        }
    }
}

// Gathers damage until `from` prints a line (given back), or until the bound passes (nothing).
std::optional<std::string> pump(Display* display, int damageEvent, const std::array<Watched*, 2>& watched,
    Watched* from, double timeoutMs)
{
    const double until = nowMs() + timeoutMs;
    while (true) {
        takeDamage(display, damageEvent, watched);
        if (from && from->child.hasLine())
            return from->child.nextLine(0);
        const double left = until - nowMs();
        if (left <= 0)
            return std::nullopt;
        pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {from ? from->child.output() : -1, POLLIN, 0}};
        if (poll(fds, from ? 2 : 1, int(std::ceil(left))) < 0)
            return std::nullopt;
        if (from && (fds[1].revents & (POLLIN | POLLHUP)) && !from->child.readSome())
            return std::nullopt;
    }
}

bool announce(Display* display, Watched& w)
{
    const std::optional<std::string> first = w.child.nextLine(20000);
    unsigned long long id = 0;
    int x = 0, y = 0, width = 0, height = 0;
    if (!first || std::sscanf(first->c_str(), "window=%llu size=%dx%d grid=%d,%d,%dx%d", &id, &w.width, &w.height,
                      &x, &y, &width, &height) != 7)
        return false;
    w.window = Window(id);
    w.grid = {short(x), short(y), static_cast<unsigned short>(width), static_cast<unsigned short>(height)};
    w.damage = XDamageCreate(display, w.window, XDamageReportRawRectangles);
    XSync(display, False);
    return true;
}

// One round of one window: raised over the other, left to repaint, then asked to run its round to the end.
bool round(Display* display, int damageEvent, const std::array<Watched*, 2>& watched, Watched& w)
{
    XRaiseWindow(display, w.window);
    XSync(display, False);
    pump(display, damageEvent, watched, nullptr, 300);
    if (!w.child.send("go"))
        return false;
    const std::optional<std::string> started = pump(display, damageEvent, watched, &w, 5000);
    long long ns = 0;
    if (!started || std::sscanf(started->c_str(), "start=%lld", &ns) != 1)
        return false;
    w.starts.push_back(double(ns) / 1e6);
    const std::optional<std::string> ended = pump(display, damageEvent, watched, &w, 20000);
    return ended && *ended == "end";
}

// Onset minus nominal of every step, by kind: 0 one number, 1 all together, 2 the close.
std::array<std::vector<double>, 3> onsets(const Watched& w, int steps, int stepMs)
{
    std::array<std::vector<double>, 3> byKind;
    for (double start : w.starts) {
        for (int k = 0; k < steps; ++k) {
            const double nominal = start + 1 + k * stepMs;
            // The repaint of the whole freshly reset window comes just before the first step; it is no step.
            const auto first = std::find_if(w.damaged.begin(), w.damaged.end(), [&](const Damaged& d) {
                return d.inGrid && !d.wholeWindow && d.at >= nominal - 0.4 * stepMs && d.at < nominal + 0.6 * stepMs;
            });
            if (first == w.damaged.end())
                continue;
            const int kind = k < steps - 2 ? 0 : k == steps - 2 ? 1 : 2;
            byKind[std::size_t(kind)].push_back(first->at - nominal);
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

// "median 0.93 [0.51 to 2.50] ms, worst 2.50 ms".
std::string medianAndWorst(const std::vector<double>& values)
{
    return "median " + withSpread(summarize(values), 2) + " ms, worst " + fixed(worstAbs(values), 2) + " ms";
}

} // namespace

int main(int argc, char* argv[])
{
    // Ten rounds give the all-together and close steps ten samples each; two keep --short near 25 s.
    const int rounds = runsFromArguments(argc, argv, 10, 2);
    // A window program that ends early must not end the watcher with it.
    std::signal(SIGPIPE, SIG_IGN);
    Display* display = XOpenDisplay(nullptr);
    ignoreXErrors();
    int damageEvent = 0, damageError = 0;
    if (!display || !XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "step_on_screen: no X server with DAMAGE\n");
        return 1;
    }
    auto trainer = std::make_unique<Watched>(DISPLAY_WINDOW);
    auto bare = std::make_unique<Watched>(BARE_DISPLAY_WINDOW);
    const std::array<Watched*, 2> watched{trainer.get(), bare.get()};
    if (!trainer->child.started() || !bare->child.started() || !announce(display, *trainer) || !announce(display, *bare)) {
        std::fprintf(stderr, "step_on_screen: a window did not come up\n");
        return 1;
    }
    bool complete = true;
    for (int r = 0; r < rounds && complete; ++r) {
        // Each goes first in every other round, so neither always follows the other's round.
        Watched& first = r % 2 == 0 ? *trainer : *bare;
        Watched& second = r % 2 == 0 ? *bare : *trainer;
        complete = round(display, damageEvent, watched, first) && round(display, damageEvent, watched, second);
    }
    if (!complete) {
        std::fprintf(stderr, "step_on_screen: a window did not finish its rounds\n");
        return 1;
    }
    for (Watched* w : watched) {
        w->child.send("quit");
        XDamageDestroy(display, w->damage);
    }
    XSync(display, False);

    const int steps = 52;
    const auto mine = onsets(*trainer, steps, 100);
    const auto theirs = onsets(*bare, steps, 100);
    // Names that stay put while the figures move: one row per kind of step.
    const std::array<const char*, 3> names{"first pixels in the display grid - nominal: one number (steps 1-50)",
        "first pixels in the display grid - nominal: all numbers together (step 51)",
        "first pixels in the display grid - nominal: close, display emptied, answer grid opens (step 52)"};
    const std::array<std::size_t, 3> expected{std::size_t(rounds) * 50, std::size_t(rounds), std::size_t(rounds)};
    for (std::size_t kind = 0; kind < 3; ++kind) {
        const std::vector<double>& a = mine[kind];
        const std::vector<double>& b = theirs[kind];
        const std::string count = " (" + plural(a.size(), "step") + " in " + plural(std::size_t(rounds), "run")
            + (a.size() < expected[kind] ? ", " + std::to_string(expected[kind] - a.size()) + " without pixels" : "") + ")";
        printRow({"1 step on screen", names[kind], medianAndWorst(a) + count, "bare line edits: " + medianAndWorst(b),
            difference(summarize(a).median, summarize(b).median, "ms") + " median, "
                + difference(worstAbs(a), worstAbs(b), "ms") + " worst",
            "<= 2 ms", holds(a.size() == expected[kind] && worstAbs(a) <= 2)});
    }
    XCloseDisplay(display);
    return 0;
}
