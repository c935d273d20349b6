// Lua registration of the application, asynchronous operations, the screen and the frame clock.
#include "engine_lua/engine_types_lua.h"

#include "lua_interop/interop.h"

#include "engine/application.h"
#include "engine/async_operation.h"
#include "engine/screen.h"
#include "engine/time.h"

namespace Corvane {

void RegisterEngineApplication(interop::State& lua)
{
    using engine::Application;
    using engine::Screen;

    interop::Namespace(lua, "Engine.Application")
        .Function("Quit", &Application::Quit, "Engine.Application.Quit(): ends the game after this frame")
        .Function("GetPersistentDataPath", [] { return Application::GetPersistentDataPath(); },
                  "Engine.Application.GetPersistentDataPath()")
        .Function("GetVersion", [] { return Application::GetVersion(); }, "Engine.Application.GetVersion()")
        .Function("IsDevelopmentBuild", &Application::IsDevelopmentBuild, "Engine.Application.IsDevelopmentBuild()");

    interop::Class<engine::AsyncOperation>(lua, "Engine.AsyncOperation", "an engine operation that completes later")
        .Property("isDone", &engine::AsyncOperation::IsDone, "op.isDone (read-only)")
        .Property("isFailed", &engine::AsyncOperation::IsFailed, "op.isFailed (read-only)")
        .Property("progress", &engine::AsyncOperation::GetProgress, "op.progress: 0..1 (read-only)");

    interop::Namespace(lua, "Engine.Screen")
        .Function("GetWidth", &Screen::GetWidth, "Engine.Screen.GetWidth(): pixels")
        .Function("GetHeight", &Screen::GetHeight, "Engine.Screen.GetHeight(): pixels");

    interop::Namespace(lua, "Engine.Time")
        .Function("GetTime", &engine::Time::GetTime, "Engine.Time.GetTime(): seconds of scaled game time")
        .Function("GetFrameCount", &engine::Time::GetFrameCount, "Engine.Time.GetFrameCount()")
        .Function("GetDeltaTime", &engine::Time::GetDeltaTime, "Engine.Time.GetDeltaTime(): seconds");
}

} // namespace Corvane
