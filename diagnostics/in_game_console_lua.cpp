// Lua registration of the in-game console.
#include "diagnostics/in_game_console.h"

#include "engine_lua/engine_lifetime.h"

#include "lua_interop/interop.h"

namespace Corvane {

// Makes the console reachable from Lua scripts by binding names to members of InGameConsole, with
// a help text for each. A script takes the registered console from Get and calls the instance
// methods on the result, so it has to allow for nil first. GlobalLuaLog needs no console: its
// getter and setter are static, and the function stored there is the one the console calls for its
// last statistics line.
void RegisterInGameConsole(interop::State& lua)
{
    using DebugUtil::InGameConsole;

    // Scripts depend on the quoted names, so renaming a C++ member leaves them working while
    // changing a string breaks them. The 11 in the ServiceType help is plain text, whereas the
    // property returns the value of IN_GAME_CONSOLE; renumbering that enumerator means editing the
    // text too.
    interop::Class<InGameConsole, engine::Behaviour>(
        lua, "Corvane.DebugUtil.InGameConsole",
        "the testers' overlay outside \"Shipping\" builds: statistics lines, the Lua program's line, the error panel")
        .Static("Get", &InGameConsole::Get,
                "console = Corvane.DebugUtil.InGameConsole.Get(): the registered console; nil (no error logged) when "
                "there is none, as in \"Shipping\" builds")
        .StaticProperty("GlobalLuaLog", &InGameConsole::GetGlobalLuaLog, &InGameConsole::SetGlobalLuaLog,
                        "InGameConsole.GlobalLuaLog: a function without arguments (nil at first; nil clears it), "
                        "called every frame for the last line of the statistics label: a string, nil (an empty line) "
                        "or a number (as tostring writes it); the line alone does not show the statistics object. An "
                        "error in it, or another result, ends that frame's label update and is logged once while it "
                        "fails the same way; it is asked again every frame. Dropped when the Lua host goes")
        .Property("ServiceType", &InGameConsole::ServiceType, "console.ServiceType: its registry slot, 11")
        .Method("Initialize", &InGameConsole::Initialize,
                "console:Initialize(): hooks the error panel to the log (the registry does it when it registers the "
                "console); a second call does nothing")
        .Method("Destroy", &InGameConsole::Destroy,
                "console:Destroy(): unhooks the error panel from the log (the registry does it at quit); errors then "
                "leave the panel alone")
        .Method("UploadLog", &InGameConsole::UploadLog,
                "console:UploadLog(): uploads this run's error log to DEBUG LogUploadUrl in the background, then "
                "closes the error panel; nothing is sent when there is no log or no settings, and the upload's "
                "outcome is logged by the upload")
        .Method("UploadLogLast", &InGameConsole::UploadLogLast,
                "console:UploadLogLast(): the same with the previous run's error log")
        .Method("Close", &InGameConsole::Close, "console:Close(): hides the error panel");
}

} // namespace Corvane
