// The frame loop and the run's life: boot, step, shutdown.
#include "engine/engine.h"

#include "engine/application.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/world.h"

#include <algorithm>
#include <stdexcept>

namespace engine {

namespace {

// The state behind the static Engine methods. running spans Boot to Shutdown, inFrame spans the
// body of one Step, and shutdownRequested carries a Shutdown made inside a frame to that frame's
// end. Boot resets the flags but leaves the four callback lists alone, so callbacks may be added
// before Boot.
struct RunState {
    bool running = false;
    bool inFrame = false;
    bool shutDown = false;
    bool shutdownRequested = false;
    Event<> pumps;
    Event<> physics;
    Event<> animations;
    Event<> renders;
};

RunState& State()
{
    // Built on first use, so callbacks can be added even from static initialisers in other files.
    static RunState state;
    return state;
}

// Clears the in-frame flag however the frame is left.
struct FrameScope {
    explicit FrameScope(RunState& state) : m_state(state) { m_state.inFrame = true; }
    // If the flag stayed set after an exception, every later Step would throw and every Shutdown
    // would only be deferred.
    ~FrameScope() { m_state.inFrame = false; }
    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;

    RunState& m_state;
};

void (*g_frameRenderer)() = nullptr;

} // namespace

namespace detail {

void SetFrameRenderer(void (*render)()) { g_frameRenderer = render; }

void RunFrameRenderer()
{
    if (g_frameRenderer)
        Guarded(g_frameRenderer);
}

} // namespace detail

void Engine::Boot(BootOptions options)
{
    RunState& state = State();
    // inFrame is tested as well because Step works without Boot, so a frame can be under way while
    // running is false.
    if (state.running || state.inFrame)
        throw std::logic_error("Engine::Boot: the engine is already running.");
    Log::SetMainThreadToCurrent();
    state.running = true;
    state.shutDown = false;
    state.shutdownRequested = false;
    // A quit request left from an earlier run would otherwise end this one after its first Step.
    Application::ClearQuitRequest();

    Application::LoadStageHooks(LoadStage::AfterAssembliesLoaded).Invoke();
    Application::LoadStageHooks(LoadStage::BeforeSplashScreen).Invoke();
    Application::LoadStageHooks(LoadStage::BeforeSceneLoad).Invoke();
    SceneManager::BuildFirstScene(std::move(options.firstSceneName), options.buildFirstScene);
    Application::LoadStageHooks(LoadStage::AfterSceneLoad).Invoke();
}

void Engine::Step(float deltaTime)
{
    RunState& state = State();
    if (state.inFrame)
        throw std::logic_error("Engine::Step: a frame is already being stepped.");
    {
        FrameScope frame(state);
        // A negative delta counts as zero, so -0.5 advances the frame by 0.
        Time::Advance(std::max(deltaTime, 0.0f));    // 1
        state.pumps.Invoke();                        // 2
        Log::DeliverMainThreadEntries();
        detail::RunStartPass();                      // 3
        state.physics.Invoke();                      //   and physics
        detail::BehaviourAccess::RunUpdatePass();    // 4
        detail::ResumeRoutines();                    // 5
        state.animations.Invoke();                   // 6
        detail::BehaviourAccess::RunLateUpdatePass(); // 7
        detail::RunFrameRenderer();                  // 8
        state.renders.Invoke();
        detail::ResumeEndOfFrameRoutines();          // 9
        // Comes after rendering and the end-of-frame routines, so objects with a deferred destroy
        // are still there for them.
        detail::CarryOutDestroys();                  // 10
        detail::CompactBehaviours();
        detail::CompactRoutines();
    }
    // Checked after FrameScope has cleared inFrame; inside the scope Shutdown would only record
    // the request again.
    if (Application::IsQuitRequested() || state.shutdownRequested)
        Shutdown();
}

void Engine::Shutdown()
{
    RunState& state = State();
    if (state.inFrame) {
        // Destroying everything now would pull objects from under the pass that is running. Step
        // calls Shutdown again once the frame is over.
        state.shutdownRequested = true;
        return;
    }
    if (state.shutDown)
        return;
    // Set before the Quitting callbacks, so a Shutdown called from one of them returns above
    // instead of recursing. running stays true until everything is destroyed, so a Boot from such
    // a callback throws.
    state.shutDown = true;
    state.shutdownRequested = false;
    Application::Quitting().Invoke();
    SceneManager::DestroyEverything();
    state.running = false;
}

bool Engine::IsRunning() { return State().running; }

bool Engine::IsInFrame() { return State().inFrame; }

CallbackToken Engine::AddPump(std::function<void()> callback) { return State().pumps.Add(std::move(callback)); }

bool Engine::RemovePump(CallbackToken token) { return State().pumps.Remove(token); }

CallbackToken Engine::AddPhysics(std::function<void()> callback) { return State().physics.Add(std::move(callback)); }

bool Engine::RemovePhysics(CallbackToken token) { return State().physics.Remove(token); }

CallbackToken Engine::AddAnimation(std::function<void()> callback)
{
    return State().animations.Add(std::move(callback));
}

bool Engine::RemoveAnimation(CallbackToken token) { return State().animations.Remove(token); }

CallbackToken Engine::AddRender(std::function<void()> callback) { return State().renders.Add(std::move(callback)); }

bool Engine::RemoveRender(CallbackToken token) { return State().renders.Remove(token); }

} // namespace engine
