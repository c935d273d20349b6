// The input player: actions fall due by frame or game time and become timed pointer steps.
#include "engine/input/input_player.h"

#include "engine/engine.h"
#include "engine/events/event_system.h"
#include "engine/log.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "engine/ui/rect_transform_utility.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace engine {

namespace {

// Plays a script by turning its actions into small steps and running those through the event
// system. Each pump counts one frame, moves the actions that have fallen due from the waiting list
// to the step list, sorts that list by frame and runs what is due; a drag leaves steps behind for
// later pumps. Steps and waiting entries point into the script that the player owns, so the script
// must stay unchanged while it plays. One static installation holds the player together with its
// pump token.
enum class StepKind { Press, Move, Release, Scroll };

// Points are the action's own (the script outlives its steps).
struct Step {
    // Absolute: the frame in which the action fell due plus the step's offset within the action.
    std::int64_t frame; // of the player's count
    StepKind kind;
    const InputAction* action;
    const InputPoint* point = nullptr; // null: where the pointer is
    // A drag's move part way along a stretch: from `point` towards `towards`.
    const InputPoint* towards = nullptr;
    float along = 0.0f;
};

// Not fit for copying: a copy's pointers would still lead into the script of the original.
class Player {
public:
    explicit Player(InputScript script) : m_script(std::move(script)), m_start(Time::GetTimeAsDouble())
    {
        for (const InputAction& action : m_script.GetActions())
            m_waiting.push_back(&action);
    }

    // Both lists count: a drag leaves m_waiting when it falls due, while its moves and release
    // wait in m_steps.
    bool IsFinished() const { return m_waiting.empty() && m_steps.empty(); }

    void Pump()
    {
        // Counted before the due test, so the first pump is frame 1, the lowest frame a script may
        // give.
        ++m_frame;
        const double elapsed = Time::GetTimeAsDouble() - m_start;
        std::vector<const InputAction*> still;
        for (const InputAction* action : m_waiting) {
            // Relies on exactly one of the two being set, which the parser enforces. With pumps at
            // 1.49 and 1.52 seconds, a time of 1.5 falls due in the second.
            const bool due = action->frame ? *action->frame <= m_frame : *action->time <= elapsed;
            if (due)
                Schedule(*action);
            else
                still.push_back(action);
        }
        m_waiting = std::move(still);
        // Steps of earlier actions first within a frame: the sort keeps their order.
        std::stable_sort(m_steps.begin(), m_steps.end(), [](const Step& a, const Step& b) { return a.frame < b.frame; });
        std::size_t ran = 0;
        while (ran < m_steps.size() && m_steps[ran].frame <= m_frame)
            Run(m_steps[ran++]);
        m_steps.erase(m_steps.begin(), m_steps.begin() + static_cast<std::ptrdiff_t>(ran));
    }

private:
    void Schedule(const InputAction& action)
    {
        const std::vector<InputPoint>& points = action.points;
        // Null for a release without "at"; Run then takes the pointer's present position.
        const InputPoint* first = points.empty() ? nullptr : &points.front();
        auto add = [&](std::int64_t offset, StepKind kind, const InputPoint* point) {
            m_steps.push_back({m_frame + offset, kind, &action, point});
        };
        switch (action.kind) {
        case InputActionKind::Press: add(0, StepKind::Press, first); break;
        case InputActionKind::Move: add(0, StepKind::Move, first); break;
        case InputActionKind::Scroll: add(0, StepKind::Scroll, first); break;
        case InputActionKind::Release: add(0, StepKind::Release, first); break;
        case InputActionKind::Click:
            add(0, StepKind::Press, first);
            add(0, StepKind::Release, first);
            break;
        case InputActionKind::Drag: {
            add(0, StepKind::Press, first);
            std::int64_t offset = 0;
            for (std::size_t i = 1; i < points.size(); ++i) {
                // Only the moves between the two points; the stretch ends on the exact point
                // below, without interpolation. A two-point drag with 4 steps falling due in frame
                // 10 presses in 10, moves at 0.25, 0.5 and 0.75 in 11 to 13, reaches the end in 14
                // and releases in 15.
                for (int s = 1; s < action.steps; ++s) {
                    const float along = static_cast<float>(s) / static_cast<float>(action.steps);
                    m_steps.push_back({m_frame + ++offset, StepKind::Move, &action, &points[i - 1], &points[i], along});
                }
                add(++offset, StepKind::Move, &points[i]);
            }
            add(offset + 1, StepKind::Release, &points.back());
            break;
        }
        }
    }

    void Report(const Step& step, std::string_view message) const
    {
        Log::Error(fmt::format("{0}:{1}: actions[{2}] (\"{3}\"): {4}; the step is skipped.", m_script.GetSourceName(),
                               step.action->line, step.action->index, InputActionName(step.action->kind), message));
    }

    // An empty result has already been reported, so callers need not log it again.
    std::optional<Vector2> Locate(const Step& step, const InputPoint& point) const
    {
        if (point.screen)
            return *point.screen;
        const GameObject* object = GameObject::Find(point.objectPath);
        if (!object) {
            Report(step, fmt::format("no object at \"{0}\"", point.objectPath));
            return std::nullopt;
        }
        Vector2 center;
        if (!RectTransformUtility::ScreenCenterOf(*object, center)) {
            Report(step, fmt::format("\"{0}\" is not a UI object", point.objectPath));
            return std::nullopt;
        }
        return center;
    }

    void Run(const Step& step)
    {
        EventSystem& events = EventSystem::Current();
        const int pointer = step.action->pointer;
        std::optional<Vector2> at;
        if (step.point && step.towards) {
            const std::optional<Vector2> from = Locate(step, *step.point);
            // Looked up only if the start was found, so a step logs one error at most. Both ends
            // are located anew for each step, so the path follows objects that move during the
            // drag.
            const std::optional<Vector2> to = from ? Locate(step, *step.towards) : std::nullopt;
            if (to)
                at = Vector2::Lerp(*from, *to, step.along);
        } else if (step.point) {
            at = Locate(step, *step.point);
        } else if (const PointerEventData* data = events.GetPointerEventData(pointer)) {
            at = data->GetPosition();
        } else {
            Report(step, fmt::format("pointer {0} has no position yet; give \"at\"", pointer));
        }
        // Drops this step alone; the action's later steps still run.
        if (!at)
            return;
        switch (step.kind) {
        case StepKind::Press: events.PointerDown(pointer, *at); break;
        case StepKind::Move: events.PointerMove(pointer, *at); break;
        case StepKind::Release: events.PointerUp(pointer, *at); break;
        case StepKind::Scroll: events.Scroll(pointer, *at, step.action->delta); break;
        }
    }

    InputScript m_script;
    double m_start;
    std::int64_t m_frame = 0;
    std::vector<const InputAction*> m_waiting;
    std::vector<Step> m_steps;
};

struct Installation {
    // Shared, so a handler that uninstalls the player during its pump does not end it mid-step.
    std::shared_ptr<Player> player;
    // 0 means that no pump is registered.
    CallbackToken pump = 0;
};

Installation& Current()
{
    static Installation installation;
    return installation;
}

} // namespace

bool InputPlayer::Install(const std::string& path)
{
    try {
        // The file is loaded before the other overload is entered, so a script that fails to load
        // leaves the one already playing untouched.
        Install(InputScript::Load(path));
        return true;
    } catch (const InputScriptError& error) {
        Log::Error(error.what());
        return false;
    }
}

void InputPlayer::Install(InputScript script)
{
    // Must come first: the old token would otherwise be overwritten and its pump could no longer
    // be removed.
    Uninstall();
    Installation& installation = Current();
    installation.player = std::make_shared<Player>(std::move(script));
    // Captures no player but looks up the current one on each call.
    installation.pump = Engine::AddPump([] {
        if (const std::shared_ptr<Player> player = Current().player)
            player->Pump();
    });
}

void InputPlayer::Uninstall()
{
    Installation& installation = Current();
    if (installation.pump != 0)
        Engine::RemovePump(installation.pump);
    installation.pump = 0;
    installation.player.reset();
}

bool InputPlayer::IsInstalled() { return Current().player != nullptr; }

bool InputPlayer::IsFinished()
{
    const Player* player = Current().player.get();
    // False with nothing installed; true at once for a script without actions.
    return player && player->IsFinished();
}

} // namespace engine
