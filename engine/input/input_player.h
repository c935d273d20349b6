// InputPlayer: plays an input script through the event system, in the frame's pump.
#pragma once

#include "engine/input/input_script.h"

#include <string>

namespace engine {

// One script at a time. Frame numbers and times count from the installation: frame 1 is the first frame stepped
// after it, time t the first frame whose game time is t or more past it. Actions that fall due in the same frame run
// in file order. A click presses and releases in one frame; a drag presses at its first point, moves one step per
// frame along the path ("steps" per stretch), and releases at the last point in the frame after the last move.
// Object paths are resolved when their step runs: a path that names no object, or one that is not a UI object,
// logs an error with the script's line and the step is skipped.
class InputPlayer {
public:
    // Loads the file and plays it from the next frame. False, with the error logged, when it cannot be read or is
    // malformed (the message names the file, line and member). Replaces a script already installed.
    static bool Install(const std::string& path);
    static void Install(InputScript script);
    // Stops playing; pointers left down stay down.
    static void Uninstall();
    static bool IsInstalled();
    // Installed, and every action has run.
    static bool IsFinished();
};

} // namespace engine
