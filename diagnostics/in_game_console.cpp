// The in-game console: the statistics label rebuilt every frame, the error panel fed by the main-thread log.
#include "diagnostics/in_game_console.h"

#include "diagnostics/error_log_to_file.h"

#include "core/errors.h"
#include "core/ini_read.h"
#include "core/stat_service.h"
#include "engine_lua/lua_call_failure.h"
#include "lua/lua_vm.h"

#include "lua_interop/error.h"

#include "engine/application.h"
#include "engine/time.h"

#include <fmt/format.h>

#include <cmath>
#include <exception>
#include <iterator>
#include <utility>

namespace Corvane::DebugUtil {

namespace {

using engine::ProfilerCategory;
using engine::ProfilerRecorder;

constexpr std::int64_t KB = 1024;
constexpr std::int64_t MB = 1024 * 1024;
// These four bytes count towards the limit given to CutText, which must be at least that large.
constexpr std::string_view CUT_MARK = "\n...";

// One Lua function for the whole process, not one per console. releaseHooked records that a quit
// handler is already waiting to release it.
struct LuaLine {
    interop::Function function;
    bool releaseHooked = false;
};

LuaLine& GetLuaLine()
{
    static LuaLine line;
    return line;
}

// 1 / the smoothed frame time, to the nearest integer with halves to the even one; a frame time that is not a
// positive number (the first frames, a paused clock) is no rate at all.
double FramesPerSecond()
{
    const float frameTime = engine::Time::GetSmoothDeltaTime();
    // Written as a negated comparison so that NaN is rejected along with zero and negatives;
    // isfinite then rejects infinity.
    if (!(frameTime > 0.0f) || !std::isfinite(frameTime))
        return 0.0;
    // A frame time of 0.0167 gives about 59.9, shown as 60.
    return std::nearbyint(1.0 / static_cast<double>(frameTime));
}

// A float as Lua's tostring writes it: 14 significant digits, ".0" after an integral value.
std::string LuaFloatText(double value)
{
    std::string text = fmt::format("{:.14g}", value);
    // Only digits and a minus sign means the value printed like an integer: 3.0 gives "3" and
    // becomes "3.0". "0.5", "1e+20", "inf" and "nan" contain other characters and stay as they
    // are.
    if (text.find_first_not_of("-0123456789") == std::string::npos)
        text += ".0";
    return text;
}

std::string LuaLineText(const interop::Value& result)
{
    // Nil counts as an empty line, not as a failure.
    if (result.IsNil())
        return {};
    if (result.IsString())
        return result.As<std::string>();
    // Integers are handled before other numbers, so the integer 3 prints as "3" while the float
    // 3.0 prints as "3.0".
    if (result.IsInteger())
        return fmt::format("{}", result.As<lua_Integer>());
    if (result.IsNumber())
        return LuaFloatText(result.As<double>());
    const char* kind = result.IsTable() ? "table" : result.IsFunction() ? "function" : result.IsBoolean() ? "boolean"
        : result.IsUserdata()                                                                 ? "userdata"
                                                                                              : "thread";
    // AppendLuaLine catches this and treats it like an error raised inside the Lua function.
    throw InvalidCastException(fmt::format("InGameConsole.GlobalLuaLog returned a {0}, not a string.", kind));
}

std::string FailureMessage(const std::exception_ptr& failure)
{
    try {
        // Rethrowing is how the stored exception's type is recovered. LuaError is tried first so
        // that its Message() is used instead of what().
        std::rethrow_exception(failure);
    } catch (const interop::LuaError& error) {
        return error.Message();
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "Unknown exception";
    }
}

// Cut at a UTF-8 character boundary and marked, within `limit` bytes.
void CutText(std::string& text, std::size_t limit)
{
    if (text.size() <= limit)
        return;
    // text[end] is the first byte to be cut. While it is a UTF-8 continuation byte, a character
    // straddles the cut, so the end moves back to that character's start. With a limit of 10 the
    // cut starts at 6; if a three-byte character begins at 5, five bytes are kept and the result
    // is 9 bytes long.
    std::size_t end = limit - CUT_MARK.size();
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
    text += CUT_MARK;
}

} // namespace

// Update refills this buffer every frame; reserving up front avoids growing it while the text
// fits.
InGameConsole::InGameConsole() { m_builder.reserve(BUILDER_CAPACITY); }

InGameConsole::~InGameConsole()
{
    // Covers a console destroyed with its listener still hooked; 0 means there is none.
    if (m_logListener != 0)
        engine::Log::RemoveMainThreadListener(m_logListener);
}

InGameConsole* InGameConsole::Get()
{
    return Common::HostServiceManager::TryGetAtIndex<InGameConsole>(
        static_cast<int>(Common::HostServiceManager::ServiceType::IN_GAME_CONSOLE));
}

std::shared_ptr<Common::IService> InGameConsole::ServiceHandle()
{
    // The shared_ptr points at this component but shares ownership with an empty one, so releasing
    // it deletes nothing. It is non-null with a use count of 0, and a weak_ptr made from it counts
    // as expired. The component must therefore leave the registry before it is destroyed, which
    // OnDestroy does.
    return std::shared_ptr<Common::IService>(std::shared_ptr<void>(), static_cast<Common::IService*>(this));
}

const interop::Function& InGameConsole::GetGlobalLuaLog() { return GetLuaLine().function; }

void InGameConsole::SetGlobalLuaLog(interop::Function function)
{
    LuaLine& line = GetLuaLine();
    line.function = std::move(function);
    // The host's handles on Lua go before the Lua program is torn down.
    if (line.function && !line.releaseHooked) {
        // Hooked once, however often the function is replaced, and not at all for an empty
        // function. The handler clears the flag, so a function set for a later Lua program hooks
        // again.
        line.releaseHooked = true;
        LuaVM::OnVMQuiting().Add([] {
            GetLuaLine().function.Reset();
            GetLuaLine().releaseHooked = false;
        });
    }
}

void InGameConsole::Initialize()
{
    // A second call keeps the existing listener; two would handle each error twice.
    if (m_logListener != 0)
        return;
    // The listener may outlive the component only until OnDestroy unhooks it; the handle makes sure of it.
    engine::Ref<InGameConsole> self(this);
    m_logListener = engine::Log::AddMainThreadListener([self](const engine::LogEntry& entry) {
        if (InGameConsole* console = self.Get())
            console->ApplicationOnLogMessageReceivedThreaded(entry.message, entry.stackTrace, entry.type);
    });
}

void InGameConsole::Destroy()
{
    if (m_logListener == 0)
        return;
    engine::Log::RemoveMainThreadListener(m_logListener);
    // Back to 0, so that Initialize can hook again and the destructor does not remove the listener
    // twice.
    m_logListener = 0;
}

void InGameConsole::UploadLog()
{
    // Upload swallows its standard exceptions, so the panel closes even when there was nothing to
    // send.
    ErrorLogToFile::Upload(true);
    Close();
}

void InGameConsole::UploadLogLast()
{
    ErrorLogToFile::Upload(false);
    Close();
}

void InGameConsole::Close()
{
    if (engine::GameObject* root = m_errorRoot.Get())
        root->SetActive(false);
}

void InGameConsole::ApplicationOnLogMessageReceivedThreaded(std::string_view condition, std::string_view stackTrace,
                                                            engine::LogType type)
{
    // Narrower than the error log: asserts and warnings are kept in the file but do not reach the
    // panel.
    if (type != engine::LogType::Error && type != engine::LogType::Exception)
        return;
    // The setting governs only whether an error opens the panel. The text below is updated either
    // way, so a panel opened by other means shows the latest error.
    if (m_showErrorPanel) {
        if (engine::GameObject* root = m_errorRoot.Get())
            root->SetActive(true);
    }
    engine::RichTextLabel* label = m_txtError.Get();
    if (label == nullptr)
        return;
    // Each error replaces the last; one huge message must not make the panel unusable.
    m_errorText.assign(condition);
    m_errorText += '\n';
    m_errorText.append(stackTrace);
    // The cut applies to message and trace together, so a long trace loses its end first and the
    // message survives unless it is itself too long.
    CutText(m_errorText, MAX_ERROR_TEXT);
    label->SetText(m_errorText);
}

void InGameConsole::Reflect(engine::FieldList<InGameConsole>& fields)
{
    // The strings are the reflected names and do not follow the members: renaming a member leaves
    // them unchanged.
    fields.Add("statGO", &InGameConsole::m_statGO)
        .Add("txtStat", &InGameConsole::m_txtStat)
        .Add("txtError", &InGameConsole::m_txtError)
        .Add("errorRoot", &InGameConsole::m_errorRoot);
}

void InGameConsole::Awake()
{
    // Without a Lua host the Lua figure reads 0.
    if (Common::IService* lua = Common::HostServiceManager::TryGetAtIndex<Common::IService>(
            static_cast<int>(Common::HostServiceManager::ServiceType::LUA_SERVICE)))
        m_luaVM = lua->weak_from_this();
    // Without settings every switch is off.
    if (const std::shared_ptr<Common::IniRead> settings = Common::IniRead::GetSystemSetting()) {
        // The switches are copied once here and Update reads only the copies, so a setting changed
        // later has no effect on this console.
        m_showFps = settings->GetBool("DEBUG", "ShowFPS");
        m_showRender = settings->GetBool("DEBUG", "ShowRender");
        m_showMemory = settings->GetBool("DEBUG", "ShowMemory");
        m_showStat = settings->GetBool("DEBUG", "ShowStat");
        m_showErrorPanel = settings->GetBool("DEBUG", "ShowErrorPanelWhenExceptionOrError");
    }
    // Keeps the console's game object alive when another scene is loaded.
    engine::Object::DontDestroyOnLoad(GetGameObject());
}

void InGameConsole::OnEnable()
{
    // The recorders run only while the component is enabled: each one started here is disposed in
    // OnDisable, so a recorder added to one list must be added to the other. The strings select
    // the engine's counters by name.
    m_drawCallCount = ProfilerRecorder::StartNew(ProfilerCategory::Render, "Total Batches Count");
    m_trianglesCount = ProfilerRecorder::StartNew(ProfilerCategory::Render, "Triangles Count");
    m_verticesCount = ProfilerRecorder::StartNew(ProfilerCategory::Render, "Vertices Count");
    m_totalAlloc = ProfilerRecorder::StartNew(ProfilerCategory::Memory, "Total Reserved Memory");
    m_textureMemory = ProfilerRecorder::StartNew(ProfilerCategory::Memory, "Texture Memory");
    m_meshMemory = ProfilerRecorder::StartNew(ProfilerCategory::Memory, "Mesh Memory");
    m_gcMemoryCount = ProfilerRecorder::StartNew(ProfilerCategory::Memory, "GC Used Memory");
    m_frameAllocMemory = ProfilerRecorder::StartNew(ProfilerCategory::Memory, "GC Allocation In Frame Count");
}

void InGameConsole::OnDisable()
{
    m_drawCallCount.Dispose();
    m_trianglesCount.Dispose();
    m_verticesCount.Dispose();
    m_totalAlloc.Dispose();
    m_textureMemory.Dispose();
    m_meshMemory.Dispose();
    m_gcMemoryCount.Dispose();
    m_frameAllocMemory.Dispose();
}

void InGameConsole::Update()
{
    // The text starts empty each frame, and the blocks appear in the order of the calls below.
    m_builder.clear();
    if (m_showFps)
        AppendFps();
    if (m_showRender)
        AppendRender();
    if (m_showMemory)
        AppendMemory();
    if (m_showStat)
        AppendStat();
    // Before the Lua line: that line alone does not show the statistics object.
    if (engine::GameObject* stat = m_statGO.Get())
        stat->SetActive(!m_builder.empty());
    // Without a function this is skipped. When the function fails, the frame ends here and the
    // label keeps its previous text, even though new statistics were gathered.
    if (GetGlobalLuaLog() && !AppendLuaLine())
        return;
    // Reached with no text only if no block and no Lua line added anything; the label is left
    // alone, as the statistics object was just switched off.
    if (m_builder.empty())
        return;
    if (engine::RichTextLabel* label = m_txtStat.Get())
        label->SetText(m_builder);
}

void InGameConsole::OnDestroy()
{
    // The registry holds this component without owning it: it must not be left holding a destroyed one.
    if (Get() == this)
        Common::HostServiceManager::Unregister(ServiceType());
    // Returns at once if the listener has already been removed.
    Destroy();
}

void InGameConsole::AppendFps()
{
    const int target = engine::Application::GetTargetFrameRate();
    auto out = std::back_inserter(m_builder);
    // Zero or a negative target means no cap. At 50 frames a second with a target of 60 the line
    // reads "FPS : 50 / 60".
    if (target > 0)
        fmt::format_to(out, "FPS : {0:.0f} / {1}\n", FramesPerSecond(), target);
    else
        fmt::format_to(out, "FPS : {0:.0f} / No Limit\n", FramesPerSecond());
}

void InGameConsole::AppendRender()
{
    fmt::format_to(std::back_inserter(m_builder), "Draw Call : {0}\nTriangles Count : {1}\nVertices Count : {2}\n",
                   m_drawCallCount.LastValue(), m_trianglesCount.LastValue(), m_verticesCount.LastValue());
}

void InGameConsole::AppendMemory()
{
    // The weak handle gives null once the Lua host is gone, and the cast of null is null too,
    // which leads to the figure 0. The local shared_ptr keeps the host alive while lua is used.
    const std::shared_ptr<Common::IService> service = m_luaVM.lock();
    const auto* lua = dynamic_cast<const LuaVM*>(service.get());
    // A host whose environment is not made yet has no figure either.
    const int luaKilobytes = lua != nullptr && LuaVM::Default() != nullptr ? lua->Memory() : 0;
    auto out = std::back_inserter(m_builder);
    // The divisions are on integers and drop the remainder: 1536 bytes show as 1 KB, and a reserve
    // of 1.5 MB shows as 1 MB.
    fmt::format_to(out, "Heap : {0} KB\nLua : {1} KB\nReserved : {2} MB\nTexture : {3} KB\nMesh : {4} KB\n"
                        "Alloc : {5} Byte\n",
                   m_gcMemoryCount.LastValue() / KB, luaKilobytes, m_totalAlloc.LastValue() / MB,
                   m_textureMemory.LastValue() / KB, m_meshMemory.LastValue() / KB, m_frameAllocMemory.LastValue());
    if (engine::Application::IsDevelopmentBuild())
        fmt::format_to(out, "Graphics : {0} MB\n", engine::Profiler::GetAllocatedMemoryForGraphicsDriver() / MB);
}

void InGameConsole::AppendStat()
{
    // With no statistics service registered the block is simply absent.
    if (Common::StatService* stat = Common::HostServiceManager::TryGetAtIndex<Common::StatService>(
            static_cast<int>(Common::HostServiceManager::ServiceType::STAT)))
        stat->Output(m_builder);
}

bool InGameConsole::AppendLuaLine()
{
    try {
        // The call and the conversion finish before anything is appended, so a failure in either
        // leaves m_builder as it was. A nil result still adds an empty line.
        m_builder += LuaLineText(GetGlobalLuaLog().Call<interop::Value>());
        m_builder += '\n';
        // Forgetting the last failure lets the same message be logged again if it returns after a
        // success.
        m_luaLogFailure.reset();
        return true;
    } catch (...) {
        // It is asked again every frame; the log hears of a failure once until it changes or the function succeeds.
        std::string failure = FailureMessage(std::current_exception());
        // An empty optional differs from every string, so the first failure is logged, even one
        // with an empty message.
        if (m_luaLogFailure != failure) {
            m_luaLogFailure = std::move(failure);
            LogLuaFailure();
        }
        return false;
    }
}

} // namespace Corvane::DebugUtil
