// Input scripts: the format's checks with their line numbers, and playback through the event system by frame and time.
#include "engine/engine.h"
#include "engine/events/event_system.h"
#include "engine/input/input_player.h"
#include "engine/input/input_script.h"
#include "engine/time.h"
#include "engine/ui/button.h"
#include "engine/ui/scroll_rect.h"

#include "tests/engine/ui_test_support.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

using namespace engine;
using CorvaneTest::LogCapture;
using CorvaneTest::TempFolder;
using enginetest::MakeBox;
using enginetest::MakeCanvas;

namespace {

// Checks input scripts in two halves: parsing, with the exact wording of its errors, and playback
// through a small UI scene. Parse failures are caught and returned as text, with an empty string
// for a script that parses, so a missing error fails the search for its message. Playback tests
// build the scene, install a script and advance the engine by a counted number of frames, looking
// at the pointer, the scroll view and the recorded clicks in between. The order matters: script
// frames and times count from the installation.
std::string ParseError(const std::string& text)
{
    try {
        InputScript::Parse(text, "play.json");
    } catch (const InputScriptError& error) {
        return error.what();
    }
    return "";
}

// Each frame lasts 0.1 s, so script times turn into frame numbers: 0.35 s lies between the third
// frame (0.3) and the fourth (0.4).
void Frames(int count)
{
    for (int i = 0; i < count; ++i)
        Engine::Step(0.1f);
}

} // namespace

TEST(InputScriptFormat, ActionsAreReadWithTheirTimingPointerAndPoints)
{
    const InputScript script = InputScript::Parse(R"({"actions": [
        {"frame": 2, "action": "click", "at": "Canvas/Button"},
        {"time": 0.5, "action": "drag", "path": [[1, 2], "Canvas/Slot", [5.5, 6]], "steps": 3, "pointer": -1},
        {"frame": 9, "action": "drag", "from": [0, 0], "to": [10, 0]},
        {"frame": 9, "action": "release"},
        {"frame": 10, "action": "scroll", "at": [3, 4], "delta": [0, -2]}
    ]})", "play.json");
    const std::vector<InputAction>& actions = script.GetActions();
    ASSERT_EQ(actions.size(), 5u);
    EXPECT_EQ(actions[0].kind, InputActionKind::Click);
    EXPECT_EQ(actions[0].frame, 2);
    EXPECT_EQ(actions[0].points.at(0).objectPath, "Canvas/Button");
    EXPECT_EQ(actions[0].line, 2);
    EXPECT_EQ(actions[1].time, 0.5);
    EXPECT_EQ(actions[1].pointer, -1);
    EXPECT_EQ(actions[1].steps, 3);
    // A path may mix screen positions and object paths; the points keep their order, so the last
    // one is the position [5.5, 6].
    ASSERT_EQ(actions[1].points.size(), 3u);
    EXPECT_EQ(actions[1].points[2].screen, Vector2(5.5f, 6));
    // The short form with "from" and "to" ends up as a path of two points.
    EXPECT_EQ(actions[2].points.size(), 2u);
    // A release may leave out its position; playback then uses the place where the pointer already
    // is.
    EXPECT_TRUE(actions[3].points.empty());
    EXPECT_EQ(actions[4].delta, Vector2(0, -2));
    EXPECT_EQ(actions[4].line, 6);
}

TEST(InputScriptFormat, FaultsNameTheFileLineActionAndMember)
{
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"{\"actions\": [\n  {\"frame\": 1, \"action\": \"press\", \"at\": [1, 2],}\n]}", "play.json:2: not valid JSON"},
        {"{\"actions\": [{\"frame\": 1e999}]}", "play.json: not valid JSON"},
        {"[]", "play.json:1: an input script is an object with an array \"actions\""},
        {"{\"actions\": [], \"speed\": 2}", "play.json:1: \"speed\" is not a member of an input script"},
        {"{\"actions\": [\n{\"frame\": 1, \"action\": \"press\", \"at\": [1, 2]},\n{\"frame\": 2, \"action\": \"jump\"}]}",
         "play.json:3: actions[1]: \"action\" \"jump\" is not press, release, move, click, drag or scroll"},
        {"{\"actions\": [{\"action\": \"press\", \"at\": [1, 2]}]}",
         "play.json:1: actions[0] (\"press\"): needs exactly one of \"frame\" and \"time\""},
        {"{\"actions\": [{\"frame\": 0, \"action\": \"press\", \"at\": [1, 2]}]}", "actions[0] (\"press\"): \"frame\" must be between 1"},
        {"{\"actions\": [{\"frame\": 1.5, \"action\": \"press\", \"at\": [1, 2]}]}", "\"frame\" must be an integer"},
        {"{\"actions\": [{\"time\": -1, \"action\": \"press\", \"at\": [1, 2]}]}", "\"time\" must be a number of seconds"},
        {"{\"actions\": [{\"frame\": 1, \"action\": \"press\"}]}", "actions[0] (\"press\"): \"at\" is required"},
        {"{\"actions\": [{\"frame\": 1, \"action\": \"move\", \"at\": [1]}]}", "\"at\" must be [x, y] or an object path"},
        {"{\"actions\": [{\"frame\": 1, \"action\": \"drag\", \"path\": [[1, 2]]}]}", "\"path\" must be an array of two or more"},
        {"{\"actions\": [{\"frame\": 1, \"action\": \"drag\", \"path\": [[1, 2], \"\"]}]}", "\"path[1]\" must be [x, y]"},
        {"{\"actions\": [{\"frame\": 1, \"action\": \"drag\", \"from\": [1, 2]}]}", "\"path\" is required (or \"from\" and \"to\")"},
        {"{\"actions\": [{\"frame\": 1, \"action\": \"drag\", \"path\": [[0, 0], [1, 1]], \"steps\": 0}]}", "\"steps\" must be between 1"},
        {"{\"actions\": [{\"frame\": 1, \"action\": \"click\", \"at\": [1, 2], \"steps\": 2}]}", "actions[0] (\"click\"): \"steps\" is not a member of this action"},
        {"{\"actions\": [{\"frame\": 1, \"action\": \"scroll\", \"at\": [1, 2]}]}", "\"delta\" is required"},
        {"{\"actions\": [{\"frame\": 1, \"action\": \"press\", \"at\": [1, 2], \"pointer\": \"left\"}]}", "\"pointer\" must be an integer"},
        {"{\"actions\": [\n\n  7\n]}", "play.json:3: actions[0]: an action must be a JSON object"},
        // Brackets, commas and quotes inside strings do not confuse the line count.
        {"{\"actions\": [{\"frame\": 1, \"action\": \"press\", \"at\": \"a \\\"b\\\" [c], {d}\"},\n"
         "{\"frame\": 1, \"action\": \"press\"}]}",
         "play.json:2: actions[1] (\"press\"): \"at\" is required"},
    };
    for (const Case& c : cases) {
        const std::string error = ParseError(c.text);
        EXPECT_NE(error.find(c.message), std::string::npos) << "got: " << error << "\nwanted: " << c.message;
    }
}

namespace {

// A canvas with a button on a panel and, beside them, a scroll view whose content is taller than
// the view (600 against 200). The members are initialised in the order they are declared, so each
// parent must stay above the boxes made under it.
struct UiScene {
    GameObject* canvas = MakeCanvas();
    GameObject* panel = MakeBox(canvas, "Panel", Rect(0, 0, 800, 600), false);
    Button* button = MakeBox(panel, "Button", Rect(100, 100, 100, 50))->AddComponent<Button>();
    GameObject* view = MakeBox(canvas, "View", Rect(400, 0, 200, 200));
    GameObject* content = MakeBox(view, "Content", Rect(0, -400, 200, 600), false);
    ScrollRect* scroll = view->AddComponent<ScrollRect>();
    std::vector<std::int64_t> clickFrames;

    UiScene()
    {
        scroll->SetContent(enginetest::RectOf(content));
        scroll->SetHorizontal(false);
        // Free movement keeps limits out of the result, so the test can expect the content to move
        // by exactly the dragged distance.
        scroll->SetMovementType(MovementType::Unrestricted);
        // The callback holds the address of this scene, so the scene must not be copied or moved
        // and has to live as long as the button can be clicked.
        button->OnClick().Add([this] { clickFrames.push_back(Time::GetFrameCount()); });
    }
};

} // namespace

TEST(InputPlayerTest, ActionsRunInThePumpOfTheirFrameOrTimeAndDragsTakeAFramePerStep)
{
    UiScene screen;
    Frames(3); // frames before the installation do not count
    InputPlayer::Install(InputScript::Parse(R"({"actions": [
        {"frame": 2, "action": "click", "at": "Canvas/Panel/Button"},
        {"time": 0.35, "action": "drag", "from": "Canvas/View", "to": [500, 160], "steps": 2}
    ]})", "play.json"));
    EXPECT_TRUE(InputPlayer::IsInstalled());
    // Taken after three earlier frames, so that the click can be expected at an exact frame count:
    // script frame 2 is this value plus 2.
    const std::int64_t installed = Time::GetFrameCount();
    Frames(1);
    EXPECT_TRUE(screen.clickFrames.empty());
    Frames(1);
    EXPECT_EQ(screen.clickFrames, (std::vector<std::int64_t>{installed + 2}));

    // Time 0.35 past the installation is reached in frame 4: the press on the view's centre (500, 100), two moves
    // of 30 in frames 5 and 6 (the first begins the drag), the release in frame 7.
    Frames(2);
    EXPECT_TRUE(EventSystem::Current().IsPointerDown(0));
    EXPECT_EQ(EventSystem::Current().GetPointerEventData(0)->GetPressPosition(), Vector2(500, 100));
    Frames(1);
    EXPECT_TRUE(screen.scroll->IsDragging());
    // The drag covers 60 units in two steps, from y = 100 to y = 160, so the first step stands at
    // 130.
    EXPECT_EQ(EventSystem::Current().GetPointerEventData(0)->GetPosition(), Vector2(500, 130));
    Frames(1);
    // The content has moved by 30, not 60: the move to 130 only began the drag, and the one to 160
    // is the first that shifts the content, from -400 to -370.
    EXPECT_NEAR(enginetest::RectOf(screen.content)->GetAnchoredPosition().y, -400 + 30, 1e-3f);
    // The release is still to come, so the script is not finished although the last point has been
    // reached.
    EXPECT_FALSE(InputPlayer::IsFinished());
    Frames(1);
    EXPECT_FALSE(EventSystem::Current().IsPointerDown(0));
    EXPECT_TRUE(InputPlayer::IsFinished());
    InputPlayer::Uninstall();
    EXPECT_FALSE(InputPlayer::IsInstalled());
}

TEST(InputPlayerTest, AStepWhoseObjectIsMissingIsLoggedWithItsLineAndTheRestPlays)
{
    LogCapture log;
    UiScene screen;
    InputPlayer::Install(InputScript::Parse("{\"actions\": [\n"
                                            "  {\"frame\": 1, \"action\": \"click\", \"at\": \"Canvas/Panel/Nope\"},\n"
                                            "  {\"frame\": 1, \"action\": \"click\", \"at\": \"Canvas/Panel\"},\n"
                                            "  {\"frame\": 1, \"action\": \"release\", \"pointer\": 5},\n"
                                            "  {\"frame\": 2, \"action\": \"press\", \"at\": [150, 120]},\n"
                                            "  {\"frame\": 3, \"action\": \"release\"}\n"
                                            "]}",
                                            "play.json"));
    Frames(3);
    const std::vector<std::string> errors = log.Messages(LogType::Error);
    // A click is played as a press and a release, and each looks for its object, so the missing
    // one is logged twice; the release of pointer 5 adds the third error. The click on the panel
    // finds its object and logs nothing.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0], "play.json:2: actions[0] (\"click\"): no object at \"Canvas/Panel/Nope\"; the step is skipped.");
    EXPECT_EQ(errors[1], errors[0]); // its press and its release
    EXPECT_EQ(errors[2], "play.json:4: actions[2] (\"release\"): pointer 5 has no position yet; give \"at\"; the step is skipped.");
    // The press at (150, 120) falls inside the button, which spans 100 to 200 across and 100 to
    // 150 down its other axis. The release has no position of its own and takes the pointer's last
    // one, which makes it a click. The panel's centre, (400, 300), is outside the button and adds
    // none.
    EXPECT_EQ(screen.clickFrames.size(), 1u); // released where it was pressed
}

TEST(InputPlayerTest, InstallingAFileReportsUnreadableAndMalformedScripts)
{
    LogCapture log;
    TempFolder folder;
    // Installing from a path answers with false and a log entry, where parsing a text directly
    // throws.
    EXPECT_FALSE(InputPlayer::Install(folder.Join("missing.json")));
    EXPECT_EQ(log.Count(LogType::Error, folder.Join("missing.json") + ": the input script cannot be read"), 1);
    // This is valid JSON but not a valid script, since the action has no "action" member; it must
    // be refused without leaving a player installed.
    folder.Write("bad.json", "{\"actions\": [{\"frame\": 1}]}");
    EXPECT_FALSE(InputPlayer::Install(folder.Join("bad.json")));
    EXPECT_FALSE(InputPlayer::IsInstalled());
    folder.Write("good.json", "{\"actions\": [{\"frame\": 1, \"action\": \"move\", \"at\": [1, 1], \"pointer\": -1}]}");
    EXPECT_TRUE(InputPlayer::Install(folder.Join("good.json")));
    Frames(1);
    // One frame is enough, as the single move is due in frame 1 and needs no further steps.
    EXPECT_TRUE(InputPlayer::IsFinished());
    EXPECT_EQ(EventSystem::Current().GetPointerEventData(-1)->GetPosition(), Vector2(1, 1));
}
