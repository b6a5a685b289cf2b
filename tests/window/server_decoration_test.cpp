// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the compositor draws the title bars, asked of compositors of the test's own: one that offers
// server-side decorations, one that offers other globals only, none at all, and one that never answers.
#include "server_decoration.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <wayland-server.h>

#include <memory>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace tavrino;

namespace {

constexpr char socketName[] = "tavrino-decoration-test";

// Globals by name only: the program never binds them.
constexpr wl_interface decorationManager{"zxdg_decoration_manager_v1", 1, 0, nullptr, 0, nullptr};
constexpr wl_interface seat{"wl_seat", 7, 0, nullptr, 0, nullptr};
constexpr wl_interface compositorGlobal{"wl_compositor", 5, 0, nullptr, 0, nullptr};

// A compositor on a thread of its own that announces a compositor and a seat, and after them, if asked,
// server-side decorations.
class FakeCompositor {
public:
    explicit FakeCompositor(bool decorations) : display_(wl_display_create())
    {
        for (const wl_interface* global : {&compositorGlobal, &seat, &decorationManager}) {
            if (global != &decorationManager || decorations)
                wl_global_create(display_, global, global->version, nullptr, nullptr);
        }
        listening_ = wl_display_add_socket(display_, socketName) == 0;
        if (listening_)
            thread_ = std::thread([this] { wl_display_run(display_); });
    }
    ~FakeCompositor()
    {
        if (listening_) {
            wl_display_terminate(display_);
            thread_.join();
        }
        wl_display_destroy(display_);
    }
    FakeCompositor(const FakeCompositor&) = delete;
    FakeCompositor& operator=(const FakeCompositor&) = delete;

    bool listening() const { return listening_; }

private:
    wl_display* display_;
    bool listening_ = false;
    std::thread thread_;
};

// A socket that takes connections into its backlog and never reads them, as a compositor that hangs.
class SilentSocket {
public:
    explicit SilentSocket(const QByteArray& path) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
        listening_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
            && ::listen(fd_, 4) == 0;
    }
    ~SilentSocket()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    SilentSocket(const SilentSocket&) = delete;
    SilentSocket& operator=(const SilentSocket&) = delete;

    bool listening() const { return listening_; }

private:
    int fd_;
    bool listening_ = false;
};

enum class Compositor { Decorating, Plain, Absent, Silent };

} // namespace

class ServerDecorationTest : public QObject {
    Q_OBJECT

private slots:
    void asksTheCompositor_data()
    {
        QTest::addColumn<Compositor>("compositor");
        QTest::addColumn<bool>("draws");
        QTest::newRow("offers server-side decorations") << Compositor::Decorating << true;
        QTest::newRow("offers other globals only") << Compositor::Plain << false;
        QTest::newRow("no compositor on the socket") << Compositor::Absent << false;
        QTest::newRow("a compositor that never answers") << Compositor::Silent << false;
    }
    void asksTheCompositor()
    {
        QFETCH(Compositor, compositor);
        QFETCH(bool, draws);
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        qputenv("WAYLAND_DISPLAY", socketName);
        std::unique_ptr<FakeCompositor> answering;
        std::unique_ptr<SilentSocket> silent;
        if (compositor == Compositor::Decorating || compositor == Compositor::Plain)
            answering = std::make_unique<FakeCompositor>(compositor == Compositor::Decorating);
        else if (compositor == Compositor::Silent)
            silent = std::make_unique<SilentSocket>(QFile::encodeName(runtime.filePath(QLatin1String(socketName))));
        QVERIFY(!answering || answering->listening());
        QVERIFY(!silent || silent->listening());

        QElapsedTimer timer;
        timer.start();
        QCOMPARE(compositorDrawsTitleBars(), draws);
        // Silence costs the start a bounded wait, never a hang.
        QVERIFY2(timer.elapsed() < 10'000, qPrintable(QString::number(timer.elapsed())));
    }
};

QTEST_APPLESS_MAIN(ServerDecorationTest)
#include "server_decoration_test.moc"
