#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints the globals a Wayland compositor announces, once its round trip comes back: the proof that it
answers. Speaks the wire protocol itself, so it needs no client library."""
import os
import socket
import struct


def message(sender, opcode, payload):
    return struct.pack("<II", sender, ((8 + len(payload)) << 16) | opcode) + payload


def main():
    path = os.path.join(os.environ["XDG_RUNTIME_DIR"], os.environ["WAYLAND_DISPLAY"])
    connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    connection.settimeout(2)
    connection.connect(path)
    # wl_display.get_registry into object 2, then wl_display.sync into object 3.
    connection.sendall(message(1, 1, struct.pack("<I", 2)) + message(1, 0, struct.pack("<I", 3)))
    received, names = b"", []
    while True:
        while len(received) < 8 or len(received) < struct.unpack_from("<I", received, 4)[0] >> 16:
            chunk = connection.recv(4096)
            if not chunk:
                raise SystemExit("the compositor hung up")
            received += chunk
        sender, word = struct.unpack_from("<II", received)
        size, opcode = word >> 16, word & 0xFFFF
        body, received = received[8:size], received[size:]
        if sender == 2 and opcode == 0:  # wl_registry.global: name, interface, version
            length = struct.unpack_from("<I", body, 4)[0]
            names.append(body[8:8 + length - 1].decode())
        elif sender == 3:  # wl_callback.done
            print(" ".join(names))
            return


if __name__ == "__main__":
    main()
