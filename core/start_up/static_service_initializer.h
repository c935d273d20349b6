// The load-stage hooks that bring the host services up before, around and after the first scene loads.
#pragma once

namespace Corvane {

class StaticServiceInitializer {
public:
    StaticServiceInitializer() = delete;

    // After the code has loaded: the registry and the services every later stage relies on.
    static void OnInitAssembliesLoaded();
    // Before the first scene loads: engine-side settings the first scene's objects may use. The rich-text settings
    // "Assets/RichText/Res/RichText Settings.asset" are installed, then the tween engine set up; settings that do not
    // load end the hook there (InvalidOperationException).
    static void OnInitBeforeSceneLoad();
    // After the first scene has loaded: the service object, so per-frame work starts, and frame pacing.
    static void OnSceneLoaded();

    // Hands the three hooks, the event-binding base's and the remote command client's to the engine's load stages;
    // the host calls it once, before Engine::Boot.
    static void RegisterHooks();
};

} // namespace Corvane
