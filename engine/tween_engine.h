// The tween engine's set-up surface; the tweens themselves come with UI animation.
#pragma once

namespace engine {

enum class LogBehaviour { Default, Verbose, ErrorsOnly };

class TweenEngine {
public:
    static void Init(bool recycleAllByDefault = false, bool useSafeMode = true,
                     LogBehaviour logBehaviour = LogBehaviour::Default);
    static void SetTweensCapacity(int tweeners, int sequences);
    static void ClearCachedTweens();
    static int TotalPlayingTweens();

    static bool IsInitialized();
    static bool GetRecycleAllByDefault();
    static bool GetUseSafeMode();
    static LogBehaviour GetLogBehaviour();
    static int GetTweenersCapacity();
    static int GetSequencesCapacity();
    static int GetClearCachedTweensCount();
};

} // namespace engine
