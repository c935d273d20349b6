// Application state: hooks, events, folders, identity and flags.
#include "engine/application.h"

#include <array>
#include <filesystem>
#include <system_error>

namespace engine {

namespace {

// Keeps the application's process-wide settings, flags and events in one lazily built record,
// which the static Application methods read and write through State(). The folder helpers supply
// that record's starting paths and fall back to a fixed folder when the system lookup fails.
// Quitting is only a flag here: Quit sets it and returns, and ending the run is left to whoever
// polls IsQuitRequested. No lock guards the record, so concurrent callers must arrange their own
// order.
std::string DefaultPersistentPath()
{
    std::error_code error;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    return ((error ? std::filesystem::path("/tmp") : temp) / "engine-persistent-data").string();
}

// The error_code overload reports a deleted or unreadable working directory without throwing; "."
// then stands in as a relative path.
std::string CurrentFolder()
{
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    return error ? std::string(".") : current.string();
}

struct ApplicationState {
    // One slot per LoadStage, indexed by the enumerator's value: AfterAssembliesLoaded is 0 and
    // AfterSceneLoad is 3. A fifth stage needs a larger array.
    std::array<Event<>, 4> hooks;
    Event<> quitting;
    Event<> lowMemory;
    bool quitRequested = false;
    int targetFrameRate = -1;
    std::string persistentDataPath = DefaultPersistentPath();
    std::string streamingAssetsPath = CurrentFolder();
    Platform platform = Platform::Linux;
    bool editor = false;
    bool developmentBuild = false;
    bool playing = true;
    std::string identifier = "engine.headless.app";
    std::string version = "0.0.0";
    std::string companyName = "Company";
    std::string productName = "Product";
};

ApplicationState& State()
{
    // Built on the first call, so code running during static initialisation can already use it.
    // The working directory is read at that moment, and a later change of directory does not move
    // the streaming assets path.
    static ApplicationState state;
    return state;
}

} // namespace

std::string_view PlatformName(Platform platform)
{
    switch (platform) {
    case Platform::Linux: return "Linux";
    case Platform::Android: return "Android";
    case Platform::IPhone: return "IPhone";
    case Platform::WindowsPlayer: return "WindowsPlayer";
    case Platform::OSXPlayer: return "OSXPlayer";
    case Platform::LinuxEditor: return "LinuxEditor";
    case Platform::WindowsEditor: return "WindowsEditor";
    case Platform::OSXEditor: return "OSXEditor";
    }
    // Reached only by a value cast from outside the enumerators; leaving out a default case lets
    // the compiler warn when a new platform has no name.
    return "Unknown";
}

// at() checks the index, so a stage value of 4 or more throws std::out_of_range instead of
// touching memory past the array.
Event<>& Application::LoadStageHooks(LoadStage stage) { return State().hooks.at(static_cast<std::size_t>(stage)); }

CallbackToken Application::AddLoadStageHook(LoadStage stage, std::function<void()> hook)
{
    return LoadStageHooks(stage).Add(std::move(hook));
}

bool Application::RemoveLoadStageHook(LoadStage stage, CallbackToken token)
{
    return LoadStageHooks(stage).Remove(token);
}

Event<>& Application::Quitting() { return State().quitting; }
void Application::Quit() { State().quitRequested = true; }
bool Application::IsQuitRequested() { return State().quitRequested; }
void Application::ClearQuitRequest() { State().quitRequested = false; }

Event<>& Application::LowMemory() { return State().lowMemory; }
void Application::RaiseLowMemory() { State().lowMemory.Invoke(); }

int Application::GetTargetFrameRate() { return State().targetFrameRate; }
void Application::SetTargetFrameRate(int framesPerSecond) { State().targetFrameRate = framesPerSecond; }

// The path and identity getters return references into the shared record, so a held reference
// shows the new text after the matching setter runs; copy the string to keep an old value.
const std::string& Application::GetPersistentDataPath() { return State().persistentDataPath; }
void Application::SetPersistentDataPath(std::string path) { State().persistentDataPath = std::move(path); }
const std::string& Application::GetStreamingAssetsPath() { return State().streamingAssetsPath; }
void Application::SetStreamingAssetsPath(std::string path) { State().streamingAssetsPath = std::move(path); }

Platform Application::GetPlatform() { return State().platform; }
void Application::SetPlatform(Platform platform) { State().platform = platform; }
bool Application::IsMobilePlatform()
{
    return State().platform == Platform::Android || State().platform == Platform::IPhone;
}
bool Application::IsEditor() { return State().editor; }
void Application::SetIsEditor(bool editor) { State().editor = editor; }
bool Application::IsDevelopmentBuild() { return State().developmentBuild; }
void Application::SetIsDevelopmentBuild(bool development) { State().developmentBuild = development; }
bool Application::IsPlaying() { return State().playing; }
void Application::SetIsPlaying(bool playing) { State().playing = playing; }

const std::string& Application::GetIdentifier() { return State().identifier; }
void Application::SetIdentifier(std::string identifier) { State().identifier = std::move(identifier); }
const std::string& Application::GetVersion() { return State().version; }
void Application::SetVersion(std::string version) { State().version = std::move(version); }
const std::string& Application::GetCompanyName() { return State().companyName; }
void Application::SetCompanyName(std::string name) { State().companyName = std::move(name); }
const std::string& Application::GetProductName() { return State().productName; }
void Application::SetProductName(std::string name) { State().productName = std::move(name); }

} // namespace engine
