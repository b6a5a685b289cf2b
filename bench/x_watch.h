// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a benchmark that watches windows from another X client needs: each window as a child process that
// reports on a pipe, and Xlib errors that do not end the watcher.
#include <X11/Xlib.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace tavrino::bench {

// The watched window may go before its damage object does; Xlib's default handler would end the watcher.
inline void ignoreXErrors()
{
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
}

// A program started with its input and output on pipes, found on PATH unless named by its path; ended by
// SIGTERM with this object.
class Child {
public:
    explicit Child(const char* program, const std::vector<std::string>& arguments = {})
    {
        int out[2];
        int in[2];
        if (pipe2(out, O_CLOEXEC) != 0)
            return;
        if (pipe2(in, O_CLOEXEC) != 0) {
            close(out[0]);
            close(out[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, out[1]);
        posix_spawn_file_actions_addclose(&actions, in[0]);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        std::vector<char*> argv{const_cast<char*>(program)};
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, program, &actions, nullptr, argv.data(), environ) != 0)
            pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        close(in[0]);
        out_ = out[0];
        in_ = in[1];
    }
    ~Child()
    {
        if (in_ >= 0)
            close(in_);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0)
            close(out_);
    }

    // The next line the program printed, or nothing within the bound.
    std::optional<std::string> nextLine(int timeoutMs)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (true) {
            const std::size_t end = buffer_.find('\n');
            if (end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            pollfd p{out_, POLLIN, 0};
            if (left.count() < 0 || poll(&p, 1, int(left.count())) <= 0 || !readSome())
                return std::nullopt;
        }
    }

    // Takes in what the program has written; false at its end.
    bool readSome()
    {
        char chunk[512];
        const ssize_t n = read(out_, chunk, sizeof chunk);
        if (n <= 0)
            return false;
        buffer_.append(chunk, std::size_t(n));
        return true;
    }

    // Writes one line to the program's input; false when it is gone (the caller ignores SIGPIPE).
    bool send(const std::string& line)
    {
        const std::string whole = line + '\n';
        return in_ >= 0 && write(in_, whole.data(), whole.size()) == ssize_t(whole.size());
    }

    bool hasLine() const { return buffer_.find('\n') != std::string::npos; }
    int output() const { return out_; }

    bool started() const { return pid_ > 0; }

private:
    pid_t pid_ = 0;
    int out_ = -1;
    int in_ = -1;
    std::string buffer_;
};

} // namespace tavrino::bench
