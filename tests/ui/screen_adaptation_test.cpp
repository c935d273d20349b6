// Screen adaptation: the safe-area fit, the aspect match, the pixel-perfect canvas scale and the camera's assets per
// unit over a table of phones, tablets and desktops, and the same components made from a template.
#include "ui/camera_scaler.h"
#include "ui/desktop_system_ui_size_modifier.h"
#include "ui/pixel_perfect_scaler.h"
#include "ui/screen_area_adapter.h"
#include "ui/screen_aspect_match.h"
#include "ui/ui_component_types.h"

#include "tests/support/game_folder.h"
#include "tests/support/log_capture.h"

#include "engine/application.h"
#include "engine/built_in/built_in_types.h"
#include "engine/catalog/catalog.h"
#include "engine/documents/instantiate.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/rect_transform.h"
#include "engine/render/pixel_perfect_camera.h"
#include "engine/screen.h"
#include "engine/ui/canvas_scaler.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Corvane::PixelPerfect::CameraScaler;
using Corvane::UI::ScreenAreaAdapter;
using Corvane::UI::ScreenAspectMatch;
using Corvane::UI::Screens::PixelPerfectScaler;
using engine::Rect;
using engine::RectTransform;
using engine::Screen;
using engine::ScreenOrientation;
using engine::Vector2;

// A rectangle placed off its anchors, so a fit that leaves it alone shows.
RectTransform* MakeSafeAreaPanel(bool updateEveryFrame = true)
{
    // Puts a simulated screen in place, adds one adaptation component, steps the engine by a fixed
    // frame and compares what the component wrote to its rectangle, canvas scaler or camera.
    // Screen and platform are global settings, so a test sets the values it depends on before it
    // adds the component. ScreenAspectMatch acts as soon as it is added; the others are checked
    // after a step. Several tests then overwrite the result by hand, which shows whether a later
    // frame applies the fit again. The last test makes the same components from a template.
    engine::GameObject* object = RectTransform::CreateGameObject("SafeArea");
    auto* rect = dynamic_cast<RectTransform*>(object->GetTransform());
    rect->SetAnchoredPosition(Vector2(7.0f, 9.0f));
    rect->SetSizeDelta(Vector2(30.0f, 40.0f));
    // Set before the first step, where the starting fit happens, so the component's first frame
    // already sees the flag.
    object->AddComponent<ScreenAreaAdapter>()->UpdateEveryFrame = updateEveryFrame;
    return rect;
}

void ExpectVector(const Vector2& actual, const Vector2& expected, const std::string& what)
{
    // Anchors are fractions such as 2100 / 2340 worked out in floats, hence a tolerance instead of
    // equality.
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
}

TEST(ScreenAreaAdapterTest, TheRectangleSpansTheSafeAreaWithEqualSideInsetsAndTheBottomAtTheScreenEdge)
{
    struct Case {
        const char* name;
        int width, height;
        Rect safeArea;
        Vector2 anchorMin, anchorMax;
    };
    // Anchors are the safe area's edges divided by the screen size. In the second case the top is
    // (100 + 2000) / 2340, about 0.897, and the bottom stays 0 despite the 100 below the area. In
    // the last case the left inset is 40 and the right one 2400 - (40 + 2260) = 100, so both sides
    // take 100: from 100 / 2400 to 2300 / 2400.
    const Case cases[] = {
        {"whole screen", 1920, 1080, Rect(0, 0, 1920, 1080), {0, 0}, {1, 1}},
        {"notch on top, home bar ignored", 1080, 2340, Rect(0, 100, 1080, 2000), {0, 0}, {1, 2100.0f / 2340.0f}},
        {"left notch of 80 insets both sides", 2400, 1080, Rect(80, 0, 2320, 1080), {80.0f / 2400, 0},
         {2320.0f / 2400, 1}},
        {"larger right inset wins", 2400, 1080, Rect(40, 0, 2260, 1000), {100.0f / 2400, 0},
         {2300.0f / 2400, 1000.0f / 1080}},
    };
    for (const Case& c : cases) {
        Screen::SetResolution(c.width, c.height);
        Screen::SetSafeArea(c.safeArea);
        // A new panel for each case, so nothing is left over from an earlier fit.
        RectTransform* rect = MakeSafeAreaPanel();
        engine::Engine::Step(CorvaneTest::FRAME);
        ExpectVector(rect->GetAnchorMin(), c.anchorMin, c.name);
        ExpectVector(rect->GetAnchorMax(), c.anchorMax, c.name);
        // The anchors alone place the rectangle, so the offsets the helper gave it must be back at
        // zero.
        ExpectVector(rect->GetAnchoredPosition(), {0, 0}, c.name);
        ExpectVector(rect->GetSizeDelta(), {0, 0}, c.name);
    }
}

TEST(ScreenAreaAdapterTest, AnUnchangedSafeAreaIsNotAppliedAgainAndANewOneIsFollowedEachFrame)
{
    Screen::SetResolution(1080, 2340);
    Screen::SetSafeArea(Rect(0, 100, 1080, 2000));
    RectTransform* rect = MakeSafeAreaPanel();
    engine::Engine::Step(CorvaneTest::FRAME);

    // Moved by hand, the rectangle stays where it was put while the safe area stays the same.
    rect->SetSizeDelta(Vector2(5.0f, 5.0f));
    engine::Engine::Step(CorvaneTest::FRAME);
    engine::Engine::Step(CorvaneTest::FRAME);
    ExpectVector(rect->GetSizeDelta(), {5, 5}, "unchanged area");

    // The new area moves the top edge from 2100 to 2200, and fitting it also clears the size set
    // by hand.
    Screen::SetSafeArea(Rect(0, 0, 1080, 2200));
    engine::Engine::Step(CorvaneTest::FRAME);
    ExpectVector(rect->GetSizeDelta(), {0, 0}, "new area");
    ExpectVector(rect->GetAnchorMax(), {1, 2200.0f / 2340.0f}, "new area");
}

TEST(ScreenAreaAdapterTest, WithoutUpdatesEveryFrameOnlyTheStartFits)
{
    Screen::SetResolution(1080, 2340);
    Screen::SetSafeArea(Rect(0, 100, 1080, 2000));
    RectTransform* rect = MakeSafeAreaPanel(false);
    // The starting fit happens in this step even with the flag off.
    engine::Engine::Step(CorvaneTest::FRAME);
    Screen::SetSafeArea(Rect(0, 0, 1080, 2200));
    engine::Engine::Step(CorvaneTest::FRAME);
    // Still 2100 / 2340, about 0.897; following the new area would give about 0.940.
    ExpectVector(rect->GetAnchorMax(), {1, 2100.0f / 2340.0f}, "kept from the start");
}

TEST(ScreenAreaAdapterTest, AScreenWithoutSizeLeavesTheRectangleAndIsRetriedOnceItHasOne)
{
    // With a size of 0 the edges cannot be turned into fractions of the screen.
    Screen::SetResolution(0, 0);
    Screen::SetSafeArea(Rect(0, 0, 1080, 2340));
    RectTransform* rect = MakeSafeAreaPanel();
    engine::Engine::Step(CorvaneTest::FRAME);
    // The centre anchors are those of a new rectangle and the size is the helper's, so nothing was
    // written.
    ExpectVector(rect->GetAnchorMin(), {0.5f, 0.5f}, "no screen");
    ExpectVector(rect->GetSizeDelta(), {30, 40}, "no screen");

    // The same safe area, seen while the screen had no size, is applied once it has one.
    Screen::SetResolution(1080, 2340);
    engine::Engine::Step(CorvaneTest::FRAME);
    ExpectVector(rect->GetSizeDelta(), {0, 0}, "screen found");
    ExpectVector(rect->GetAnchorMax(), {1, 1}, "screen found");
}

TEST(ScreenAreaAdapterTest, WithoutARectTransformItLogsAnErrorAndDoesNothing)
{
    CorvaneTest::LogCapture log;
    // Made without the RectTransform factory, so the object has a plain transform.
    engine::GameObject* object = engine::GameObject::Create("Plain");
    object->AddComponent<ScreenAreaAdapter>();
    engine::Engine::Step(CorvaneTest::FRAME);
    // Adding the component and running a frame must log the error once in total.
    EXPECT_EQ(log.Count(engine::LogType::Error, "ScreenAreaAdapter on \"Plain\" has no RectTransform."), 1);
}

// The screen properties that decide which side the two canvas components measure: portrait counts
// only on a phone platform held upright.
struct Device {
    const char* name;
    engine::Platform platform;
    ScreenOrientation orientation;
    int width, height;
};

void UseDevice(const Device& device)
{
    engine::Application::SetPlatform(device.platform);
    Screen::SetOrientation(device.orientation);
    Screen::SetResolution(device.width, device.height);
}

TEST(ScreenAspectMatchTest, TheMatchFollowsTheAspectBetweenNineSixteenthsAndThreeQuartersOnce)
{
    using engine::Platform;
    struct Case {
        Device device;
        float match;
    };
    // The aspect is width / height in portrait and height / width otherwise, mapped from
    // 0.5625..0.75 to 0..1 and clamped. For 1300 x 2000 it is 0.65, so (0.65 - 0.5625) / 0.1875 =
    // 0.4667. The last two cases do not count as portrait, so 2340 / 1080 = 2.17 is clamped to 1.
    const Case cases[] = {
        {{"portrait phone", Platform::Android, ScreenOrientation::Portrait, 1080, 2340}, 0.0f},
        {{"portrait tablet", Platform::IPhone, ScreenOrientation::Portrait, 1536, 2048}, 1.0f},
        {{"landscape phone", Platform::Android, ScreenOrientation::LandscapeLeft, 2340, 1080}, 0.0f},
        {{"desktop", Platform::Linux, ScreenOrientation::LandscapeLeft, 1920, 1080}, 0.0f},
        {{"three-quarter portrait", Platform::Android, ScreenOrientation::Portrait, 1440, 1920}, 1.0f},
        {{"between the aspects", Platform::Android, ScreenOrientation::Portrait, 1300, 2000}, 0.4666667f},
        // Only upright portrait counts as portrait.
        {{"upside-down phone", Platform::Android, ScreenOrientation::PortraitUpsideDown, 1080, 2340}, 1.0f},
        {{"portrait desktop window", Platform::Linux, ScreenOrientation::Portrait, 1080, 2340}, 1.0f},
    };
    for (const Case& c : cases) {
        UseDevice(c.device);
        engine::GameObject* canvas = engine::GameObject::Create("Canvas");
        // Added before the match component, which looks for a scaler beside it at the moment it is
        // added.
        auto* scaler = canvas->AddComponent<engine::CanvasScaler>();
        canvas->AddComponent<ScreenAspectMatch>();
        // Checked without a step, because the match is set while the component is being added.
        EXPECT_NEAR(scaler->GetMatchWidthOrHeight(), c.match, 1e-5f) << c.device.name;

        // A later rotation is not followed.
        Screen::SetResolution(c.device.height, c.device.width);
        engine::Engine::Step(CorvaneTest::FRAME);
        EXPECT_NEAR(scaler->GetMatchWidthOrHeight(), c.match, 1e-5f) << c.device.name;
    }
}

TEST(ScreenAspectMatchTest, WithoutAScreenSizeOrAScalerNothingIsSet)
{
    CorvaneTest::LogCapture log;
    // One side of 0 is enough to count as no size.
    Screen::SetResolution(1080, 0);
    engine::GameObject* canvas = engine::GameObject::Create("Canvas");
    auto* scaler = canvas->AddComponent<engine::CanvasScaler>();
    // A value the aspect rule was not asked for, so an unwanted write would show.
    scaler->SetMatchWidthOrHeight(0.25f);
    canvas->AddComponent<ScreenAspectMatch>();
    EXPECT_EQ(scaler->GetMatchWidthOrHeight(), 0.25f);

    // Without a scaler the component reports the error when it is added; no frame is needed.
    engine::GameObject::Create("Bare")->AddComponent<ScreenAspectMatch>();
    EXPECT_EQ(log.Count(engine::LogType::Error, "ScreenAspectMatch on \"Bare\" has no CanvasScaler beside it."), 1);
}

TEST(PixelPerfectScalerTest, TheScaleFactorIsTheWholeNumberOfStandardSizesInTheMeasuredSideAndAtLeastOne)
{
    using engine::Platform;
    struct Case {
        Device device;
        float factor;
    };
    // The numbers fit a standard size of 540: 1080 / 540 = 2 and 2160 / 540 = 4, while 1079 / 540
    // is just under 2 and is cut to 1. A portrait phone is measured by its width, the others by
    // their height.
    const Case cases[] = {
        {{"portrait phone measures its width", Platform::Android, ScreenOrientation::Portrait, 1080, 2340}, 2.0f},
        {{"landscape desktop measures its height", Platform::Linux, ScreenOrientation::LandscapeLeft, 3840, 2160},
         4.0f},
        {{"truncated", Platform::Linux, ScreenOrientation::LandscapeLeft, 1920, 1079}, 1.0f},
        // Below the standard size the factor stays 1: 0 would collapse the canvas.
        {{"low landscape display", Platform::Linux, ScreenOrientation::LandscapeLeft, 900, 500}, 1.0f},
        {{"narrow portrait phone", Platform::Android, ScreenOrientation::Portrait, 480, 800}, 1.0f},
    };
    for (const Case& c : cases) {
        UseDevice(c.device);
        engine::GameObject* canvas = engine::GameObject::Create("Canvas");
        auto* scaler = canvas->AddComponent<engine::CanvasScaler>();
        // No case expects -1, so the factor found after the step was written by the component,
        // even where it is 1.
        scaler->SetScaleFactor(-1.0f);
        canvas->AddComponent<PixelPerfectScaler>();
        engine::Engine::Step(CorvaneTest::FRAME);
        EXPECT_EQ(scaler->GetScaleFactor(), c.factor) << c.device.name;
    }
}

TEST(PixelPerfectScalerTest, OnlyAChangeOfTheDisplayResolutionSetsTheFactorAgain)
{
    Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
    // In landscape the height counts: 1080 / 540 = 2.
    Screen::SetResolution(1920, 1080);
    engine::GameObject* canvas = engine::GameObject::Create("Canvas");
    auto* scaler = canvas->AddComponent<engine::CanvasScaler>();
    canvas->AddComponent<PixelPerfectScaler>();
    engine::Engine::Step(CorvaneTest::FRAME);
    ASSERT_EQ(scaler->GetScaleFactor(), 2.0f);

    // A factor set by hand survives a frame, so the component writes only when the resolution
    // differs from the one it last saw.
    scaler->SetScaleFactor(7.0f);
    engine::Engine::Step(CorvaneTest::FRAME);
    EXPECT_EQ(scaler->GetScaleFactor(), 7.0f);

    // The display, not the game's window, is measured.
    Screen::SetCurrentResolution(3840, 2160);
    engine::Engine::Step(CorvaneTest::FRAME);
    // 2160 / 540 = 4, which also replaces the 7 set by hand.
    EXPECT_EQ(scaler->GetScaleFactor(), 4.0f);
}

TEST(CameraScalerTest, AssetsPerUnitFollowTheScreenSizeWithTheScaleNeverBelowOne)
{
    struct Case {
        int width, height;
        int scale, assetsPerUnit;
    };
    // The rows agree with a scale of the smaller of width / 640 and height / 360, cut to a whole
    // number and at least 1, and with 32 * height / (360 * scale) assets per unit, rounded. For
    // 1080 x 2340 the width gives 1.69, so the scale is 1 and the result 32 * 2340 / 360 = 208.
    // For 600 x 300 the scale is raised to 1 and 26.67 becomes 27.
    const Case cases[] = {
        {1920, 1080, 3, 32},
        {1080, 2340, 1, 208},
        {600, 300, 1, 27},
        {1280, 720, 2, 32},
        {2560, 1440, 4, 32},
    };
    for (const Case& c : cases) {
        // The calculation is checked by itself first, then through the component and a frame, so a
        // failure shows which of the two is off.
        EXPECT_EQ(CameraScaler::ScaleFor(c.width, c.height), c.scale) << c.width << "x" << c.height;
        Screen::SetResolution(c.width, c.height);
        engine::GameObject* object = engine::GameObject::Create("Camera");
        auto* camera = object->AddComponent<engine::PixelPerfectCamera>();
        object->AddComponent<CameraScaler>();
        engine::Engine::Step(CorvaneTest::FRAME);
        EXPECT_EQ(camera->GetAssetsPerUnit(), c.assetsPerUnit) << c.width << "x" << c.height;
    }
}

TEST(CameraScalerTest, AnUnchangedScreenIsLeftAloneAndAScreenWithoutSizeIsRetried)
{
    // Without a size there is nothing to work out, and the frame must leave the camera as it was.
    Screen::SetResolution(0, 0);
    engine::GameObject* object = engine::GameObject::Create("Camera");
    auto* camera = object->AddComponent<engine::PixelPerfectCamera>();
    object->AddComponent<CameraScaler>();
    engine::Engine::Step(CorvaneTest::FRAME);
    // The value the camera had before the scaler wrote anything.
    EXPECT_EQ(camera->GetAssetsPerUnit(), 100);

    Screen::SetResolution(1920, 1080);
    engine::Engine::Step(CorvaneTest::FRAME);
    EXPECT_EQ(camera->GetAssetsPerUnit(), 32);
    // Differs from the calculated 32, so it shows whether the next frame writes again although the
    // screen is the same.
    camera->SetAssetsPerUnit(16);
    engine::Engine::Step(CorvaneTest::FRAME);
    EXPECT_EQ(camera->GetAssetsPerUnit(), 16);
}

TEST(ScreenAdaptationTemplateTest, TemplatesCarryTheComponentsWithTheirSettings)
{
    // The template names its components by type, so both sets of types have to be registered
    // before it is loaded.
    engine::RegisterBuiltInTypes();
    Corvane::UI::RegisterUiComponentTypes();
    engine::Application::SetPlatform(engine::Platform::Android);
    Screen::SetOrientation(ScreenOrientation::Portrait);
    Screen::SetResolution(1080, 2340);
    Screen::SetSafeArea(Rect(0, 100, 1080, 2000));

    CorvaneTest::GameFolder folder;
    // CanvasScaler is listed ahead of the two components that need it beside them. The fields
    // given here differ from what the other tests use, so the checks show that they were read from
    // the template.
    folder.Write("Assets/Res/Hud.template", R"({"name": "Hud",
        "transform": {"type": "RectTransform"},
        "components": [{"type": "CanvasScaler"}, {"type": "ScreenAspectMatch"},
                       {"type": "PixelPerfectScaler", "fields": {"standardSize": 360}},
                       {"type": "DesktopSystemUISizeModifier", "fields": {"shrike": 1.5}}],
        "children": [{"name": "Safe", "transform": {"type": "RectTransform"},
                      "components": [{"type": "ScreenAreaAdapter", "fields": {"updateEveryFrame": false}}]}]})");
    engine::CatalogHandle handle = engine::Catalog::LoadAssetAsync<engine::GameObject>("Assets/Res/Hud.template");
    // Blocks until the load has finished; the result is used on the next line.
    handle.WaitForCompletion();
    engine::GameObject* hud = engine::Instantiate(*handle.Result<engine::GameObject>());
    engine::Engine::Step(CorvaneTest::FRAME);

    // The template's standard size of 360 gives 1080 / 360 = 3, where the size used in the tests
    // above would give 2.
    EXPECT_EQ(hud->GetComponent<engine::CanvasScaler>()->GetScaleFactor(), 3.0f);
    // 1080 / 2340 is about 0.46, below nine sixteenths, so the match is 0.
    EXPECT_EQ(hud->GetComponent<engine::CanvasScaler>()->GetMatchWidthOrHeight(), 0.0f);
    EXPECT_EQ(hud->GetComponent<Corvane::UI::DesktopSystemUISizeModifier>()->Shrike(), 1.5f);
    engine::GameObject* safe = hud->GetTransform()->GetChild(0)->GetGameObject();
    EXPECT_FALSE(safe->GetComponent<ScreenAreaAdapter>()->UpdateEveryFrame);
    // The child is fitted at its start although its template turns the updates off: (100 + 2000) /
    // 2340.
    ExpectVector(dynamic_cast<RectTransform*>(safe->GetTransform())->GetAnchorMax(), {1, 2100.0f / 2340.0f},
                 "safe child");
    // Released last, after the checks on the object made from the loaded template.
    handle.Release();
}

} // namespace
