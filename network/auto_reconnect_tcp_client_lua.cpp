// Lua registration of the game-server client.
#include "network/auto_reconnect_tcp_client.h"

#include "lua_interop/interop.h"

namespace Corvane {

// Exposes the reconnecting client to Lua as a class with a factory, a status enum, three methods
// and two properties. Lua passes in a callback table and gets back a client; from then on calls go
// straight to the C++ methods, and events return through the functions in that table. The
// description strings are part of the registration, so a change in retry count, time-out or status
// behaviour has to be repeated in them.
void RegisterAutoReconnectTcpClient(interop::State& lua)
{
    using Network::SocketClient::AutoReconnectTcpClient;
    using Status = AutoReconnectTcpClient::Status;

    // Create serves as the factory because the constructor is private and the network service must
    // learn of each client to update it. TcpStatus is bound to the same setter the client uses
    // internally, so an assignment from Lua runs the whole status machine: DISCONNECTED during an
    // attempt aborts it and leads to the next retry. updateCallback has a getter only. By the
    // weights in the Send text, length bytes 0, 0, 2, 44 stand for 2*128 + 44 = 300 payload bytes.
    interop::Class<AutoReconnectTcpClient>(lua, "Corvane.Network.SocketClient.AutoReconnectTcpClient",
                                           "the game-server connection: framed bytes both ways, reconnecting")
        .Factory(&AutoReconnectTcpClient::Create,
                 "client = Corvane.Network.SocketClient.AutoReconnectTcpClient(callbacks): a client that calls "
                 "callbacks.OnStatusChanged(callbacks, status), callbacks.OnRecvPackage(callbacks, payload) with the "
                 "payload of each frame as a string (header removed) and callbacks.OnUpdate(callbacks) every frame "
                 "once it has left NONE; a function the table lacks is not called, an error in one is logged with "
                 "its traceback and the client goes on")
        .Enum("Status",
              {{"NONE", Status::NONE},
               {"CONNECTED", Status::CONNECTED},
               {"DISCONNECTED", Status::DISCONNECTED},
               {"RECONNECT", Status::RECONNECT}},
              "Corvane.Network.SocketClient.AutoReconnectTcpClient.Status.CONNECTED: NONE (never connected), "
              "CONNECTED, DISCONNECTED (no connection, no attempt), RECONNECT (an attempt runs)")
        .Method("Connect", &AutoReconnectTcpClient::Connect,
                "client:Connect(host, port): connects over IPv4 to host (an address or a name), reporting RECONNECT, "
                "then CONNECTED or, after the first attempt and 5 retries of 2 s of game time each have failed, "
                "DISCONNECTED; a connection or attempt already there is given up first")
        .Method("Send", &AutoReconnectTcpClient::Send,
                "client:Send(bytes): writes the string's bytes unchanged (the caller frames them: a 4-byte length "
                "b0*2^23 + b1*2^15 + b2*2^7 + b3, then the payload) after earlier sends; a failure, also while not "
                "connected, logs \"Socket write exception : ...\" and gives DISCONNECTED")
        .Method("Destroy", &AutoReconnectTcpClient::Destroy,
                "client:Destroy(): closes the connection and stops the per-frame updates; an attempt or read still "
                "pending ends as a failure, so DISCONNECTED is reported once more")
        .Property("TcpStatus", &AutoReconnectTcpClient::GetTcpStatus, &AutoReconnectTcpClient::SetTcpStatus,
                  "client.TcpStatus: the Status; setting another value reports it (DISCONNECTED closes the "
                  "connection, and during RECONNECT counts as a failed attempt; CONNECTED starts reading); the same "
                  "value does nothing")
        .Property("updateCallback", &AutoReconnectTcpClient::UpdateCallback,
                  "client.updateCallback: the table's OnUpdate function, or nil");
}

} // namespace Corvane
