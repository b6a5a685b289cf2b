// SPDX-License-Identifier: GPL-3.0-or-later
// A KWin script: asks KWin to maximise the trainer's window as its maximise shortcut does, then as a
// script may, and to make it full-screen.
for (const window of workspace.clientList()) {
    if (!window.caption.startsWith("Tavrino"))
        continue;
    workspace.activeClient = window;
    workspace.slotWindowMaximize();
    window.setMaximize(true, true);
    window.fullScreen = true;
    print("tavrino-test: asked to maximise and to go full-screen; maximizable " + window.maximizable);
}
