#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A contactless card on a vpcd virtual reader, for tests.

Usage: vpcd_card.py PORT [UID_HEX]

Connecting to vpcd's port puts the card on the reader; exiting takes it off. The card answers
the get-UID command with UID_HEX (without one it refuses the command) and any other command
with "instruction not supported".
"""
import socket
import struct
import sys
import time

ATR = bytes.fromhex("3B8F8001804F0CA000000306030001000000006A")  # MIFARE Classic 1K
GET_UID = bytes.fromhex("FFCA0000")
SEND_ATR = 4  # the one control byte from vpcd that wants an answer


def connect(port):
    # vpcd listens only once pcscd has loaded the driver.
    deadline = time.monotonic() + 10
    while True:
        try:
            return socket.create_connection(("127.0.0.1", port))
        except ConnectionRefusedError:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.05)


def receive(conn, size):
    data = b""
    while len(data) < size:
        chunk = conn.recv(size - len(data))
        if not chunk:
            return None
        data += chunk
    return data


def answer(apdu, uid):
    if apdu.startswith(GET_UID):
        return uid + b"\x90\x00" if uid else b"\x6A\x81"
    return b"\x6D\x00"


def main():
    port = int(sys.argv[1])
    uid = bytes.fromhex(sys.argv[2]) if len(sys.argv) > 2 else b""
    conn = connect(port)
    while (header := receive(conn, 2)) is not None:
        payload = receive(conn, struct.unpack(">H", header)[0])
        if payload is None:
            break
        # Without it every answer waits for the delayed ACK (about 45 ms).
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_QUICKACK, 1)
        if len(payload) > 1:
            reply = answer(payload, uid)
        elif payload[0] == SEND_ATR:
            reply = ATR
        else:
            continue
        conn.sendall(struct.pack(">H", len(reply)) + reply)


if __name__ == "__main__":
    main()
