// SPDX-License-Identifier: GPL-3.0-or-later
// Process-level figures: start-up to the first shown frame and the peak resident set, of the trainer
// (started the way its main does) against a bare Qt window of the same size and kind started the same way.
#include "report.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// Starts small launcher programs as child processes, reads the figures they print and compares the
// trainer's with those of the reference windows. launch() runs one child at a time, passing its
// start time through the environment and collecting its output through a pipe. main gathers the
// successful launches into lists, values() pulls one figure out of a list, and the medians decide
// each row. One failed measured launch makes every row with a limit fail, since the samples are
// then incomplete.
extern char** environ;

using namespace tavrino::bench;

namespace {

// One child's outcome. ok means only that it exited normally with status 0; it does not promise
// that a given key was printed, so a reader of values has to allow for a missing one.
struct Launch {
    std::map<std::string, double> values;
    long maxRssKiB = 0;
    bool ok = false;
};

// Starts the program with the start time in its environment and reads its "key=value" report.
Launch launch(const char* program, const std::vector<std::string>& arguments)
{
    // Copies our environment without any inherited start time, so the child finds just the one
    // added below.
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "TAVRINO_BENCH_T0=", 17) != 0)
            environment.emplace_back(*e);
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    // The child's standard output becomes the write end of this pipe, and its two original
    // descriptors are closed once the copy is made.
    int out[2];
    if (pipe(out) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);

    // Stamped after the other preparation, so that work is not counted as the child's start-up.
    // This is also the last string added: envp points into these strings, and growing the vector
    // later could move them.
    environment.push_back("TAVRINO_BENCH_T0=" + std::to_string(monotonicNow().count()));
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // Our copy of the write end must go before reading, or read() would never see the end of the
    // output.
    close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; spawned == 0 && (n = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, std::size_t(n));
    close(out[0]);
    if (spawned != 0)
        return {};

    // The output is drained before waiting, so a child with much to print cannot block on a full
    // pipe. wait4 gives the usage of this child alone, where RUSAGE_CHILDREN would mix in earlier
    // ones.
    Launch result;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    result.maxRssKiB = usage.ru_maxrss;
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::size_t at = 0;
    while (at < text.size()) {
        // Tokens end at a space, a newline or the end of the text: "first_frame_ms=80.5
        // hwm_kib=40960" gives two entries, 80.5 and 40960. A token without "=" is skipped, and a
        // repeated key keeps its last value.
        const std::size_t end = std::min(text.find_first_of(" \n", at), text.size());
        const std::string token = text.substr(at, end - at);
        const std::size_t eq = token.find('=');
        if (eq != std::string::npos)
            result.values[token.substr(0, eq)] = std::atof(token.c_str() + eq + 1);
        at = end + 1;
    }
    return result;
}

// Launches that did not report the key are left out rather than counted as zero, so the result can
// be shorter than the list.
std::vector<double> values(const std::vector<Launch>& launches, const char* key)
{
    std::vector<double> list;
    for (const Launch& l : launches)
        if (l.values.count(key))
            list.push_back(l.values.at(key));
    return list;
}

} // namespace

int main(int argc, char* argv[])
{
    const int launches = runsFromArguments(argc, argv, 11, 3);
    const int exercises = hasArgument(argc, argv, "--short") ? 1 : 3;
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const std::string where = platform ? platform : "default platform";

    // One unmeasured start of each fills the file cache, as any second start of a program finds it.
    launch(TRAINER_LAUNCHER, {});
    launch(BARE_LAUNCHER, {});
    launch(SAME_WIDGETS_LAUNCHER, {});
    std::vector<Launch> trainer, bare, same, exercised, sameExercised;
    int failed = 0;
    for (int i = 0; i < launches; ++i) {
        // The three programs take turns within each round, so a slow drift in the machine's load
        // falls on all of them alike.
        for (auto [program, list] : {std::pair{TRAINER_LAUNCHER, &trainer}, std::pair{BARE_LAUNCHER, &bare},
                 std::pair{SAME_WIDGETS_LAUNCHER, &same}}) {
            Launch l = launch(program, {});
            if (l.ok)
                list->push_back(l);
            else
                ++failed;
        }
    }
    for (int i = 0; i < exercises; ++i) {
        Launch l = launch(TRAINER_LAUNCHER, {"--exercise"});
        // A clean exit is not enough here: without its exercise figure the run counts as failed.
        if (l.ok && l.values.count("exercise_hwm_kib"))
            exercised.push_back(l);
        else
            ++failed;
        Launch reference = launch(SAME_WIDGETS_LAUNCHER, {"--exercise"});
        if (reference.ok)
            sameExercised.push_back(reference);
        else
            ++failed;
    }
    const std::string failures = failed ? " (" + plural(std::size_t(failed), "launch") + " failed)" : "";

    // Start-up less the part of the welcome cue that sounded: a missing device returns at once.
    std::vector<double> startup;
    for (const Launch& l : trainer) {
        // The smaller of the two is taken off. With a first frame at 1000 ms and a cue of 700 ms
        // that blocked for 750, 700 is subtracted and 300 remains, so the extra 50 ms still counts
        // as start-up. If the call returned after 2 ms, only 2 is subtracted.
        const double sounded = std::min(l.values.at("welcome_blocked_ms"), l.values.at("welcome_length_ms"));
        startup.push_back(l.values.at("first_frame_ms") - sounded);
    }
    const Summary up = summarize(startup);
    const Summary bareUp = summarize(values(bare, "first_frame_ms"));
    // The verdict compares medians, so one slow start does not decide it: with the bare window at
    // 100 ms, the trainer passes up to 120 ms.
    printRow({"3 start-up",
        "process start to first shown frame, less the welcome cue (" + where + ", " + plural(trainer.size(), "start") + ")" + failures,
        withSpread(up, 1) + " ms", "bare window: " + withSpread(bareUp, 1) + " ms", ratio(up.median, bareUp.median),
        "<= x1.2", holds(failed == 0 && up.median <= 1.2 * bareUp.median)});

    const Summary sameUp = summarize(values(same, "first_frame_ms"));
    printRow({"3 start-up", "the same, against a window with the trainer's widget set in its fonts",
        withSpread(up, 1) + " ms", "same widgets: " + withSpread(sameUp, 1) + " ms", ratio(up.median, sameUp.median),
        "<= x1.05", holds(failed == 0 && up.median <= 1.05 * sameUp.median)});

    const Summary blocked = summarize(values(trainer, "welcome_blocked_ms"));
    const Summary length = summarize(values(trainer, "welcome_length_ms"));
    printRow({"3 start-up", "what the welcome cue cost (PlayCue blocking time in Load)", withSpread(blocked, 1) + " ms",
        "cue length: " + fixed(length.median, 1) + " ms", difference(blocked.median, length.median, "ms"),
        "(reported)", "-"});

    // These figures are in KiB and are divided by 1024 just for display, 51200 showing as 50.0
    // MiB. Ratios and limits use the undivided values.
    const Summary memory = summarize(values(exercised, "exercise_hwm_kib"));
    const Summary bareMemory = summarize(values(bare, "hwm_kib"));
    const Summary idleMemory = summarize(values(trainer, "hwm_kib"));
    printRow({"4 memory",
        "peak resident set (VmHWM) after a 50-number exercise (" + plural(exercised.size(), "run") + ")",
        withSpread({memory.median / 1024, memory.min / 1024, memory.max / 1024}, 1) + " MiB",
        "bare window: " + withSpread({bareMemory.median / 1024, bareMemory.min / 1024, bareMemory.max / 1024}, 1) + " MiB",
        ratio(memory.median, bareMemory.median), "<= x1.2", holds(failed == 0 && memory.median <= 1.2 * bareMemory.median)});
    // This reference has done the same showing and clearing, so its limit is tighter than the one
    // against the idle bare window.
    const Summary sameMemory = summarize(values(sameExercised, "hwm_kib"));
    printRow({"4 memory", "the same, against the trainer's widget set after showing and clearing 50 numbers",
        withSpread({memory.median / 1024, memory.min / 1024, memory.max / 1024}, 1) + " MiB",
        "same widgets: " + withSpread({sameMemory.median / 1024, sameMemory.min / 1024, sameMemory.max / 1024}, 1)
            + " MiB",
        ratio(memory.median, sameMemory.median), "<= x1.05",
        holds(failed == 0 && memory.median <= 1.05 * sameMemory.median)});
    printRow({"4 memory", "peak resident set at the first frame, before any exercise",
        fixed(idleMemory.median / 1024, 1) + " MiB", "bare window: " + fixed(bareMemory.median / 1024, 1) + " MiB",
        ratio(idleMemory.median, bareMemory.median), "(reported)", "-"});

    // The kernel's own figure for each child, taken from wait4, checks the peak the child printed
    // about itself. On Linux ru_maxrss is in KiB, so the same division applies.
    std::vector<double> rss;
    for (const Launch& l : exercised)
        rss.push_back(double(l.maxRssKiB));
    std::vector<double> bareRss;
    for (const Launch& l : bare)
        bareRss.push_back(double(l.maxRssKiB));
    printRow({"4 memory", "the same peak as getrusage ru_maxrss of the child",
        fixed(summarize(rss).median / 1024, 1) + " MiB", "bare window: " + fixed(summarize(bareRss).median / 1024, 1) + " MiB",
        ratio(summarize(rss).median, summarize(bareRss).median), "(cross-check)", "-"});
    return 0;
}
