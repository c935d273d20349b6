// Whether the game runs on a touch device, where pointers do not hover and presses are held by fingers.
#pragma once

#include "engine/application.h"

namespace Corvane::LuaBindingEvent {

inline bool IsMobilePlatform()
{
    const engine::Platform platform = engine::Application::GetPlatform();
    return platform == engine::Platform::Android || platform == engine::Platform::IPhone;
}

} // namespace Corvane::LuaBindingEvent
