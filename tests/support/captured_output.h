// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <unistd.h>

namespace tavrino::test {

// Sends stdout and stderr, down to the file descriptors, into a file while it lives, so that what a
// library prints on its own is caught too.
class CapturedOutput {
public:
    explicit CapturedOutput(const QString& path) : file_(std::fopen(qPrintable(path), "w+"))
    {
        std::fflush(stdout);
        std::fflush(stderr);
        savedOut_ = ::dup(STDOUT_FILENO);
        savedErr_ = ::dup(STDERR_FILENO);
        ::dup2(::fileno(file_), STDOUT_FILENO);
        ::dup2(::fileno(file_), STDERR_FILENO);
    }
    ~CapturedOutput()
    {
        restore();
        std::fclose(file_);
    }
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

    QByteArray finish()
    {
        restore();
        std::rewind(file_);
        QByteArray text;
        char buffer[512];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_)) > 0;)
            text.append(buffer, qsizetype(n));
        return text;
    }

private:
    void restore()
    {
        if (savedOut_ < 0)
            return;
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(savedOut_, STDOUT_FILENO);
        ::dup2(savedErr_, STDERR_FILENO);
        ::close(savedOut_);
        ::close(savedErr_);
        savedOut_ = savedErr_ = -1;
    }

    std::FILE* file_;
    int savedOut_ = -1;
    int savedErr_ = -1;
};

} // namespace tavrino::test
