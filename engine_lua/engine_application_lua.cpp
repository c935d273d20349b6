// Lua registration of the application, asynchronous operations, the screen and the frame clock.
#include "engine_lua/engine_types_lua.h"

#include "lua_interop/interop.h"

#include "engine/application.h"
#include "engine/async_operation.h"
#include "engine/screen.h"
#include "engine/time.h"

namespace Corvane {

// Application, Screen and Time are tables of free functions, called with a dot and no receiver;
// only AsyncOperation is a class with instances.
void RegisterEngineApplication(interop::State& lua)
{
    using engine::Application;
    using engine::Screen;

    // The path and the version go through lambdas, whose deduced return type is never a reference,
    // so they return by value whatever the getters return. Quit does not stop the calling script:
    // code after it still runs, as the game ends only with the frame.
    interop::Namespace(lua, "Engine.Application")
        .Function("Quit", &Application::Quit,
                  "Engine.Application.Quit(): ends the game at the end of this frame; every object is torn down and "
                  "the host exits")
        .Function("GetPersistentDataPath", [] { return Application::GetPersistentDataPath(); },
                  "path = Engine.Application.GetPersistentDataPath(): the folder the game writes to (saves, logs, "
                  "hot fixes), as the host set it")
        .Function("GetVersion", [] { return Application::GetVersion(); },
                  "version = Engine.Application.GetVersion(): the game's version text (game.json \"version\")")
        .Function("IsDevelopmentBuild", &Application::IsDevelopmentBuild,
                  "dev = Engine.Application.IsDevelopmentBuild(): true when the host runs as a development build");

    // All three properties have a getter only, so scripts watch an operation but cannot change it.
    // isDone alone does not mean success: a failed operation reads isDone true, isFailed true and
    // progress 1. Progress has no steps between 0 and 1, so it cannot drive a loading bar.
    interop::Class<engine::AsyncOperation>(lua, "Engine.AsyncOperation",
                                           "an engine operation that completes or fails in a later frame")
        .Property("isDone", &engine::AsyncOperation::IsDone, "op.isDone: true once it has completed or failed")
        .Property("isFailed", &engine::AsyncOperation::IsFailed, "op.isFailed: true once it has failed (isDone too)")
        .Property("progress", &engine::AsyncOperation::GetProgress, "op.progress: 0 until done, then 1");

    // Functions rather than constants: each call asks the screen again.
    interop::Namespace(lua, "Engine.Screen")
        .Function("GetWidth", &Screen::GetWidth, "width = Engine.Screen.GetWidth(): the screen's width in pixels")
        .Function("GetHeight", &Screen::GetHeight, "height = Engine.Screen.GetHeight(): the screen's height in pixels");

    // Both times are scaled game time, so neither measures real time once the scale is not 1.
    interop::Namespace(lua, "Engine.Time")
        .Function("GetTime", &engine::Time::GetTime,
                  "t = Engine.Time.GetTime(): seconds of scaled game time since boot")
        .Function("GetFrameCount", &engine::Time::GetFrameCount,
                  "n = Engine.Time.GetFrameCount(): the number of the frame being stepped, from 1; 0 before the first")
        .Function("GetDeltaTime", &engine::Time::GetDeltaTime,
                  "dt = Engine.Time.GetDeltaTime(): the seconds of scaled game time this frame advanced");
}

} // namespace Corvane
