#!/usr/bin/env python3
"""Asks a running game's log server for a file and prints it: log_client.py [COMMAND] [PORT] [HOST] (default
"error.log", 36677, 127.0.0.1). Commands: "error.log", "last-error.log", "git-stat"."""
import socket
import struct
import sys


def request(command, port, host):
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.settimeout(2.0)
        s.sendto(command.encode(), (host, port))
        count = struct.unpack("<i", s.recv(4))[0]
        content = b""
        while True:
            content += s.recv(65536)
            if len(content) >= count:
                return content


if __name__ == "__main__":
    args = sys.argv[1:]
    try:
        text = request(args[0] if args else "error.log", int(args[1]) if len(args) > 1 else 36677,
                       args[2] if len(args) > 2 else "127.0.0.1")
    except socket.timeout:
        sys.exit("no answer: is the game running, on that port, and does it answer this address?")
    sys.stdout.write(text.decode("utf-8", "replace"))
