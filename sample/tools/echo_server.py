#!/usr/bin/env python3
"""A game server for trying the sample: it writes back every byte it receives, so each package frame the game sends
comes back to it whole. Usage: echo_server.py [PORT] (default 5300), listening on 127.0.0.1 only."""
import asyncio
import sys


async def echo(reader, writer):
    peer = writer.get_extra_info("peername")
    print(f"connected: {peer}", flush=True)
    while data := await reader.read(65536):
        writer.write(data)
        await writer.drain()
    print(f"closed: {peer}", flush=True)
    writer.close()


async def main(port):
    server = await asyncio.start_server(echo, "127.0.0.1", port)
    print(f"echoing on 127.0.0.1:{port}", flush=True)
    async with server:
        await server.serve_forever()


if __name__ == "__main__":
    try:
        asyncio.run(main(int(sys.argv[1]) if len(sys.argv) > 1 else 5300))
    except KeyboardInterrupt:
        pass
