// SPDX-License-Identifier: GPL-3.0-or-later
#include "startup_environment.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <optional>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace tavrino {

namespace {

using Clock = std::chrono::steady_clock;

// Far more than a working bus takes on a busy machine, and well inside the 5 s in which the window must show.
constexpr std::chrono::milliseconds answerTime{1500};

// A bus address where connecting fails at once, with no fallback: Qt then treats the bus as absent.
constexpr char noBus[] = "disabled:";

enum class Bus { Answers, Absent, Silent };

// The bytes of a D-Bus message part, aligned as the wire format wants from the part's start.
class Marshal {
public:
    QByteArray bytes;

    void align(int boundary)
    {
        while (bytes.size() % boundary)
            bytes.append('\0');
    }
    void byte(char value) { bytes.append(value); }
    void uint32(quint32 value)
    {
        align(4);
        bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void string(const QByteArray& value)
    {
        uint32(quint32(value.size()));
        bytes.append(value).append('\0');
    }
    void signature(const QByteArray& value)
    {
        byte(char(value.size()));
        bytes.append(value).append('\0');
    }
    void field(char code, char type, const QByteArray& value)
    {
        align(8);
        byte(code);
        signature(QByteArray(1, type));
        type == 'g' ? signature(value) : string(value);
    }
};

// One connection to a bus, speaking as much of its protocol as the checks need, every wait bounded by one
// deadline. state() says whether the bus answered, could not be reached at once, or kept silent.
class BusConnection {
public:
    BusConnection(const QByteArray& address, Clock::time_point deadline) : deadline_(deadline)
    {
        state_ = open(address);
        if (state_ == Bus::Answers && authenticated())
            call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello");
    }
    ~BusConnection()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    BusConnection(const BusConnection&) = delete;
    BusConnection& operator=(const BusConnection&) = delete;

    Bus state() const { return state_; }

    // The body of the reply, or nothing on an error reply, a connection that ended, or silence (see state()).
    // The call never starts a service that is not running, as Qt asks only ones that are.
    std::optional<QByteArray> call(const char* destination, const char* path, const char* interface, const char* member,
        const QList<QByteArray>& arguments = {})
    {
        if (state_ != Bus::Answers || !ready_)
            return std::nullopt;
        Marshal body;
        for (const QByteArray& argument : arguments)
            body.string(argument);
        Marshal fields;
        fields.field(1, 'o', path);
        fields.field(2, 's', interface);
        fields.field(3, 's', member);
        fields.field(6, 's', destination);
        if (!arguments.isEmpty())
            fields.field(8, 'g', QByteArray(arguments.size(), 's'));
        constexpr char noAutoStart = 0x2;
        Marshal message;
        message.byte(std::endian::native == std::endian::little ? 'l' : 'B');
        message.byte(1); // a method call
        message.byte(noAutoStart);
        message.byte(1); // the protocol's version
        message.uint32(quint32(body.bytes.size()));
        message.uint32(++serial_);
        message.uint32(quint32(fields.bytes.size()));
        message.bytes.append(fields.bytes);
        message.align(8);
        message.bytes.append(body.bytes);
        if (!send(message.bytes))
            return std::nullopt;
        return reply(serial_);
    }

private:
    Bus open(const QByteArray& address)
    {
        // Tried in order, as libdbus does; an address this check cannot speak to is left to Qt.
        for (const QByteArray& entry : address.split(';')) {
            const qsizetype colon = entry.indexOf(':');
            if (colon < 0)
                continue;
            if (entry.left(colon) != "unix")
                return Bus::Answers;
            sockaddr_un socketAddress{};
            socketAddress.sun_family = AF_UNIX;
            socklen_t length = 0;
            for (const QByteArray& pair : entry.mid(colon + 1).split(',')) {
                const qsizetype equals = pair.indexOf('=');
                const QByteArray key = pair.left(equals);
                const QByteArray value = QByteArray::fromPercentEncoding(pair.mid(equals + 1));
                const bool abstract = key == "abstract";
                if ((key != "path" && !abstract) || std::size_t(value.size()) + 1 >= sizeof socketAddress.sun_path)
                    continue;
                std::memcpy(socketAddress.sun_path + abstract, value.constData(), std::size_t(value.size()));
                length = socklen_t(offsetof(sockaddr_un, sun_path) + abstract + value.size() + !abstract);
            }
            if (length == 0)
                return Bus::Answers;
            fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (fd_ < 0)
                return Bus::Answers;
            if (::connect(fd_, reinterpret_cast<const sockaddr*>(&socketAddress), length) == 0)
                return Bus::Answers;
            // A full backlog: nobody takes the connections, and libdbus's own connect would wait for one.
            if (errno == EAGAIN)
                return Bus::Silent;
            ::close(fd_);
            fd_ = -1;
        }
        return Bus::Absent;
    }

    bool authenticated()
    {
        const QByteArray user = QByteArray::number(::getuid()).toHex();
        if (!send(QByteArray(1, '\0') + "AUTH EXTERNAL " + user + "\r\n"))
            return false;
        qsizetype end = -1;
        while ((end = buffer_.indexOf("\r\n")) < 0)
            if (!receive(buffer_.size() + 1))
                return false;
        const bool accepted = buffer_.startsWith("OK ");
        buffer_.remove(0, end + 2);
        // A bus that answers but turns this way down answers Qt as quickly.
        ready_ = accepted && send("BEGIN\r\n");
        return ready_;
    }

    bool wait(short events)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
        pollfd item{fd_, events, 0};
        int ready = 0;
        do
            ready = left > 0 ? ::poll(&item, 1, int(left)) : 0;
        while (ready < 0 && errno == EINTR);
        if (ready > 0)
            return true;
        state_ = Bus::Silent;
        return false;
    }

    bool send(QByteArray bytes)
    {
        while (!bytes.isEmpty()) {
            if (!wait(POLLOUT))
                return false;
            const ssize_t sent = ::send(fd_, bytes.constData(), std::size_t(bytes.size()), MSG_NOSIGNAL);
            if (sent < 0 && errno != EAGAIN && errno != EINTR)
                return ended();
            bytes.remove(0, std::max<qsizetype>(sent, 0));
        }
        return true;
    }

    // Reads until the buffer holds at least size bytes.
    bool receive(qsizetype size)
    {
        char chunk[4096];
        while (buffer_.size() < size) {
            if (!wait(POLLIN))
                return false;
            const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
                return ended();
            buffer_.append(chunk, std::max<qsizetype>(got, 0));
        }
        return true;
    }

    // The bus closed the connection: it answered, and Qt's own connection fails as quickly.
    bool ended()
    {
        ready_ = false;
        return false;
    }

    std::optional<QByteArray> reply(quint32 serial)
    {
        while (receive(16)) {
            const bool little = buffer_.at(0) == 'l';
            const auto number = [&](qsizetype at) {
                const auto* bytes = reinterpret_cast<const uchar*>(buffer_.constData() + at);
                return little ? qFromLittleEndian<quint32>(bytes) : qFromBigEndian<quint32>(bytes);
            };
            const qsizetype fieldsEnd = 16 + qsizetype(number(12));
            const qsizetype bodyStart = (fieldsEnd + 7) / 8 * 8;
            const qsizetype size = bodyStart + qsizetype(number(4));
            if (size > (qsizetype(1) << 27) || !receive(size))
                return std::nullopt;
            const char type = buffer_.at(1);
            std::optional<quint32> replySerial;
            for (qsizetype at = 16; !replySerial;) {
                at = (at + 7) / 8 * 8;
                if (at + 4 >= fieldsEnd)
                    break;
                const char code = buffer_.at(at);
                const char kind = buffer_.at(at + 2);
                // The value follows its one-type signature, 4-aligned already for every type but 'g'.
                at += 4;
                if (kind == 'g') {
                    at += uchar(buffer_.at(at)) + 2;
                    continue;
                }
                if (at + 4 > fieldsEnd)
                    break;
                if (code == 5 && kind == 'u')
                    replySerial = number(at);
                at += kind == 'u' ? 4 : 4 + qsizetype(number(at)) + 1;
            }
            const QByteArray body = buffer_.mid(bodyStart, size - bodyStart);
            buffer_.remove(0, size);
            if (replySerial == serial && (type == 2 || type == 3))
                return type == 2 ? std::optional(body) : std::nullopt;
        }
        return std::nullopt;
    }

    int fd_ = -1;
    Clock::time_point deadline_;
    Bus state_ = Bus::Absent;
    bool ready_ = false;
    quint32 serial_ = 0;
    QByteArray buffer_;
};

// A boolean property of the accessibility service's status, as Qt reads it.
std::optional<bool> statusProperty(BusConnection& session, const char* name)
{
    const auto body = session.call(
        "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Get", {"org.a11y.Status", name});
    // A variant: its signature "b", then the value, 4-aligned.
    if (!body || body->size() < 8 || body->at(1) != 'b')
        return std::nullopt;
    return qFromUnaligned<quint32>(body->constData() + 4) != 0;
}

// Whether the accessibility bus that Qt would reach through this session bus is silent.
bool accessibilityBusSilent(BusConnection& session, Clock::time_point deadline)
{
    const auto screenReader = statusProperty(session, "ScreenReaderEnabled");
    const auto enabled = statusProperty(session, "IsEnabled");
    if (session.state() == Bus::Silent)
        return true;
    if (!screenReader.value_or(false) && !enabled.value_or(false)
        && !qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
        return false;
    const auto body = session.call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress");
    if (session.state() == Bus::Silent)
        return true;
    if (!body || body->size() < 4)
        return false;
    const QByteArray address = body->mid(4, qFromUnaligned<quint32>(body->constData()));
    return BusConnection(address, deadline).state() == Bus::Silent;
}

void leaveOut(const char* variable, const char* chinese, const char* english)
{
    qputenv(variable, noBus);
    const QString line =
        QStringLiteral("tavrino: %1无应答，不用无障碍功能 / %2 does not answer; running without accessibility\n")
            .arg(QString::fromUtf8(chinese), QString::fromUtf8(english));
    std::fputs(line.toLocal8Bit().constData(), stderr);
}

} // namespace

void leaveOutSilentBuses()
{
    const auto deadline = Clock::now() + answerTime;
    QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // libdbus's own choice when the variable is unset; without that socket it autolaunches, which Qt may keep.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (address.isEmpty() && !runtime.isEmpty() && ::access((runtime + "/bus").constData(), F_OK) == 0)
        address = "unix:path=" + runtime + "/bus";
    BusConnection session(address, deadline);
    if (session.state() == Bus::Silent) {
        leaveOut("DBUS_SESSION_BUS_ADDRESS", "会话总线", "the session bus");
        return;
    }
    // A bus named by hand is the only one Qt goes to for accessibility.
    const QByteArray accessibility = qgetenv("AT_SPI_BUS_ADDRESS");
    const bool silent = accessibility.isEmpty() ? accessibilityBusSilent(session, deadline)
                                                : BusConnection(accessibility, deadline).state() == Bus::Silent;
    if (silent)
        leaveOut("AT_SPI_BUS_ADDRESS", "无障碍总线", "the accessibility bus");
}

} // namespace tavrino
