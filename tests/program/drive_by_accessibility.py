#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Drives the running trainer through its accessibility interface (AT-SPI over D-Bus), as a screen
reader would: no key or pointer is injected, so it works wherever the window system gives no way to.

Checks that the window is 658 x 512 below its title bar, if it draws one of its own, and has the focus in
数字位数, then runs one exercise of 50 numbers at 0.1 s through to its verdict and checks the verdict against
what the two grids show.
With --own-title-bar the window must draw its own title bar (标题栏) across its top; with
--compositor-title-bar it must draw none, as the compositor draws it.
With --message-box it first puts a letter into 间隔秒数, checks that the message box
"请输入数字" shows (with a title bar of its own or without, as the window) and closes it with its 确定 button.
With --meanwhile COMMAND it runs the shell command once the focus has been checked (the harness asks the
compositor to maximise the window there), then checks the window again: still there, at the same size.
With --type-pinyin it first types "nihao" and a space into the status line through the running input
method, on the keyboard of the X server the compositor reads (xdotool), and checks that 你好 arrives.
With --edits it also writes into the boxes in every phase, as an on-screen keyboard may: locked boxes refuse
and say so, open ones take the edit as a paste, and 间隔秒数 checks what it is given as the focus leaving it
does.
Exits 0 when every check holds, 1 with a message on the first that does not.
"""
import argparse
import os
import subprocess
import sys
import time

import dbus

ATSPI = "org.a11y.atspi."
ROLE_COMBO_BOX, ROLE_PUSH_BUTTON = 11, 43
STATE_EDITABLE, STATE_ENABLED, STATE_FOCUSED, STATE_SHOWING, STATE_READ_ONLY = 7, 8, 12, 25, 43
CAPTION = "Tavrino      Quellim      "
TITLE_BAR = "标题栏"


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def wait_for(what, condition, seconds):
    """The condition's first true value, asked again until the bound runs out."""
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            fail(f"{what} within {seconds} s")
        time.sleep(0.1)


class Node:
    """One accessible object of the trainer."""

    def __init__(self, bus, name, path):
        self.bus, self.name, self.path = bus, str(name), str(path)
        self.obj = bus.get_object(self.name, self.path, introspect=False)

    def call(self, interface, method, *args):
        return getattr(self.obj, method)(*args, dbus_interface=ATSPI + interface)

    def prop(self, interface, name):
        return self.obj.Get(ATSPI + interface, name, dbus_interface="org.freedesktop.DBus.Properties")

    def children(self):
        return [Node(self.bus, n, p) for n, p in self.call("Accessible", "GetChildren")]

    def label(self):
        return str(self.prop("Accessible", "Name"))

    def role(self):
        return int(self.call("Accessible", "GetRole"))

    def has(self, state):
        return bool(int(self.call("Accessible", "GetState")[state // 32]) & (1 << (state % 32)))

    def interfaces(self):
        return {str(i) for i in self.call("Accessible", "GetInterfaces")}

    def text(self):
        return str(self.call("Text", "GetText", 0, -1))

    def description(self):
        return str(self.prop("Accessible", "Description"))

    def write(self, text):
        """SetTextContents without waiting for its answer, which a message it raises holds back."""
        self.obj.SetTextContents(text, dbus_interface=ATSPI + "EditableText", ignore_reply=True)

    def press(self):
        names = [str(a[0]) for a in self.call("Action", "GetActions")]
        if "Press" not in names:
            fail(f"{self.label()} offers no Press action, only {names}")
        self.call("Action", "DoAction", names.index("Press"))

    def size(self):
        x, y, width, height = self.call("Component", "GetExtents", dbus.UInt32(1))
        return int(width), int(height)


def walk(node):
    yield node
    for child in node.children():
        yield from walk(child)


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "50", *names], check=True)


def shell_says_yes(command):
    return subprocess.run(["sh", "-c", command], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0


def type_pinyin(status):
    # The compositor's own window on the X server takes the keys and hands them to the focused client.
    compositor = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "weston"],
                                capture_output=True, text=True).stdout.split()
    if not compositor:
        fail("no window of the compositor on the X server")
    subprocess.run(["xdotool", "windowfocus", "--sync", compositor[0]], check=True)
    status.call("Component", "GrabFocus")
    wait_for("the focus in the status line", lambda: status.has(STATE_FOCUSED), 20)
    ready = ("dbus-send --session --print-reply --dest=org.fcitx.Fcitx5 /controller "
             "org.fcitx.Fcitx.Controller1.DebugInfo | grep -q 'program:tavrino .*focus:1'")
    wait_for("the input method serving the window", lambda: shell_says_yes(ready), 30)
    before = status.text()
    keys("End", os.environ.get("INPUT_METHOD_TRIGGER", "ctrl+space"))
    wait_for("pinyin turned on", lambda: shell_says_yes(os.environ.get("INPUT_METHOD_ON", "true")), 20)
    keys("n", "i", "h", "a", "o", "space")
    wait_for("你好 in the status line", lambda: status.text() == before + "你好", 20)
    print("typed 你好 through the input method")


def box_name(grid, i):
    return f"{grid} 第{i // 10 + 1}行第{i % 10 + 1}列"


def check_locked(box, what, clip):
    """Every edit of an assistive tool leaves a locked box as it was, and the box says it is locked.
    Its paste brings the start of clip's text."""
    if not box.has(STATE_READ_ONLY) or box.has(STATE_EDITABLE):
        fail(f"{what} does not say it is read-only and not editable")
    before, description = box.text(), box.description()
    box.call("EditableText", "InsertText", 0, "1234", 4)
    box.call("EditableText", "SetTextContents", "77")
    clip.call("EditableText", "CopyText", 0, 2)
    box.call("EditableText", "PasteText", 0)
    box.call("EditableText", "DeleteText", 0, 1)
    box.call("EditableText", "CutText", 0, 1)
    if box.text() != before or box.description() != description:
        fail(f"{what} took an edit: it holds {box.text()!r}, described {box.description()!r}")


def check_message_box(interval, registry, title_bar):
    # A letter that reaches 间隔秒数 without its focus is checked at once: the message shows.
    interval.write("x")

    def message_box():
        for app in registry.children():
            try:
                for window in app.children():
                    if window.label() == "Tavrino" and window.has(STATE_SHOWING):
                        return window
            except dbus.DBusException:
                pass
        return None

    box = wait_for("the message box", message_box, 20)
    nodes = list(walk(box))
    texts = [node.label() for node in nodes]
    if "请输入数字" not in texts:
        fail(f"the message box reads {texts}")
    own = TITLE_BAR in [child.label() for child in box.children()]
    if title_bar == "own" and not own:
        fail("the message box draws no title bar of its own")
    if title_bar == "compositor" and own:
        fail("the message box draws a title bar of its own where the compositor draws one")
    ok = next((node for node in nodes if node.role() == ROLE_PUSH_BUTTON and node.label() == "确定"), None)
    if ok is None:
        fail(f"the message box has no 确定 button among {texts}")
    ok.press()
    wait_for("the message box to close", lambda: message_box() is None, 20)
    if interval.text() != "1":
        fail(f"间隔秒数 holds {interval.text()!r} after the message")
    print("message box 请输入数字" + (" with its own title bar" if own else "") + ", closed with 确定")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--type-pinyin", action="store_true")
    title_bar = parser.add_mutually_exclusive_group()
    title_bar.add_argument("--own-title-bar", dest="title_bar", action="store_const", const="own")
    title_bar.add_argument("--compositor-title-bar", dest="title_bar", action="store_const", const="compositor")
    parser.add_argument("--meanwhile")
    parser.add_argument("--message-box", action="store_true")
    parser.add_argument("--edits", action="store_true")
    options = parser.parse_args()
    session = dbus.SessionBus()
    address = session.get_object("org.a11y.Bus", "/org/a11y/bus").GetAddress(dbus_interface="org.a11y.Bus")
    bus = dbus.bus.BusConnection(str(address))
    registry = Node(bus, "org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")

    trainer = []

    def trainer_window():
        for app in registry.children():
            try:
                for window in app.children():
                    if window.label().startswith(CAPTION) and window.has(STATE_SHOWING):
                        trainer[:] = [app]
                        return window
            except dbus.DBusException:
                pass  # an application that went away while it was looked at
        return None

    window = wait_for("the trainer's window showing on the accessibility bus", trainer_window, 60)
    bar = next((child for child in window.children() if child.label() == TITLE_BAR), None)
    if options.title_bar == "own" and bar is None:
        fail("the window draws no title bar of its own")
    if options.title_bar == "compositor" and bar is not None:
        fail("the window draws a title bar of its own where the compositor draws one")

    def form_size():
        width, height = window.size()
        if bar is None:
            return width, height
        bar_width, bar_height = bar.size()
        if bar_width != width:
            fail(f"the title bar is {bar_width} wide across a window of {width}")
        return width, height - bar_height

    size = wait_for("the window at its size", lambda: form_size() if form_size() == (658, 512) else None, 20)
    print(f"window {window.label()!r}, {size[0]} x {size[1]}" + (" below its own title bar" if bar else ""))

    nodes = list(walk(window))
    by_label = {}
    for node in nodes:
        by_label.setdefault(node.label(), []).append(node)

    def named(label, role=None, interface=None):
        for node in by_label.get(label, []):
            if (role is None or node.role() == role) and (interface is None or ATSPI + interface in node.interfaces()):
                return node
        fail(f"no control named {label!r}")

    def list_in(caption):
        # A list's name is the item it shows; the frame around it names it.
        for child in named(caption).children():
            if child.role() == ROLE_COMBO_BOX:
                return child
        fail(f"no list in {caption}")

    digits = list_in("数字位数")
    wait_for("the focus in 数字位数", lambda: digits.has(STATE_FOCUSED), 20)
    focused = [n.path for n in nodes if n.has(STATE_FOCUSED)]
    if focused != [digits.path]:
        fail(f"the focus is in {[n.label() for n in nodes if n.has(STATE_FOCUSED)]}, not in 数字位数 alone")
    print("focus in 数字位数")

    if options.meanwhile:
        if subprocess.run(["sh", "-c", options.meanwhile]).returncode != 0:
            fail(f"{options.meanwhile!r} failed")
        try:
            size = form_size()
        except dbus.DBusException as error:
            fail(f"the window went away: {error.get_dbus_message()}")
        if size != (658, 512):
            fail(f"the window is {size[0]} x {size[1]} after {options.meanwhile!r}")
        print(f"still 658 x 512 after {options.meanwhile!r}")

    if options.type_pinyin:
        type_pinyin(named("状态", interface="Text"))

    interval = next((n for n in walk(list_in("间隔秒数")) if ATSPI + "EditableText" in n.interfaces()),
                    None)
    if interval is None:
        fail("间隔秒数 has no editable text")

    edits = options.edits
    status = named("状态", interface="EditableText")

    def dismiss(message):
        """Presses 确定 on the trainer's message box that says message."""
        def box():
            for window in trainer[0].children():
                try:
                    inside = list(walk(window))
                    if any(n.label() == message for n in inside):
                        return next(n for n in inside if n.label() == "确定" and n.role() == ROLE_PUSH_BUTTON)
                except (dbus.DBusException, StopIteration):
                    pass  # a window that went away while it was looked at
            return None
        wait_for(f"the message {message!r}", box, 20).press()

    if edits:
        check_locked(named(box_name("数字显示区", 7), interface="EditableText"), "display box 7 in Ready", status)
        check_locked(named(box_name("数字输入区", 7), interface="EditableText"), "answer box 7 in Ready", status)
        # The open status line takes the same paste.
        ready = status.text()
        status.call("EditableText", "CopyText", 0, 2)
        status.call("EditableText", "PasteText", 0)
        if status.text() != ready[:2] + ready:
            fail(f"状态 holds {status.text()!r} after a paste of {ready[:2]!r} in front of {ready!r}")
        # One place short of a full box is left for a character outside the basic plane: it stays out whole.
        status.call("EditableText", "SetTextContents", "b" * 32766 + "\U0001F600")
        if status.text() != "b" * 32766:
            fail(f"状态 holds {len(status.text())} characters ending in {status.text()[-2:]!r}")
        for text, message in (("abc", "请输入数字"), ("20", "时间限制为0.1-10秒之间！")):
            interval.write(text)
            dismiss(message)
            wait_for(f"间隔秒数 back to 1 after {text!r}", lambda: interval.text() == "1", 20)
        print("Ready: locked boxes refuse, 状态 keeps no half pair, 间隔秒数 checks what it is given")

    show, confirm = named("显示数字", ROLE_PUSH_BUTTON), named("确认输入", ROLE_PUSH_BUTTON)
    if options.message_box:
        check_message_box(interval, registry, options.title_bar)
    # A display long enough for the checks made while it runs.
    seconds = "0.2" if edits else "0.1"
    interval.call("EditableText", "SetTextContents", seconds)
    if interval.text() != seconds:
        fail(f"间隔秒数 holds {interval.text()!r}")

    show.press()
    wait_for("the display to start", lambda: not show.has(STATE_ENABLED), 20)
    first = named(box_name("数字输入区", 0), interface="EditableText")
    second = named(box_name("数字输入区", 1), interface="EditableText")
    if edits:
        cancel = named("取消显示", ROLE_PUSH_BUTTON)
        wait_for("the focus on 取消显示", lambda: cancel.has(STATE_FOCUSED), 20)
        # An edit taken here would fill answer box 0, open box 1 and move the focus into it mid-display.
        check_locked(first, "answer box 0 during the display", status)
        check_locked(named(box_name("数字输入区", 40), interface="EditableText"), "answer box 40 during the display",
                     status)
        if not second.has(STATE_READ_ONLY) or not cancel.has(STATE_FOCUSED):
            fail("an edit during the display opened answer box 1 or moved the focus")
        if confirm.has(STATE_ENABLED):
            fail("the display ended before its checks were made: nothing was checked while it ran")
        print("Showing: the answer boxes refuse, the focus stays on 取消显示")
    wait_for("the answer grid to open", lambda: confirm.has(STATE_ENABLED), 60)
    if not first.has(STATE_FOCUSED):
        fail("the focus is not in the first answer box once the grid opens")
    if edits:
        if not first.has(STATE_EDITABLE) or first.has(STATE_READ_ONLY):
            fail("the open answer box 0 does not say it is editable")
        # As a paste: cut to the digit count, and the focus moves on.
        first.call("EditableText", "SetTextContents", "0012")
        wait_for("the focus in answer box 1", lambda: second.has(STATE_FOCUSED), 20)
        if first.text() != "00":
            fail(f"answer box 0 holds {first.text()!r}, not the first two digits of the edit")
    else:
        first.call("EditableText", "SetTextContents", "00")
    print("display ran through, answer typed")

    confirm.press()
    wait_for("the verdict", lambda: show.has(STATE_ENABLED), 20)
    verdict = named("状态", interface="Text").text()
    shown = [named(f"数字显示区 第{i // 10 + 1}行第{i % 10 + 1}列", interface="Text").text() for i in range(50)]
    typed = [named(f"数字输入区 第{i // 10 + 1}行第{i % 10 + 1}列", interface="Text").text() for i in range(50)]
    right = sum(1 for number, answer in zip(shown, typed) if number == answer)
    if right == 0:
        expected = "怎么一个都没记住啊？请继续努力！"
    elif right < 50:
        expected = f"这次你记对了{right}个，记错了{50 - right}个，请继续努力！"
    else:
        expected = "真不错，全都记对了！！"
    if any(len(number) != 2 for number in shown):
        fail(f"the verdict does not show every number: {shown}")
    if verdict != expected:
        fail(f"the verdict reads {verdict!r}, the grids make it {expected!r}")
    print(f"verdict: {verdict}")
    if edits:
        check_locked(first, "answer box 0 after the verdict", status)
        print("after the verdict: the answer boxes refuse")


if __name__ == "__main__":
    main()
