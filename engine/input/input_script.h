// Input scripts: timed pointer actions read from a small JSON file, for headless runs and tests.
#pragma once

#include "engine/math.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Malformed scripts; the message names the file and line, and the action and member at fault.
class InputScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class InputActionKind { Press, Release, Move, Click, Drag, Scroll };

// "press", "release", ...
std::string_view InputActionName(InputActionKind kind);

// A screen point, or the centre of a UI object named by its path from a scene root ("Canvas/Panel/Button").
struct InputPoint {
    std::optional<Vector2> screen;
    std::string objectPath;
};

struct InputAction {
    InputActionKind kind = InputActionKind::Press;
    // Where it stands in the file, for messages.
    int line = 0;
    int index = 0;
    // Exactly one is set: frames since the script was installed (1 is the first frame after), or game seconds.
    std::optional<std::int64_t> frame;
    std::optional<double> time;
    int pointer = 0;
    // Press, move, click, scroll: one point; release: none (where the pointer is) or one; drag: two or more.
    std::vector<InputPoint> points;
    // Drag: moves per stretch between two points, one per frame.
    int steps = 1;
    // Scroll.
    Vector2 delta;
};

// The format (engine/README.md, "Input scripts"):
//   {"actions": [{"frame": 3, "action": "click", "at": "Canvas/Panel/Button"},
//                {"time": 1.5, "action": "drag", "path": [[100, 200], "Canvas/Slot"], "steps": 4, "pointer": 0},
//                ...]}
class InputScript {
public:
    // Throws InputScriptError "<name>:<line>: ...".
    static InputScript Parse(std::string_view text, std::string sourceName);
    // Parse of the file's text; a file that cannot be read throws InputScriptError too.
    static InputScript Load(const std::string& path);

    const std::string& GetSourceName() const { return m_sourceName; }
    const std::vector<InputAction>& GetActions() const { return m_actions; }

private:
    std::string m_sourceName;
    std::vector<InputAction> m_actions;
};

} // namespace engine
