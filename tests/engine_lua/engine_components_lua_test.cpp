// Components from Lua: looked up and added by class table or registered name, along the engine's paths, and the UI
// and render components' own members.
#include "engine_lua/engine_types_lua.h"

#include "tests/support/log_capture.h"

#include "lua_interop/interop.h"

#include "engine/game_object.h"
#include "engine/rect_transform.h"

#include <gmock/gmock.h>

#include <initializer_list>
#include <string>
#include <string_view>

namespace {

using ::testing::HasSubstr;

// Registers the math, object and component bindings but not the animation ones, so chunks in these
// tests cannot use the animator.
class EngineComponentsLuaTest : public ::testing::Test {
protected:
    EngineComponentsLuaTest()
    {
        Corvane::RegisterEngineMath(lua);
        Corvane::RegisterEngineObjects(lua);
        Corvane::RegisterEngineComponents(lua);
    }

    // The first value returned decides; a chunk without a return value has nothing to read.
    bool Check(std::string_view code) { return lua.DoString(code, "check").front().As<bool>(); }

    // Each chunk returns true.
    void ExpectEach(std::initializer_list<const char*> chunks)
    {
        // All chunks run in the same state and see globals left by earlier ones. A failing chunk
        // is printed and the rest still run.
        for (const char* code : chunks)
            EXPECT_TRUE(Check(code)) << code;
    }

    // Runs the code under pcall and returns the error text, or "no error" so that an unexpected
    // success shows up in the failure message. The code must be whole statements: a syntax error
    // would break the wrapper itself and so escape the pcall, and a trailing Lua comment would
    // swallow the closing "end)".
    std::string ErrorOf(std::string_view code)
    {
        return lua.DoString(std::string("local ok, e = pcall(function() ") + std::string(code) +
                                " end) return ok and 'no error' or tostring(e)",
                            "error")
            .front()
            .As<std::string>();
    }

    interop::State lua;
    CorvaneTest::LogCapture log;
};

// A class table and a registered name name the same type; a base class finds the derived one, which reaches Lua as
// its own class.
TEST_F(EngineComponentsLuaTest, ComponentsAreAddedAndFoundByClassTableOrName)
{
    // These are globals on purpose, as locals would be gone when the next chunk runs.
    lua.DoString("go = Engine.GameObject.Create('Icon')\n"
                 "image = go:AddComponent('Image')\n"
                 "particles = go:AddComponent(Engine.ParticleSystem)",
                 "add");
    // getmetatable yields a string here because the metatable has a __metatable field, which Lua
    // returns in place of the table.
    EXPECT_TRUE(Check("return getmetatable(image) == 'Engine.Image'"
                      " and getmetatable(particles) == 'Engine.ParticleSystem'"));
    // rawequal bypasses any __eq, so a lookup must return the very same Lua value and not a second
    // wrapper for the same component. The transform is a component too and comes first, which
    // makes the image the second of three.
    ExpectEach({
        "return rawequal(go:GetComponent(Engine.Image), image)",
        "return rawequal(go:GetComponent('Image'), image)",
        "return rawequal(go:GetComponent(Engine.Graphic), image)",
        "return rawequal(go:GetComponent(Engine.Behaviour), image)",
        "return rawequal(go:GetComponent(Engine.Transform), go.transform)",
        "return rawequal(go:GetComponent(Engine.Component), go.transform)",
        "return go:GetComponent(Engine.SpriteRenderer) == nil and go:GetComponent('TrailRenderer') == nil",
        "return rawequal(image:GetComponent(Engine.ParticleSystem), particles)",
        "local all = go:GetComponents(Engine.Component) return #all == 3 and rawequal(all[2], image)",
    });
}

// root -> middle (inactive) -> leaf; an image on each.
TEST_F(EngineComponentsLuaTest, LookupsInChildrenAndParentsTakeTheIncludeInactiveFlag)
{
    // Only middle is switched off. The leaf keeps its own active flag but counts as inactive
    // because of its parent.
    lua.DoString("root = Engine.GameObject.Create('root')\n"
                 "middle = Engine.GameObject.Create('middle'); middle.transform:SetParent(root.transform)\n"
                 "leaf = Engine.GameObject.Create('leaf'); leaf.transform:SetParent(middle.transform)\n"
                 "atRoot, atMiddle, atLeaf = root:AddComponent('Image'), middle:AddComponent('Image'), "
                 "leaf:AddComponent('Image')\n"
                 "middle:SetActive(false)",
                 "hierarchy");
    // Without the flag, a search from the root finds its own image alone, and a search upwards
    // from the leaf passes over leaf and middle to reach the root. With it, all three are found,
    // the root first when going down. Both directions include the object on which the search
    // starts.
    ExpectEach({
        "return #root:GetComponentsInChildren(Engine.Image) == 1",
        "local all = root:GetComponentsInChildren(Engine.Image, true)\n"
        "return #all == 3 and rawequal(all[1], atRoot) and rawequal(all[3], atLeaf)",
        "return middle:GetComponentInChildren(Engine.Image) == nil",
        "return rawequal(middle:GetComponentInChildren(Engine.Image, true), atMiddle)",
        "return rawequal(leaf:GetComponentInParent(Engine.Graphic), atRoot)",
        "return rawequal(leaf:GetComponentInParent('Image', true), atLeaf)",
        "return #atLeaf:GetComponentsInParent(Engine.Image, true) == 3 and #leaf:GetComponentsInParent('Image') == 1",
    });
}

TEST_F(EngineComponentsLuaTest, WhatNamesNoComponentTypeIsABadArgument)
{
    lua.DoString("go = Engine.GameObject.Create('o')", "object");
    // The messages separate an unknown name, a class that is not a component and a value of the
    // wrong kind. Graphic and Transform are a further case: lookups accept them, but they cannot
    // be added.
    const std::pair<const char*, const char*> cases[] = {
        {"go:GetComponent('Nope')", "no component type is named 'Nope'"},
        {"go:GetComponent(Engine.Vector3)", "Engine.Vector3 is no component class"},
        {"go:GetComponent(42)", "component class or type name expected, got number"},
        {"go:GetComponentsInChildren({})", "component class or type name expected, got table"},
        {"go:AddComponent(Engine.Graphic)", "Engine.Graphic cannot be added"},
        {"go:AddComponent(Engine.Transform)", "Engine.Transform cannot be added"},
    };
    // Matching a part of the text leaves room for the position that Lua may put in front of an
    // error message.
    for (const auto& [code, message] : cases)
        EXPECT_THAT(ErrorOf(code), HasSubstr(message)) << code;
}

TEST_F(EngineComponentsLuaTest, UiAndRenderComponentsShowTheirOwnMembers)
{
    // Created by the host so that the object has a rect transform.
    lua.Set("ui", engine::RectTransform::CreateGameObject("Panel"));
    // Outcomes are stored in globals for the checks below, while the components stay local. The
    // particle system holds no particles, so a plain Stop is enough for isStopped to be true.
    lua.DoString("local rt = ui.transform\n"
                 "rtName = getmetatable(rt)\n"
                 "rt.sizeDelta = Engine.Vector2(40, 20); rt.anchoredPosition = Engine.Vector2(5, 6)\n"
                 "local image = ui:AddComponent(Engine.Image)\n"
                 "image.color = Engine.Color(1, 0, 0); image.enabled = false\n"
                 "imageState = image.color == Engine.Color(1, 0, 0) and not image.enabled and image.sprite == nil\n"
                 "local ps = ui:AddComponent('ParticleSystem'); ps:Play()\n"
                 "local trail = ui:AddComponent('TrailRenderer'); trail.emitting = false\n"
                 "renderState = ps.isPlaying and not trail.emitting and trail.enabled\n"
                 "ps:Stop(); renderState = renderState and ps.isStopped",
                 "members");
    // The transform reaches Lua as its actual class, which is what makes sizeDelta and the
    // anchored position available on it.
    EXPECT_EQ(lua.Get<std::string>("rtName"), "Engine.RectTransform");
    // The transform is fetched anew, so the values must have been written to the engine's object
    // and not just to the earlier chunk's local.
    EXPECT_TRUE(Check("return ui.transform.sizeDelta == Engine.Vector2(40, 20)"
                      " and ui.transform.anchoredPosition == Engine.Vector2(5, 6)"));
    EXPECT_TRUE(lua.Get<bool>("imageState"));
    EXPECT_TRUE(lua.Get<bool>("renderState"));
}

} // namespace
