// Lua registration of the remote command client.
#include "diagnostics/remote_cmd_client.h"

#include "lua_interop/interop.h"

namespace Corvane {

// Binds RemoteCmdClient to the given Lua state as a class with one static function, Restart, which
// calls the C++ function of that name directly. The call passes no instance, so scripts need no
// client object to use it.
void RegisterRemoteCmdClient(interop::State& lua)
{
    interop::Class<RemoteCmdClient>(lua, "RemoteCmdClient", "the development builds' client of a remote command server")
        .Static("Restart", &RemoteCmdClient::Restart,
                "RemoteCmdClient.Restart(): closes the connection to the remote command server, if any (that "
                "connection ends with a warning), and connects anew to DEBUG RemoteCmdHost and RemoteCmdPort; only "
                "in a development build outside the editor, and only when a host is set (an info line says when "
                "none is); connecting happens in later frames, and its failures are logged as warnings, never "
                "raised");
}

} // namespace Corvane
