// SPDX-License-Identifier: GPL-3.0-or-later
// Asks an X window to close as a window manager's close button does. Without a window manager it sends
// the window the WM_DELETE_WINDOW message itself; with --through-wm it asks the running window manager
// to close it (_NET_CLOSE_WINDOW, as a taskbar does), which then sends that message.
// Usage: wm_close [--through-wm] WINDOW-ID
#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>

int main(int argc, char* argv[])
{
    const bool throughManager = argc == 3 && std::strcmp(argv[1], "--through-wm") == 0;
    if (argc != (throughManager ? 3 : 2))
        return 2;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    const Window window = std::strtoul(argv[argc - 1], nullptr, 0);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.format = 32;
    Status sent = 0;
    if (throughManager) {
        event.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
        event.xclient.data.l[0] = CurrentTime;
        event.xclient.data.l[1] = 2; // the source: a pager or taskbar, which the manager obeys at once
        sent = XSendEvent(
            display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    } else {
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        sent = XSendEvent(display, window, False, NoEventMask, &event);
    }
    XSync(display, False);
    XCloseDisplay(display);
    return sent ? 0 : 1;
}
