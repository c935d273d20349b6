// The in-game console: an overlay for testers with frame, render, memory and statistics lines and one line of the Lua
// program's, and an error panel showing the last error or exception logged, from which the logs can be uploaded.
#pragma once

#include "core/host_service_manager.h"
#include "core/i_service.h"

#include "lua_interop/handle.h"

#include "engine/behaviour.h"
#include "engine/documents/field_list.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/profiling/profiler_recorder.h"
#include "engine/ui/rich_text_label.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Corvane {
class LuaVM;
}

namespace Corvane::DebugUtil {

// An engine component on the console's template, registered as the host service IN_GAME_CONSOLE. Main thread only.
class InGameConsole final : public engine::Behaviour, public Common::IService {
public:
    // The error panel keeps the last message and its stack trace, cut to this many bytes.
    static constexpr std::size_t MAX_ERROR_TEXT = 16 * 1024;
    static constexpr std::size_t BUILDER_CAPACITY = 4096;

    InGameConsole();
    ~InGameConsole() override;

    // The registered console, or null (no error logged: outside the release builds only).
    static InGameConsole* Get();
    // What the registry takes for this component: a handle that does not own it (the object owns it).
    std::shared_ptr<Common::IService> ServiceHandle();

    // The Lua program's line: a function without arguments giving a string (nil is an empty line, a number its
    // tostring); null until set. Released when the Lua host is destroyed.
    static const interop::Function& GetGlobalLuaLog();
    static void SetGlobalLuaLog(interop::Function function);

    int ServiceType() const override
    {
        return static_cast<int>(Common::HostServiceManager::ServiceType::IN_GAME_CONSOLE);
    }
    // Hooks the error panel to the engine's main-thread log; a second call does nothing.
    void Initialize() override;
    // Unhooks it; a second call does nothing.
    void Destroy() override;

    // The current log, or the previous run's, through the error log's upload; then Close.
    void UploadLog();
    void UploadLogLast();
    // Hides the error panel.
    void Close();

    // The error panel's handler (main thread, whatever the name says; what other threads log arrives in the next
    // frame's pump): for errors and exceptions only, shows the panel when ShowErrorPanelWhenExceptionOrError is on and
    // sets its text to the message, "\n" and the stack trace, replacing the last.
    void ApplicationOnLogMessageReceivedThreaded(std::string_view condition, std::string_view stackTrace,
                                                 engine::LogType type);

    // "statGO", "txtStat", "txtError", "errorRoot". Registered as "InGameConsole".
    static void Reflect(engine::FieldList<InGameConsole>& fields);

protected:
    // Takes the Lua host, reads the DEBUG switches and keeps the object across scene loads.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

private:
    void AppendFps();
    void AppendRender();
    void AppendMemory();
    void AppendStat();
    // Appends the Lua program's line; false when its function failed (logged once while it fails the same way).
    bool AppendLuaLine();

    engine::Ref<engine::GameObject> m_statGO;
    engine::Ref<engine::RichTextLabel> m_txtStat;
    engine::Ref<engine::RichTextLabel> m_txtError;
    engine::Ref<engine::GameObject> m_errorRoot;

    std::weak_ptr<Common::IService> m_luaVM;

    bool m_showFps = false;
    bool m_showRender = false;
    bool m_showMemory = false;
    bool m_showStat = false;
    bool m_showErrorPanel = false;

    engine::ProfilerRecorder m_drawCallCount;
    engine::ProfilerRecorder m_trianglesCount;
    engine::ProfilerRecorder m_verticesCount;
    engine::ProfilerRecorder m_totalAlloc;
    engine::ProfilerRecorder m_textureMemory;
    engine::ProfilerRecorder m_meshMemory;
    engine::ProfilerRecorder m_gcMemoryCount;
    engine::ProfilerRecorder m_frameAllocMemory;

    std::string m_builder;
    std::string m_errorText;
    engine::LogListenerToken m_logListener = 0;
    // The message of the Lua line's last failure while it keeps failing.
    std::optional<std::string> m_luaLogFailure;
};

} // namespace Corvane::DebugUtil
