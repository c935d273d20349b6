// The frame loop: Boot runs the load stages around the first scene, Step runs one frame, Shutdown ends the run.
#pragma once

#include "engine/event.h"
#include "engine/scene.h"

#include <functional>
#include <string>

namespace engine {

struct BootOptions {
    std::string firstSceneName = "Main";
    // Creates the first scene's objects; they wake when it returns. May be empty.
    SceneBuilder buildFirstScene;
};

class Engine {
public:
    // Runs the load-stage hooks AfterAssembliesLoaded, BeforeSplashScreen and BeforeSceneLoad, builds and wakes the
    // first scene, then runs the AfterSceneLoad hooks. Throws std::logic_error when already running.
    static void Boot(BootOptions options);

    // One frame, in this order (engine/README.md): time, pumps, Start, physics, Update, routines, animation, LateUpdate,
    // render, end-of-frame routines, deferred destroys. Then, if Application::Quit was called, the shutdown.
    // Works without Boot too. Throws std::logic_error when called from inside a frame.
    static void Step(float deltaTime);

    // Raises Application::Quitting, then destroys every object. Called inside a frame, it happens at that frame's end.
    // Does nothing when this run has already shut down.
    static void Shutdown();

    // From Boot until the shutdown.
    static bool IsRunning();
    static bool IsInFrame();

    // Step 2: work that completes things (catalogue loads, socket and HTTP I/O, due timers).
    static CallbackToken AddPump(std::function<void()> callback);
    static bool RemovePump(CallbackToken token);
    // The end of step 3, after Start and before Update: contacts found and their callbacks delivered.
    static CallbackToken AddPhysics(std::function<void()> callback);
    static bool RemovePhysics(CallbackToken token);
    // Step 6: tweens, animators, timelines.
    static CallbackToken AddAnimation(std::function<void()> callback);
    static bool RemoveAnimation(CallbackToken token);
    // Step 8: cameras and draws.
    static CallbackToken AddRender(std::function<void()> callback);
    static bool RemoveRender(CallbackToken token);
};

} // namespace engine
