// SPDX-License-Identifier: GPL-3.0-or-later
// With sound on, how long after a key goes down its character reaches the screen: the key cue plays first and
// holds the window. Seen from another X client, as a user meets it: an XTest key press, then the first drawing
// (X DAMAGE) in the answer box, the same key with sound on and with sound off in alternating rounds, on the
// real trainer window. Each round clears the box first, and the first key after a pause of 3 s is timed apart
// from keys typed at 150 ms.
// Run it on an X server and a sound rig:
//   tests/support/pulse_rig.sh run tests/support/with_xvfb.sh env QT_QPA_PLATFORM=xcb <this> [--short] [--runs N]
#include "clicks.h"
#include "report.h"
#include "stdin_lines.h"
#include "wired_trainer.h"

#include "application.h"
#include "cue_player.h"
#include "qt_clock.h"
#include "system_output.h"
#include "wave.h"

#include <QApplication>
#include <QTimer>

// Xlib's macros (None, Bool, Status) would break Qt's headers, so X comes after them.
#include "x_watch.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include <dlfcn.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace tavrino;
using namespace tavrino::bench;

namespace {

constexpr auto pauseFor = std::chrono::seconds(3);
constexpr auto typingInterval = std::chrono::milliseconds(150);
// The first key and two more: the box holds four digits, so it never fills.
constexpr int typedKeys = 3;

double nowMs()
{
    return Ms(monotonicNow()).count();
}

// ---- The window: the trainer on the real sound device, a 4-digit answer box open and focused ----

// Commands on standard input: "sound on", "sound off" (the option, set without its cue) and "clear" (the box
// emptied); each is answered "ok" once done and drawn.
int trainerWindow(QApplication& app)
{
    setUpApplication(app);
    // A blinking cursor would draw in the box on its own.
    QApplication::setCursorFlashTime(0);
    const auto output = makeSystemOutput();
    QtClock clock;
    WiredTrainer wired(*output, clock);
    Form1& form = wired.form;
    form.move(0, 0);
    form.open();
    waitUntilShown(form);
    form.Combo1->setCurrentIndex(0);
    form.Combo2->setText(QStringLiteral("0.2"));
    form.Combo3->setCurrentIndex(3);
    TextBox* box = form.Text2[0];
    QObject::connect(form.Timer1, &StepTimer::timeout, &app, [&] {
        if (form.Timer1->isEnabled())
            return;
        box->setFocus();
        const QRect area(box->mapTo(&form, QPoint(0, 0)), box->size());
        // Once the box has drawn itself open.
        QTimer::singleShot(300, &app, [&form, area] {
            std::printf("window=%llu box=%d,%d,%dx%d\n", static_cast<unsigned long long>(form.winId()), area.x(),
                area.y(), area.width(), area.height());
            std::fflush(stdout);
        });
    });
    clickOn(form.Command1);

    readLinesFromStdin([&](const std::string& line) {
        if (line == "sound on" || line == "sound off")
            form.Check2->setChecked(line == "sound on");
        else if (line == "clear") {
            box->setText(QString());
            box->setFocus();
        } else
            QApplication::quit();
        QTimer::singleShot(50, &app, [] {
            std::printf("ok\n");
            std::fflush(stdout);
        });
    });
    return app.exec();
}

// ---- The watcher ----

using FakeKey = int (*)(Display*, unsigned int, int, unsigned long);

class Watcher {
public:
    Watcher(Display* display, int damageEvent, FakeKey fakeKey)
        : display_(display), damageEvent_(damageEvent), fakeKey_(fakeKey)
    {
    }

    bool announce(Child& child)
    {
        const std::optional<std::string> line = child.nextLine(30000);
        unsigned long long id = 0;
        if (!line
            || std::sscanf(
                   line->c_str(), "window=%llu box=%hd,%hd,%hux%hu", &id, &box_.x, &box_.y, &box_.width, &box_.height)
                != 5)
            return false;
        window_ = Window(id);
        damage_ = XDamageCreate(display_, window_, XDamageReportRawRectangles);
        XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
        XSync(display_, False);
        return true;
    }

    // Sends the command and waits for its answer, taking the drawing it causes out of the way.
    bool command(Child& child, const std::string& line)
    {
        if (!child.send(line))
            return false;
        const std::optional<std::string> answer = child.nextLine(10000);
        takeDamage();
        return answer == "ok";
    }

    // A key press and release of "5"; the time from the press to the first drawing in the box, or nothing.
    std::optional<double> typeFive()
    {
        takeDamage();
        const unsigned int code = XKeysymToKeycode(display_, XK_5);
        const double pressed = nowMs();
        fakeKey_(display_, code, True, CurrentTime);
        fakeKey_(display_, code, False, CurrentTime);
        XFlush(display_);
        const double until = pressed + 5000;
        while (nowMs() < until) {
            pollfd fd{ConnectionNumber(display_), POLLIN, 0};
            if (poll(&fd, 1, int(std::ceil(until - nowMs()))) <= 0)
                break;
            if (const std::optional<double> at = takeDamage())
                return *at - pressed;
        }
        return std::nullopt;
    }

    void finish() { XDamageDestroy(display_, damage_); }

private:
    // Takes every pending report; the time of the first one that touches the box.
    std::optional<double> takeDamage()
    {
        std::optional<double> first;
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type != damageEvent_ + XDamageNotify)
                continue;
            const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(event);
            const bool inBox = d.area.x < box_.x + box_.width && box_.x < d.area.x + d.area.width
                && d.area.y < box_.y + box_.height && box_.y < d.area.y + d.area.height;
            if (inBox && !first)
                first = nowMs();
        }
        return first;
    }

    Display* display_;
    int damageEvent_;
    FakeKey fakeKey_;
    Window window_ = 0;
    Damage damage_ = 0;
    XRectangle box_{};
};

struct Figures {
    std::vector<double> first;
    std::vector<double> typing;
};

// One round: the box cleared, a pause, the first key timed; then keys typed at the typing pace, each timed.
bool round(Watcher& watcher, Child& child, Figures& figures)
{
    if (!watcher.command(child, "clear"))
        return false;
    std::this_thread::sleep_for(pauseFor);
    const std::optional<double> first = watcher.typeFive();
    if (!first)
        return false;
    figures.first.push_back(*first);
    for (int i = 0; i < typedKeys - 1; ++i) {
        std::this_thread::sleep_for(typingInterval);
        const std::optional<double> typed = watcher.typeFive();
        if (!typed)
            return false;
        figures.typing.push_back(*typed);
    }
    return true;
}

void report(const std::string& route, const char* situation, const std::vector<double>& on,
    const std::vector<double>& off, double cueMs, bool complete)
{
    const Summary soundOn = summarize(on);
    const Summary soundOff = summarize(off);
    const double over = soundOn.median - soundOff.median - cueMs;
    char value[64];
    std::snprintf(value, sizeof value, "%+.1f ms beyond the cue", over);
    printRow({"key with sound",
        std::string("XTest key to the answer box's first drawing, ") + situation + ", " + route + ", sound on "
            + plural(on.size(), "key") + " against off",
        "sound on: " + withSpread(soundOn, 1) + " ms", "sound off: " + withSpread(soundOff, 1) + " ms", value,
        "<= the key cue (" + fixed(cueMs, 1) + " ms) + 3 ms", holds(complete && over <= 3)});
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc >= 2 && std::strcmp(argv[1], "--window") == 0) {
        QApplication app(argc, argv);
        return trainerWindow(app);
    }
    const int rounds = runsFromArguments(argc, argv, 10, 2);
    std::signal(SIGPIPE, SIG_IGN);
    Display* display = XOpenDisplay(nullptr);
    ignoreXErrors();
    int damageEvent = 0, damageError = 0;
    if (!display || !XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "key_with_sound: skipped: no X server with DAMAGE\n");
        return 77;
    }
    // Found at run time, so the build needs no XTest headers.
    void* xtest = dlopen("libXtst.so.6", RTLD_NOW);
    const auto fakeKey = xtest ? reinterpret_cast<FakeKey>(dlsym(xtest, "XTestFakeKeyEvent")) : nullptr;
    int xtestEvent = 0, xtestError = 0, major = 0;
    if (!fakeKey || !XQueryExtension(display, "XTEST", &major, &xtestEvent, &xtestError)) {
        std::fprintf(stderr, "key_with_sound: skipped: no XTest (libxtst6) here\n");
        return 77;
    }
    const char* routeName = std::getenv("TAVRINO_RIG_ROUTE");
    const std::string route = routeName ? routeName : "ALSA default device";
    const std::optional<Wave> wave = parseWave(loadResource("WAVE", CueKeyPress));
    const double cueMs = wave ? wave->durationSeconds() * 1000 : 0;

    Child child(argv[0], {"--window"});
    Watcher watcher(display, damageEvent, fakeKey);
    if (!child.started() || !watcher.announce(child)) {
        std::fprintf(stderr, "key_with_sound: the window did not come up\n");
        return 1;
    }
    Figures on, off;
    bool complete = true;
    for (int i = 0; i < rounds && complete; ++i) {
        // Sound on and off take turns, each going first in every other pair.
        for (const bool soundOn : {i % 2 == 0, i % 2 != 0})
            complete = complete && watcher.command(child, soundOn ? "sound on" : "sound off")
                && round(watcher, child, soundOn ? on : off);
    }
    watcher.finish();
    child.send("quit");
    if (on.first.empty() || off.first.empty()) {
        std::fprintf(stderr, "key_with_sound: no key reached the box\n");
        return 1;
    }
    report(route, "first key after a 3 s pause", on.first, off.first, cueMs, complete);
    report(route, "typing at 150 ms", on.typing, off.typing, cueMs, complete);
    XCloseDisplay(display);
    return 0;
}
