#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs pcscd in the foreground on a private socket, for tests.

Usage: private_pcscd.py SOCKET_PATH READER_CONFIG_DIR

pcscd itself only listens on its built-in path, so the socket is handed over the way systemd's
socket activation does it: bound here, passed as fd 3, then this process becomes pcscd.
"""
import ctypes
import os
import socket
import sys

CLONE_NEWNS = 0x00020000
MS_REC = 0x4000
MS_PRIVATE = 1 << 18
SYSTEM_RUN_DIR = "/run/pcscd"


def keep_off_system_files():
    # As root pcscd writes, and at exit deletes, /run/pcscd/pcscd.pid: give it a folder of
    # its own in a mount namespace so that a system pcscd keeps its file.
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.unshare(CLONE_NEWNS) != 0 or libc.mount(b"none", b"/", None, MS_REC | MS_PRIVATE, None) != 0:
        if os.path.exists(os.path.join(SYSTEM_RUN_DIR, "pcscd.pid")):
            sys.exit("private_pcscd: a system pcscd runs and no mount namespace is allowed here")
        return
    os.makedirs(SYSTEM_RUN_DIR, exist_ok=True)
    if libc.mount(b"tmpfs", SYSTEM_RUN_DIR.encode(), b"tmpfs", 0, None) != 0:
        sys.exit("private_pcscd: cannot mount a tmpfs on " + SYSTEM_RUN_DIR)


def main():
    socket_path, config_dir = sys.argv[1:3]
    if os.geteuid() == 0:
        keep_off_system_files()
    # Bound and listening under another name first: once the path exists, clients get through.
    staging_path = socket_path + ".new"
    if os.path.exists(staging_path):
        os.unlink(staging_path)
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(staging_path)
    os.chmod(staging_path, 0o666)
    listener.listen()
    os.replace(staging_path, socket_path)
    os.dup2(listener.fileno(), 3)
    # dup2 onto itself keeps close-on-exec.
    os.set_inheritable(3, True)
    os.environ["LISTEN_FDS"] = "1"
    os.environ["LISTEN_PID"] = str(os.getpid())
    os.execv("/usr/sbin/pcscd", ["pcscd", "--foreground", "--config", config_dir])


if __name__ == "__main__":
    main()
