// Views as a game's Lua view manager uses them: opening and closing with callbacks, listening to the one-shot
// events, reading the state, and turning interaction control off.
#include "tests/lua/lua_test_support.h"
#include "tests/ui/view_test_support.h"

#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using CorvaneTest::MakeView;
using CorvaneTest::ManualView;
using Status = Corvane::UI::UIViewBase::Status;

// The game's view manager: it opens a view found on an object and notes what it sees.
constexpr const char* VIEW_MANAGER = R"(
    local UIViewBase = Corvane.UI.UIViewBase
    trace = {}
    local function note(text) trace[#trace + 1] = text end
    local function describe(view)
        return "status=" .. view.ViewStatus .. " canvas=" .. tostring(view.Canvas.enabled) ..
            " interactable=" .. tostring(view.CanvasGroup.interactable)
    end

    ViewManager = {}
    function ViewManager.Open(object, name)
        local view = object:GetComponent(UIViewBase)
        view.Showing:Add(function() note(name .. " showing " .. describe(view)) end)
        view.Shown:Add(function() note(name .. " shown " .. describe(view)) end)
        view:Show(function() note(name .. " opened") end)
        return view
    end
    function ViewManager.Close(view, name)
        view.Hiding:Add(function() note(name .. " hiding " .. describe(view)) end)
        view:Hide(function() note(name .. " closed " .. describe(view)) end)
    end
)";

// Runs a small Lua view manager against real view components and checks what a script can see and
// change. Each test makes a ManualView in C++, hands its game object to Lua as a global and lets
// the script show or hide it. EndShow and EndHide then play the part of a presentation that has
// finished, unless the view ends at once. Results come back through Lua globals such as trace and
// calls.
class ViewLuaTest : public CorvaneTest::LuaHostTest {
protected:
    // The host starts in the initialiser, so the Lua state exists before the body runs the view
    // manager in it.
    ViewLuaTest() : host(StartHost()) { Run(VIEW_MANAGER); }

    // Each call is a chunk of its own and its locals end with it, so whatever a later Run or the
    // C++ side needs, such as shop, must be a Lua global.
    void Run(const std::string& code) const { Lua().DoString(code, "game"); }

    std::shared_ptr<Corvane::LuaVM> host;
};

TEST_F(ViewLuaTest, TheViewManagerOpensAndClosesAViewAndEachCallbackRunsOnce)
{
    ManualView* view = MakeView("Shop");
    Lua().Set("shopObject", view->GetGameObject());
    Run(R"(
        local Status = Corvane.UI.UIViewBase.Status
        statuses = table.concat({Status.Showing, Status.Loop, Status.Hiding, Status.Hidden}, ",")
        shop = ViewManager.Open(shopObject, "shop")
        firstStatus = shop.ViewStatus
    )");
    // Open has returned but the presentation has not ended, so the status is still Showing. Lua
    // sees it as a plain integer.
    EXPECT_EQ(Lua().Get<lua_Integer>("firstStatus"), static_cast<lua_Integer>(Status::Showing));
    // Show put its callback into the Shown event behind the handler that Open had added, which is
    // why "shop shown" comes before "shop opened" in the trace.
    view->EndShow();
    Run(R"(ViewManager.Close(shop, "shop"))");
    // The canvas goes off before the Hidden event is raised, so the close callback already sees
    // status=3 and canvas=false.
    view->EndHide();
    // Ended once more, nothing of the first round runs again.
    view->Show();
    view->EndShow();

    const std::vector<std::string> expected = {
        "shop showing status=0 canvas=true interactable=false",
        "shop shown status=1 canvas=true interactable=true",
        "shop opened",
        "shop hiding status=2 canvas=true interactable=false",
        "shop closed status=3 canvas=false interactable=false",
    };
    EXPECT_EQ(Strings("trace"), expected);
    EXPECT_EQ(Lua().Get<std::string>("statuses"), "0,1,2,3");
}

TEST_F(ViewLuaTest, AHandlerRemovedBeforeTheRaiseDoesNotRunAndAFailingOneStopsNoOther)
{
    ManualView* view = MakeView("Bag");
    Lua().Set("bagObject", view->GetGameObject());
    // The broken handler is added first, so that "opened" in calls proves the later ones still
    // run. Remove tells whether it found the function: true the first time, false once it is gone.
    Run(R"(
        bag = bagObject:GetComponent(Corvane.UI.UIViewBase)
        calls = {}
        local function unwanted() calls[#calls + 1] = "unwanted" end
        bag.Shown:Add(function() brokenListener.run() end)
        bag.Shown:Add(unwanted)
        removed = bag.Shown:Remove(unwanted)
        removedAgain = bag.Shown:Remove(unwanted)
        bag:Show(function() calls[#calls + 1] = "opened" end)
    )");
    view->EndShow();

    EXPECT_TRUE(Lua().Get<bool>("removed"));
    EXPECT_FALSE(Lua().Get<bool>("removedAgain"));
    EXPECT_EQ(Strings("calls"), std::vector<std::string>{"opened"});
    // The global brokenListener is nil, so indexing it raises a Lua error when the handler runs.
    // The error is logged and the view still reaches Loop.
    EXPECT_EQ(log.CountContaining(engine::LogType::Exception, "global 'brokenListener'"), 1);
    EXPECT_EQ(view->GetViewStatus(), Status::Loop);
}

TEST_F(ViewLuaTest, AShownHandlerThatReopensAViewWithoutPresentationRunsOnce)
{
    ManualView* view = MakeView("Toast");
    // Show now runs through to Loop before it returns, so the handler's own Show raises Shown
    // again inside the first raise.
    view->endsAtOnce = true;
    Lua().Set("toastObject", view->GetGameObject());
    Run(R"(
        local toast = toastObject:GetComponent(Corvane.UI.UIViewBase)
        reopened, handlerRuns = 0, 0
        toast.Shown:Add(function()
            handlerRuns = handlerRuns + 1
            toast:Show(function() reopened = reopened + 1 end)
        end)
        toast:Show()
    )");

    // The handler was taken off the event before it ran, so the nested raise finds just the new
    // callback and the two do not call each other forever.
    EXPECT_EQ(Lua().Get<lua_Integer>("handlerRuns"), 1);
    EXPECT_EQ(Lua().Get<lua_Integer>("reopened"), 1);
    EXPECT_EQ(view->GetViewStatus(), Status::Loop);
}

TEST_F(ViewLuaTest, ControlInteractableAndSetVisibleFromLuaAndWhatLuaMayNotWrite)
{
    ManualView* view = MakeView("Map");
    ManualView* bare = MakeView("Bare", false, false);
    Lua().Set("mapObject", view->GetGameObject());
    Lua().Set("bareObject", bare->GetGameObject());
    // ControlInteractable goes off before Show, because entering Showing would otherwise set the
    // group's flag to false. The write to ViewStatus sits in a pcall since it is expected to raise
    // an error.
    Run(R"(
        local UIViewBase = Corvane.UI.UIViewBase
        map = mapObject:GetComponent(UIViewBase)
        map.ControlInteractable = false
        map.CanvasGroup.interactable = true
        map:Show()
        map:SetVisible(false)
        statusOk = pcall(function() map.ViewStatus = UIViewBase.Status.Hidden end)
        local bare = bareObject:GetComponent(UIViewBase)
        bareHasCanvas = bare.Canvas ~= nil or bare.CanvasGroup ~= nil
        bare:SetVisible(false)
    )");

    EXPECT_FALSE(view->GetControlInteractable());
    EXPECT_TRUE(view->GetCanvasGroup()->GetInteractable());
    EXPECT_FALSE(view->GetCanvas()->IsEnabled());
    EXPECT_FALSE(view->GetCanvasGroup()->GetBlocksRaycasts());
    // EndShow was never called, so the view is still Showing. SetVisible(false) took away the
    // canvas and the raycasts without touching the status.
    EXPECT_EQ(view->GetViewStatus(), Status::Showing);
    EXPECT_FALSE(Lua().Get<bool>("statusOk"));
    EXPECT_FALSE(Lua().Get<bool>("bareHasCanvas"));
    // One SetVisible on the bare view needs both the canvas and the group, which gives one warning
    // for each.
    EXPECT_EQ(log.CountContaining(engine::LogType::Warning, "The view Bare has no"), 2);
}

} // namespace
