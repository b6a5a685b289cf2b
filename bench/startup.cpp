// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up and peak memory: the trainer started the way its main starts it, beside plain Qt widgets doing the
// same visible work (launch_same_work), the two started in turn. Start-up runs from the spawn to the first
// drawing into a window of the program, as the X server reports it (DAMAGE), the welcome cue included; the CPU
// time of the process to its own first frame, welcome cue included, is the steadier figure on a busy machine;
// the peak resident set is the child's, from wait4. Run it on an X server and a sound rig, so that the windows
// and the welcome cue are real.
#include "report.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

using namespace tavrino::bench;

namespace {

struct Launch {
    std::map<std::string, double> values;
    double peakKiB = 0;
    bool ok = false;
};

double nowMs()
{
    return Ms(monotonicNow()).count();
}

// Watches the X server for the first drawing into any window created after `arm`: every window created on the
// root gets a DAMAGE object at once, before the program can map and draw it.
class FirstDamage {
public:
    FirstDamage(Display* display, int damageEvent) : display_(display), damageEvent_(damageEvent)
    {
        XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
        XSync(display_, False);
    }

    // Forgets what came before: the next launch starts now.
    void arm()
    {
        drain();
        for (Damage d : damages_)
            XDamageDestroy(display_, d);
        damages_.clear();
        XSync(display_, False);
        first_.reset();
    }

    int fd() const { return ConnectionNumber(display_); }

    // Takes in what the server has sent; the time of the first drawing once seen.
    std::optional<double> take()
    {
        drain();
        return first_;
    }

private:
    void drain()
    {
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == CreateNotify) {
                damages_.push_back(XDamageCreate(display_, event.xcreatewindow.window, XDamageReportNonEmpty));
                XFlush(display_);
            } else if (event.type == damageEvent_ + XDamageNotify && !first_) {
                first_ = nowMs();
            }
        }
    }

    Display* display_;
    int damageEvent_;
    std::vector<Damage> damages_;
    std::optional<double> first_;
};

// Starts the program with the start time in its environment, notes the first drawing into its window at the
// X server, and reads its "key=value" report.
Launch launch(const char* program, FirstDamage& screen)
{
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "TAVRINO_BENCH_T0=", 17) != 0)
            environment.emplace_back(*e);
    int out[2];
    if (pipe(out) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    std::vector<char*> argv{const_cast<char*>(program), nullptr};

    screen.arm();
    const double spawnedAt = nowMs();
    environment.push_back("TAVRINO_BENCH_T0=" + std::to_string(monotonicNow().count()));
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[4096];
    std::optional<double> drawn;
    // The report comes once the program's own first frame is out; the server's word on it may come just after.
    for (bool open = spawned == 0; open || !drawn;) {
        pollfd fds[2] = {{screen.fd(), POLLIN, 0}, {open ? out[0] : -1, POLLIN, 0}};
        if (::poll(fds, 2, 30000) <= 0)
            break;
        drawn = screen.take();
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            const ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n > 0)
                text.append(buffer, std::size_t(n));
            open = n > 0;
        }
    }
    close(out[0]);
    if (spawned != 0)
        return {};

    Launch result;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    result.peakKiB = double(usage.ru_maxrss);
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find_first_of(" \n", at), text.size());
        const std::string token = text.substr(at, end - at);
        const std::size_t eq = token.find('=');
        if (eq != std::string::npos)
            result.values[token.substr(0, eq)] = std::atof(token.c_str() + eq + 1);
        at = end + 1;
    }
    if (drawn)
        result.values["drawn_ms"] = *drawn - spawnedAt;
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && result.values.count("cue_cpu_ms") && drawn;
    return result;
}

std::vector<double> values(const std::vector<Launch>& launches, double (*of)(const Launch&))
{
    std::vector<double> list;
    for (const Launch& l : launches)
        list.push_back(of(l));
    return list;
}

double startUp(const Launch& l)
{
    return l.values.at("drawn_ms");
}

double cueBlocked(const Launch& l)
{
    return l.values.at("cue_blocked_ms");
}

double cpu(const Launch& l)
{
    return l.values.at("cpu_ms");
}

double peakMiB(const Launch& l)
{
    return l.peakKiB / 1024;
}

// A row held to at most x1.02 of the same work's figure, with digits enough to tell x1.024 from x1.02.
void parityRow(const char* benchmark, const std::string& figure, const Summary& mine, const Summary& theirs,
    const char* unit, bool complete, int decimals = 1)
{
    char times[32];
    std::snprintf(times, sizeof times, "x%.3f", mine.median / theirs.median);
    printRow({benchmark, figure, withSpread(mine, decimals) + " " + unit,
        "same work: " + withSpread(theirs, decimals) + " " + unit, times, "<= x1.02",
        holds(complete && mine.median <= 1.02 * theirs.median)});
}

} // namespace

int main(int argc, char* argv[])
{
    const int launches = runsFromArguments(argc, argv, 21, 3);
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const char* route = std::getenv("TAVRINO_RIG_ROUTE");
    const std::string where =
        std::string(platform ? platform : "default platform") + ", " + (route ? route : "ALSA default device");

    Display* display = XOpenDisplay(nullptr);
    int damageEvent = 0, damageError = 0;
    if (!display || !XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "startup: skipped: no X server with DAMAGE\n");
        return 77;
    }
    // A window gone before its damage object is no reason to stop.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    FirstDamage screen(display, damageEvent);

    // One unmeasured start of each fills the file cache, as any second start of a program finds it.
    launch(TRAINER_LAUNCHER, screen);
    launch(SAME_WORK_LAUNCHER, screen);
    std::vector<Launch> trainer, same;
    int failed = 0;
    for (int i = 0; i < launches; ++i) {
        // Each goes first in every other pair, so neither always starts on the other's heels.
        for (int k = 0; k < 2; ++k) {
            const bool mine = (i + k) % 2 == 0;
            Launch l = launch(mine ? TRAINER_LAUNCHER : SAME_WORK_LAUNCHER, screen);
            if (l.ok)
                (mine ? trainer : same).push_back(l);
            else
                ++failed;
        }
    }
    if (trainer.empty() || same.empty()) {
        std::fprintf(stderr, "startup: %d of %d launches failed\n", failed, 2 * launches);
        return 1;
    }
    const bool complete = failed == 0;
    const std::string count = " (" + where + ", " + plural(trainer.size(), "start")
        + (failed ? ", " + plural(std::size_t(failed), "launch") + " failed" : "") + ")";

    parityRow("start-up", "spawn to the first drawing in its window at the X server, welcome cue included" + count,
        summarize(values(trainer, startUp)), summarize(values(same, startUp)), "ms", complete);
    parityRow("start-up", "CPU time of the process to its first frame, welcome cue included",
        summarize(values(trainer, cpu)), summarize(values(same, cpu)), "ms", complete);
    parityRow("memory", "peak resident set of the process (ru_maxrss)", summarize(values(trainer, peakMiB)),
        summarize(values(same, peakMiB)), "MiB", complete, 2);
    const Summary blocked = summarize(values(trainer, cueBlocked));
    const Summary length = summarize(values(trainer, [](const Launch& l) { return l.values.at("cue_length_ms"); }));
    printRow({"start-up", "how long the welcome cue held the start-up (" + fixed(length.median, 1) + " ms of sound)",
        withSpread(blocked, 1) + " ms", "same work: " + withSpread(summarize(values(same, cueBlocked)), 1) + " ms",
        difference(blocked.median, length.median, "ms") + " beyond the sound", "(reported; see the cue rows)", "-"});
    return 0;
}
