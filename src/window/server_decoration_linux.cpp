// SPDX-License-Identifier: GPL-3.0-or-later
#include "server_decoration.h"

#include <wayland-client.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

#include <poll.h>

namespace tavrino {

namespace {

using Clock = std::chrono::steady_clock;

// Far more than a compositor that answers takes on a busy machine; it has just answered Qt.
constexpr std::chrono::milliseconds answerTime{1000};

// Filled in by the listeners below while events are dispatched; offered is final only once done is
// set.
struct Answer {
    bool offered = false;
    bool done = false;
};

void global(void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t)
{
    if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0)
        static_cast<Answer*>(data)->offered = true;
}

// Does nothing, but must exist: libwayland aborts on an event whose listener entry is null.
void globalRemove(void*, wl_registry*, std::uint32_t)
{
}

void done(void* data, wl_callback*, std::uint32_t)
{
    static_cast<Answer*>(data)->done = true;
}

constexpr wl_registry_listener registryListener{global, globalRemove};
constexpr wl_callback_listener callbackListener{done};

// Reads the compositor's events until the answer is done, every wait bounded by the deadline (the library's
// own round trip waits without one).
void readUntilDone(wl_display* display, const Answer& answer, Clock::time_point deadline)
{
    while (!answer.done) {
        // Fails while events are still queued, so they are dispatched first. Once it succeeds, it
        // must be matched by a read or a cancel.
        if (wl_display_prepare_read(display) != 0) {
            wl_display_dispatch_pending(display);
            continue;
        }
        // Worked out anew on each pass, so all waits share one deadline: if events arrive after
        // 300 ms, the next wait gets at most 700.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd item{wl_display_get_fd(display), POLLIN, 0};
        int ready = 0;
        if (wl_display_flush(display) >= 0 || errno == EAGAIN) {
            do
                ready = left > 0 ? ::poll(&item, 1, int(left)) : 0;
            while (ready < 0 && errno == EINTR);
        }
        if (ready <= 0) {
            wl_display_cancel_read(display);
            return;
        }
        // Reading only queues the events; dispatching runs the listeners, which may set done.
        if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0)
            return;
    }
}

} // namespace

bool compositorDrawsTitleBars()
{
    const auto deadline = Clock::now() + answerTime;
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return false;
    Answer answer;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &answer);
    // Requests are handled in order, so this callback fires after the registry's globals have been
    // announced.
    wl_callback* sync = wl_display_sync(display);
    wl_callback_add_listener(sync, &callbackListener, &answer);
    readUntilDone(display, answer, deadline);
    // Proxies go before the display they belong to.
    wl_callback_destroy(sync);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    // An offer seen before the deadline without the final callback still counts as no.
    return answer.done && answer.offered;
}

} // namespace tavrino
