// The first scene's start-up component: waits for the platform's online services, then finishes the start-up.
#pragma once

#include "engine/behaviour.h"
#include "engine/routine.h"

namespace Game {

class AppStartUp : public engine::Behaviour {
protected:
    void Awake() override;

private:
    // Both halves in one routine; an exception ends it at that step and the engine logs it.
    engine::Routine StartUp();
};

} // namespace Game
