// The remote command client of development builds: it connects to the remote command server named in the settings,
// introduces the device and answers each request with what the Lua program's Global_DebugFunction makes of it.
#pragma once

// Main thread only: every continuation runs in the frame's pump (engine::SocketIo), so the Lua program is called
// where every other Lua call happens. One connection at a time; requests are handled one by one, in order.
class RemoteCmdClient {
public:
    RemoteCmdClient() = delete;

    static constexpr int DEFAULT_PORT = 5301;

    // The start routine, run by the load-stage hook after the first scene has loaded and by Restart. Does nothing
    // outside a development build, in the editor, or while a connection is open. Connects to DEBUG RemoteCmdHost (an
    // IPv4 address; unset or empty: no connection, said in one info line) at DEBUG RemoteCmdPort (default 5301),
    // logs the warning "Connect Remote CMD Server.", sends the hello, then serves requests. Every failure ends the
    // client with one warning "Remote CMD client stopped : " and the failure's text; a close by the server ends it
    // without one; the socket is closed whenever the client ends. It is not started again but by Restart.
    static void Start();
    // Closes the connection, if any (its pending read fails with its warning), then runs the start routine.
    static void Restart();
};
