#!/usr/bin/env python3
"""A remote command server for trying the sample in a development build: it prints the device's hello, sends each
command to the game and prints the game's reply. Usage: remote_cmd_server.py [--port PORT] [COMMAND...] (port 5301 by
default, listening on 127.0.0.1 only). A COMMAND that is JSON is sent as the request's body as it is ('{"cmd": "echo",
"text": "hi"}'), any other as a string ("help"); without COMMANDs they are read from standard input, one a line. Set
RemoteCmdHost=127.0.0.1 in [DEBUG] of the persistent copy of SystemSetting.ini."""
import argparse
import asyncio
import json
import struct
import sys


async def read_text(reader):
    length = struct.unpack("<h", await reader.readexactly(2))[0]
    return (await reader.readexactly(length)).decode("utf-8", "replace")


def request(command):
    try:
        body = json.loads(command)
    except json.JSONDecodeError:
        body = command
    data = json.dumps({"body": body}).encode("utf-8")
    return struct.pack("<h", len(data)) + data


async def commands(given):
    if given:
        for command in given:
            yield command
        return
    loop = asyncio.get_running_loop()
    while line := await loop.run_in_executor(None, sys.stdin.readline):
        if line.strip():
            yield line.strip()


async def serve(reader, writer, given):
    try:
        if await reader.readexactly(1) != b"\x01":
            print("not a hello", flush=True)
            return
        print(f"hello from {await read_text(reader)}", flush=True)
        async for command in commands(given):
            writer.write(request(command))
            await writer.drain()
            if await reader.readexactly(1) != b"\x02":
                print("not a reply", flush=True)
                return
            print(f"{command} -> {await read_text(reader)}", flush=True)
    except asyncio.IncompleteReadError:
        print("the game closed the connection", flush=True)
    finally:
        writer.close()


async def main(port, given):
    server = await asyncio.start_server(lambda r, w: serve(r, w, given), "127.0.0.1", port)
    print(f"waiting for the game on 127.0.0.1:{port}", flush=True)
    async with server:
        await server.serve_forever()


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=5301)
    parser.add_argument("command", nargs="*")
    arguments = parser.parse_args()
    try:
        asyncio.run(main(arguments.port, arguments.command))
    except KeyboardInterrupt:
        pass
