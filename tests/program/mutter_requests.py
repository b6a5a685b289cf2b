#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Asks mutter, as a user would, to maximise the trainer's window and to make it full-screen: real
pointer and keyboard input through mutter's remote-desktop interface (org.gnome.Mutter.RemoteDesktop) on
the session bus. Double-clicks and right-clicks the window's title bar, clicks where a maximise button
would stand, presses Super+Up and Alt+F10 (maximise) and Super+F (full-screen, bound so by the harness),
then Up and Down, which reach the window and leave 数字位数 as it was. The keyboard and the pointer that
mutter made for it stay until the test's process, whose id is the second argument, has ended: without
them the window would lose the keyboard's focus.
mutter tells a client nothing of where it placed its window: the pointer goes to the middle of the
screen first, and mutter's protocol log (WAYLAND_DEBUG=server), the file named on the command line,
tells where in the window it landed.
Exits 0 once the window has had the last key, 1 with a message otherwise."""
import os
import re
import sys
import time

import dbus

SERVICE = "org.gnome.Mutter.RemoteDesktop"
SESSION = SERVICE + ".Session"
BUTTON_LEFT, BUTTON_RIGHT = 0x110, 0x111
SHIFT, SUPER, ALT, UP, DOWN, F10, F = 0xFFE1, 0xFFEB, 0xFFE9, 0xFF52, 0xFF54, 0xFFC7, 0x66
SCREEN = (1024, 768)
POINTER = re.compile(r"wl_pointer@\d+\.(?:enter\(\d+, wl_surface@\d+|motion\(\d+), ([-\d.]+), ([-\d.]+)\)")
KEYBOARD = re.compile(r"wl_keyboard@\d+\.enter\(")
KEY = re.compile(r"wl_keyboard@\d+\.key\(\d+, \d+, (\d+), (\d)\)")


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def wait_for(what, condition, seconds=20):
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            fail(f"{what} within {seconds} s")
        time.sleep(0.05)


def main():
    log, test = sys.argv[1], int(sys.argv[2])
    bus = dbus.SessionBus()
    manager = bus.get_object(SERVICE, "/org/gnome/Mutter/RemoteDesktop")
    session = bus.get_object(SERVICE, manager.CreateSession(dbus_interface=SERVICE))
    session.Start(dbus_interface=SESSION)

    def call(method, *args):
        getattr(session, method)(*args, dbus_interface=SESSION)

    def log_matches(pattern, start):
        with open(log, errors="replace") as file:
            file.seek(start)
            return pattern.findall(file.read())

    def log_end():
        with open(log, "rb") as file:
            return file.seek(0, 2)

    # Into the top left corner, where the pointer stops, then to the middle of the screen.
    start = log_end()
    call("NotifyPointerMotionRelative", -2.0 * SCREEN[0], -2.0 * SCREEN[1])
    call("NotifyPointerMotionRelative", SCREEN[0] / 2.0, SCREEN[1] / 2.0)
    at = [float(v) for v in wait_for("the pointer over the window", lambda: log_matches(POINTER, start))[-1]]
    print(f"window at {SCREEN[0] / 2.0 - at[0]:.0f}, {SCREEN[1] / 2.0 - at[1]:.0f}")

    def move(to_x, to_y):
        """To a point of the window, as the window itself reports the pointer: a relative motion may come out
        longer or shorter than asked, as pointer acceleration and a busy compositor see it."""
        for _ in range(5):
            if abs(to_x - at[0]) < 1 and abs(to_y - at[1]) < 1:
                return
            mark = log_end()
            call("NotifyPointerMotionRelative", to_x - at[0], to_y - at[1])
            at[:] = [float(v) for v in wait_for("the pointer's motion", lambda: log_matches(POINTER, mark))[-1]]
        fail(f"the pointer at {at[0]:.0f}, {at[1]:.0f} in the window, not {to_x}, {to_y}")

    def click(button, times=1):
        for _ in range(times):
            call("NotifyPointerButton", button, True)
            call("NotifyPointerButton", button, False)

    def keys(*syms):
        for sym in syms:
            call("NotifyKeyboardKeysym", dbus.UInt32(sym), True)
        for sym in reversed(syms):
            call("NotifyKeyboardKeysym", dbus.UInt32(sym), False)

    move(330, 15)
    click(BUTTON_LEFT, 2)
    click(BUTTON_RIGHT)
    move(625, 15)
    click(BUTTON_LEFT)
    # Back into the window's body, so that the keys go to 数字位数 rather than to a move of the window.
    move(330, 200)
    # mutter makes its keyboard with the first key, and the window takes it up after a round trip.
    def keyboard_focused():
        # A key again now and then, should mutter have made its keyboard before the window took the focus.
        if not log_matches(KEYBOARD, 0):
            keys(SHIFT)
            time.sleep(0.5)
        return log_matches(KEYBOARD, 0)

    wait_for("the keyboard's focus in the window", keyboard_focused)
    keys(SUPER, UP)
    keys(ALT, F10)
    keys(SUPER, F)
    keys(UP)
    keys(DOWN)
    # Linux key codes of Up and Down; each shortcut before them reached mutter first.
    wait_for("Up and Down in the window", lambda: ("108", "0") in log_matches(KEY, 0))
    print("double-clicked the title bar, pressed Super+Up, Alt+F10 and Super+F")
    sys.stdout.flush()
    if os.fork() == 0:
        quiet = os.open(os.devnull, os.O_WRONLY)
        os.dup2(quiet, 1)
        os.dup2(quiet, 2)
        while os.path.exists(f"/proc/{test}"):
            time.sleep(1) # A keyboard and a pointer for as long as the test runs.
        os._exit(0)


if __name__ == "__main__":
    main()
