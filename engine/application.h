// The application: load-stage hooks, quitting and low-memory events, folders, identity, platform and build flags.
#pragma once

#include "engine/event.h"

#include <functional>
#include <string>
#include <string_view>

namespace engine {

// In the order Engine::Boot runs them; the first scene's objects wake between BeforeSceneLoad and AfterSceneLoad.
enum class LoadStage { AfterAssembliesLoaded, BeforeSplashScreen, BeforeSceneLoad, AfterSceneLoad };

enum class Platform { Linux, Android, IPhone, WindowsPlayer, OSXPlayer, LinuxEditor, WindowsEditor, OSXEditor };

// "Linux", "Android", ...
std::string_view PlatformName(Platform platform);

class Application {
public:
    // Hooks of one stage run in the order they were added; an exception ends that hook only and is logged.
    static CallbackToken AddLoadStageHook(LoadStage stage, std::function<void()> hook);
    static bool RemoveLoadStageHook(LoadStage stage, CallbackToken token);

    // Raised once, before any object is destroyed: at the end of the frame in which Quit was called, or by
    // Engine::Shutdown.
    static Event<>& Quitting();
    static void Quit();
    static bool IsQuitRequested();

    static Event<>& LowMemory();
    static void RaiseLowMemory();

    // -1 (the default) means as fast as possible; the host paces frames by it.
    static int GetTargetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);

    // Where the game may write (saves, logs) and where its shipped data lies.
    static const std::string& GetPersistentDataPath();
    static void SetPersistentDataPath(std::string path);
    static const std::string& GetStreamingAssetsPath();
    static void SetStreamingAssetsPath(std::string path);

    static Platform GetPlatform();
    static void SetPlatform(Platform platform);
    // Android or IPhone.
    static bool IsMobilePlatform();
    static bool IsEditor();
    static void SetIsEditor(bool editor);
    static bool IsDevelopmentBuild();
    static void SetIsDevelopmentBuild(bool development);
    // The engine runs the application as a player (true, the default) or as an editor preview (false).
    static bool IsPlaying();
    static void SetIsPlaying(bool playing);

    static const std::string& GetIdentifier();
    static void SetIdentifier(std::string identifier);
    static const std::string& GetVersion();
    static void SetVersion(std::string version);
    static const std::string& GetCompanyName();
    static void SetCompanyName(std::string name);
    static const std::string& GetProductName();
    static void SetProductName(std::string name);

private:
    friend class Engine;

    static Event<>& LoadStageHooks(LoadStage stage);
    static void ClearQuitRequest();
};

} // namespace engine
