// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QString>

#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace tavrino::test {

// A sound server at a Unix socket that never speaks. One that hangs up takes every connection and drops
// it at once; a silent one listens and takes none, so a client's open waits on it until the server goes.
class FakeSoundServer {
public:
    enum class Mode { HangsUp, Silent };

    FakeSoundServer(const QString& path, Mode mode) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path);
        listening_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd_, 8) == 0;
        if (listening_ && mode == Mode::HangsUp)
            thread_ = std::thread([this] {
                for (int client; (client = ::accept(fd_, nullptr, nullptr)) >= 0;)
                    ::close(client);
            });
    }
    // Closing drops the waiting connections, so an open held by a silent server fails and lets its thread go.
    ~FakeSoundServer()
    {
        ::shutdown(fd_, SHUT_RDWR);
        if (thread_.joinable())
            thread_.join();
        ::close(fd_);
    }
    FakeSoundServer(const FakeSoundServer&) = delete;
    FakeSoundServer& operator=(const FakeSoundServer&) = delete;

    bool listening() const { return listening_; }

private:
    int fd_;
    bool listening_ = false;
    std::thread thread_;
};

} // namespace tavrino::test
