// The first scene's start-up component: waits for the platform's online services, then finishes the start-up.
#pragma once

#include "engine/behaviour.h"
#include "engine/routine.h"

namespace Game {

enum class StartUpOutcome {
    Pending, // the routine has not ended yet
    Started, // every step ran and the Lua program's init returned
    Failed,  // a step threw (logged by the engine), or the Lua program did not start (logged where it failed)
};

class AppStartUp : public engine::Behaviour {
public:
    // What the host waits for before it can tell a run that started from one that cannot.
    StartUpOutcome Outcome() const { return m_outcome; }

protected:
    void Awake() override;

private:
    // Both halves in one routine; an exception ends it at that step and the engine logs it.
    engine::Routine StartUp();
    // The second half; returns whether the Lua program started.
    bool FinishStartUp();

    StartUpOutcome m_outcome = StartUpOutcome::Pending;
};

} // namespace Game
