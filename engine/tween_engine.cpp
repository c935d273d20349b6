// The tween engine's set-up state.
#include "engine/tween_engine.h"

namespace engine {

namespace {

// Holds the tween settings in one file-local state, which the setters write and the getters read
// back. Nothing here acts on the values, and the getters give the defaults below until a setter is
// called.
struct TweenState {
    bool initialized = false;
    bool recycleAllByDefault = false;
    bool useSafeMode = true;
    LogBehaviour logBehaviour = LogBehaviour::Default;
    int tweenersCapacity = 200;
    int sequencesCapacity = 50;
    int clearCachedTweensCount = 0;
};

TweenState g_tweens;

} // namespace

void TweenEngine::Init(bool recycleAllByDefault, bool useSafeMode, LogBehaviour logBehaviour)
{
    // Each call replaces all three options, so an argument left out returns to its default and
    // does not keep the earlier value. The capacities are separate and stay as they were.
    g_tweens.initialized = true;
    g_tweens.recycleAllByDefault = recycleAllByDefault;
    g_tweens.useSafeMode = useSafeMode;
    g_tweens.logBehaviour = logBehaviour;
}

void TweenEngine::SetTweensCapacity(int tweeners, int sequences)
{
    g_tweens.tweenersCapacity = tweeners;
    g_tweens.sequencesCapacity = sequences;
}

// Only counts the calls, which GetClearCachedTweensCount reports.
void TweenEngine::ClearCachedTweens() { ++g_tweens.clearCachedTweensCount; }

// Nothing plays until tweens exist.
int TweenEngine::TotalPlayingTweens() { return 0; }

bool TweenEngine::IsInitialized() { return g_tweens.initialized; }
bool TweenEngine::GetRecycleAllByDefault() { return g_tweens.recycleAllByDefault; }
bool TweenEngine::GetUseSafeMode() { return g_tweens.useSafeMode; }
LogBehaviour TweenEngine::GetLogBehaviour() { return g_tweens.logBehaviour; }
int TweenEngine::GetTweenersCapacity() { return g_tweens.tweenersCapacity; }
int TweenEngine::GetSequencesCapacity() { return g_tweens.sequencesCapacity; }
int TweenEngine::GetClearCachedTweensCount() { return g_tweens.clearCachedTweensCount; }

} // namespace engine
