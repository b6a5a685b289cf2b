// SPDX-License-Identifier: GPL-3.0-or-later
// The display's thread at real-time priority the way desktop audio gets it: SCHED_FIFO where RLIMIT_RTPRIO
// allows, else from RealtimeKit. A watchdog on real-time CPU time drops it back should it ever spin.
#include "display_priority_linux.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>

#include <sched.h>
#include <signal.h>
#include <time.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tavrino {

namespace {

constexpr int RealtimePriority = 5;
// RealtimeKit grants only to processes whose real-time CPU time without a sleep is limited (its own default: 200 ms).
constexpr rlim_t SoftRealtimeTimeUs = 100'000;
constexpr rlim_t HardRealtimeTimeUs = 200'000;

std::atomic<pid_t> raisedThread{0};

void dropToNormal(pid_t thread)
{
    // An unprivileged thread may not clear the reset-on-fork flag, so the way back keeps it.
    sched_param normal{};
    sched_setscheduler(thread, SCHED_OTHER | SCHED_RESET_ON_FORK, &normal);
}

// The soft limit's signal: the display thread went on at real-time priority without a sleep; back to normal
// rather than let the hard limit kill the trainer.
void onRealtimeTimeExceeded(int)
{
    const pid_t thread = raisedThread.load();
    if (thread != 0)
        dropToNormal(thread);
}

void limitRealtimeTime()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_RTTIME, &limit) != 0)
        return;
    limit.rlim_max = std::min(limit.rlim_max, HardRealtimeTimeUs);
    limit.rlim_cur = std::min(limit.rlim_max, SoftRealtimeTimeUs);
    setrlimit(RLIMIT_RTTIME, &limit);
    static std::once_flag installed;
    std::call_once(installed, [] {
        struct sigaction current {};
        // Someone else's handler stays.
        if (sigaction(SIGXCPU, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
            return;
        struct sigaction watchdog {};
        watchdog.sa_handler = onRealtimeTimeExceeded;
        sigemptyset(&watchdog.sa_mask);
        watchdog.sa_flags = SA_RESTART;
        sigaction(SIGXCPU, &watchdog, nullptr);
    });
}

// The kernel counts real-time CPU time without a sleep across spells at normal priority, and clears the count only
// when the thread wakes at real-time priority: one short sleep now, so a busy spell before cannot count towards
// the kill at the hard limit. A sleep of a microsecond or so ends before the thread is off the processor.
void startRealtimeCountAfresh()
{
    const timespec moment{0, 100000};
    nanosleep(&moment, nullptr);
}

class LinuxDisplayPriority final : public DisplayPriority {
public:
    explicit LinuxDisplayPriority(SchedulingCalls calls) : calls_(std::move(calls)) {}
    ~LinuxDisplayPriority() override
    {
        lower();
        if (worker_.joinable())
            worker_.join();
    }

    void raise() override
    {
        std::unique_lock lock(mutex_);
        if (raised_)
            return;
        raised_ = true;
        ++generation_;
        thread_ = gettid();
        lock.unlock();
        limitRealtimeTime();
        raisedThread = thread_;
        if (calls_.makeRealtime(thread_)) {
            startRealtimeCountAfresh();
            setGrant(PriorityGrant::Scheduler);
            return;
        }
        lock.lock();
        // One question on the bus at a time: while an earlier one waits, this display goes without.
        if (asking_ || !calls_.askRealtimeKit) {
            grant_ = PriorityGrant::Refused;
            return;
        }
        grant_ = PriorityGrant::Pending;
        asking_ = true;
        if (worker_.joinable())
            worker_.join();
        worker_ = std::thread([this, generation = generation_, thread = thread_] { ask(generation, thread); });
    }

    void lower() override
    {
        std::lock_guard lock(mutex_);
        if (!raised_)
            return;
        raised_ = false;
        ++generation_;
        raisedThread = 0;
        if (grant_ == PriorityGrant::Scheduler || grant_ == PriorityGrant::RealtimeKit)
            calls_.makeNormal(thread_);
    }

    PriorityGrant grant() const override
    {
        std::lock_guard lock(mutex_);
        return grant_;
    }

    bool waitForAnswer(int timeoutMs)
    {
        std::unique_lock lock(mutex_);
        return answered_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !asking_; });
    }

private:
    void setGrant(PriorityGrant grant)
    {
        std::lock_guard lock(mutex_);
        grant_ = grant;
    }

    void ask(int generation, pid_t thread)
    {
        const bool granted = calls_.askRealtimeKit(thread);
        std::lock_guard lock(mutex_);
        asking_ = false;
        if (generation == generation_) {
            grant_ = granted ? PriorityGrant::RealtimeKit : PriorityGrant::Refused;
        } else {
            // The display ended before the answer came: a late grant is undone at once.
            if (granted)
                calls_.makeNormal(thread);
            if (grant_ == PriorityGrant::Pending)
                grant_ = granted ? PriorityGrant::RealtimeKit : PriorityGrant::Refused;
        }
        answered_.notify_all();
    }

    SchedulingCalls calls_;
    mutable std::mutex mutex_;
    std::condition_variable answered_;
    std::thread worker_;
    bool raised_ = false;
    bool asking_ = false;
    int generation_ = 0;
    pid_t thread_ = 0;
    PriorityGrant grant_ = PriorityGrant::NotAsked;
};

bool askRealtimeKitOnTheBus(pid_t thread)
{
    // Qt's bus connections need the application object.
    if (!QCoreApplication::instance())
        return false;
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.RealtimeKit1"),
        QStringLiteral("/org/freedesktop/RealtimeKit1"), QStringLiteral("org.freedesktop.RealtimeKit1"),
        QStringLiteral("MakeThreadRealtime"));
    call << quint64(thread) << quint32(RealtimePriority);
    return bus.call(call, QDBus::Block, 1000).type() == QDBusMessage::ReplyMessage;
}

} // namespace

SchedulingCalls systemSchedulingCalls()
{
    return {
        [](pid_t thread) {
            sched_param realtime{};
            realtime.sched_priority = RealtimePriority;
            // Children never inherit it.
            return sched_setscheduler(thread, SCHED_FIFO | SCHED_RESET_ON_FORK, &realtime) == 0;
        },
        askRealtimeKitOnTheBus,
        dropToNormal,
    };
}

std::unique_ptr<DisplayPriority> makeLinuxDisplayPriority(SchedulingCalls calls)
{
    return std::make_unique<LinuxDisplayPriority>(std::move(calls));
}

bool waitForRealtimeKitAnswer(DisplayPriority& priority, int timeoutMs)
{
    auto* own = dynamic_cast<LinuxDisplayPriority*>(&priority);
    return !own || own->waitForAnswer(timeoutMs);
}

DisplayPriority& systemDisplayPriority()
{
    static LinuxDisplayPriority priority(systemSchedulingCalls());
    return priority;
}

} // namespace tavrino
