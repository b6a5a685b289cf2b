// SPDX-License-Identifier: GPL-3.0-or-later
// From outside the trainer, on its X server: how long after a click on "确认输入" the answer grid's first green
// pixels reach the screen, with sound on (the verdict cue blocks) beside the same click with sound off.
// X DAMAGE tells when the window's pixels change; XTest clicks as a user does. Run it on the sound rig and
// an X server: tests/rig/pulse_rig.sh run tests/support/with_xvfb.sh env QT_QPA_PLATFORM=xcb <this>.
#include "report.h"
#include "x_watch.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace tavrino::bench;

namespace {

struct Ready {
    int sound = 0;
    Window window = 0;
    int clickX = 0, clickY = 0;
    int boxX = 0, boxY = 0, boxW = 0, boxH = 0;
};

// The next "ready" report of the trainer, or nothing within the bound.
std::optional<Ready> readyFrom(Child& child, int timeoutMs)
{
    while (const std::optional<std::string> line = child.nextLine(timeoutMs)) {
        Ready r;
        unsigned long long window = 0;
        if (std::sscanf(line->c_str(), "ready sound=%d window=%llu click=%d,%d box=%d,%d,%d,%d", &r.sound, &window,
                &r.clickX, &r.clickY, &r.boxX, &r.boxY, &r.boxW, &r.boxH)
            == 8) {
            r.window = Window(window);
            return r;
        }
    }
    return std::nullopt;
}

bool hasGreen(Display* display, Window window, const Ready& r)
{
    XImage* image = XGetImage(display, window, r.boxX, r.boxY, unsigned(r.boxW), unsigned(r.boxH), AllPlanes, ZPixmap);
    if (!image)
        return false;
    bool green = false;
    for (int y = 0; y < r.boxH && !green; ++y) {
        for (int x = 0; x < r.boxW && !green; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            const unsigned red = (pixel >> 16) & 0xFF, grn = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
            green = grn >= 100 && red + 60 < grn && blue + 60 < grn;
        }
    }
    XDestroyImage(image);
    return green;
}

} // namespace

int main(int argc, char* argv[])
{
    const int clicks = runsFromArguments(argc, argv, 10, 4);
    Display* display = XOpenDisplay(nullptr);
    ignoreXErrors();
    int damageEvent = 0, damageError = 0, xtest = 0, major = 0, minor = 0;
    if (!display || !XDamageQueryExtension(display, &damageEvent, &damageError)
        || !XTestQueryExtension(display, &xtest, &xtest, &major, &minor)) {
        std::fprintf(stderr, "click_to_colour: no X server with DAMAGE and XTEST\n");
        return 1;
    }
    Child child(VERDICT_WINDOW);
    if (!child.started())
        return 1;

    std::vector<double> withSound, without;
    int missed = 0;
    while (int(withSound.size() + without.size()) + missed < 2 * clicks) {
        const std::optional<Ready> ready = readyFrom(child, 20000);
        if (!ready) {
            std::fprintf(stderr, "click_to_colour: the trainer did not come to its answer grid\n");
            return 1;
        }
        const Damage damage = XDamageCreate(display, ready->window, XDamageReportNonEmpty);
        // The answer grid is drawn and still: no damage for 200 ms.
        while (nextDamage(display, damageEvent, damage, 200)) {
        }
        int rootX = 0, rootY = 0;
        Window unused;
        XTranslateCoordinates(display, ready->window, DefaultRootWindow(display), ready->clickX, ready->clickY, &rootX,
            &rootY, &unused);
        XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XSync(display, False);
        // Stamped before the release goes out: the trainer may draw before this client wakes from the round trip.
        const auto clicked = monotonicNow();
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XSync(display, False);
        std::optional<double> ms;
        while (!ms && nextDamage(display, damageEvent, damage, 5000)) {
            const auto damaged = monotonicNow();
            if (hasGreen(display, ready->window, *ready))
                ms = Ms(damaged - clicked).count();
        }
        XDamageDestroy(display, damage);
        XSync(display, False);
        if (!ms)
            ++missed;
        else
            (ready->sound ? withSound : without).push_back(*ms);
    }

    const Summary on = summarize(withSound);
    const Summary off = summarize(without);
    const std::string lost = missed ? ", " + plural(std::size_t(missed), "click") + " without green" : "";
    printRow({"7 click to colour",
        "click on 确认输入 to the first green pixels of the answer grid, sound on, seen by X DAMAGE ("
            + plural(withSound.size(), "click") + lost + ")",
        withSpread(on, 1) + " ms", "sound off: " + withSpread(off, 1) + " ms", difference(on.median, off.median, "ms"),
        "<= 50 ms", holds(missed == 0 && !withSound.empty() && on.max <= 50)});
    XCloseDisplay(display);
    return 0;
}
