// LuaBinding: the instance made at wake, the life cycle forwarded, editor data from documents, the Lua surface.
#include "tests/lua/lua_test_support.h"

#include "lua_binding/event_component_types.h"
#include "lua_binding/lua_binding.h"
#include "lua_binding/lua_enable_binding.h"

#include "asset/asset_reference.h"
#include "asset/asset_service.h"

#include "engine/engine.h"
#include "engine/game_object.h"

#include <gmock/gmock.h>

using namespace Corvane;
using namespace CorvaneTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// These tests drive LuaBinding through real engine objects: they activate, step, recycle or
// destroy an object, or build one from a template document, and then look at what reached Lua. The
// evidence is mostly a shared trace, which the Lua test modules append to and TraceLines reads
// back, so the order of its lines is the order of the calls. Other checks evaluate Lua expressions
// on the bound instance or count messages in the log. Component types are registered in SetUp,
// before a test adds a binding or loads a template that names one.
class LuaBindingTest : public LuaAssetHostTest {
protected:
    void SetUp() override
    {
        LuaAssetHostTest::SetUp();
        RegisterLuaBindingComponentTypes();
        // Trace becomes a Lua global, so the chunks in the tests can call Trace.clear and
        // Trace.add directly; require caches modules, so it is the same table the test scripts
        // get.
        Lua().DoString("Trace = require 'test.Trace'", "trace");
    }

    // An active object whose binding wakes with this LuaFile.
    engine::GameObject* Bound(const std::string& luaFile, bool withEnableBinding = false)
    {
        // The object is switched off before the binding is added, because activation wakes the
        // binding and LuaFile has to be set by then.
        engine::GameObject* object = engine::GameObject::Create("Bound");
        object->SetActive(false);
        object->AddComponent<LuaBinding>()->LuaFile = luaFile;
        if (withEnableBinding)
            object->AddComponent<LuaEnableBinding>();
        object->SetActive(true);
        return object;
    }

    // Writes a one-component document under Assets/Res and loads it by the key relative to that
    // folder. The binding text is pasted in as the component's fields, so it must be a complete
    // JSON object.
    std::shared_ptr<Asset::AssetReference> Template(const std::string& key, const std::string& binding)
    {
        folders.shipped.Write("Assets/Res/" + key,
                              R"({"name": "Item", "id": 1, "components": [{"type": "LuaBinding", "fields": )" + binding + "}]}");
        return Asset::AssetService::Get()->LoadGameObject(key);
    }
};

TEST_F(LuaBindingTest, WakeMakesTheInstanceNamesItAndCallsAwakeThenStart)
{
    engine::GameObject* object = Bound("test.Probe");
    auto* binding = object->GetComponent<LuaBinding>();
    ASSERT_TRUE(binding->LuaInstance());
    Lua().Set("instance", binding->LuaInstance());
    // The module path is kept whole in fullname, while name holds its last part.
    EXPECT_TRUE(Eval<bool>("return instance.name == 'Probe' and instance.fullname == 'test.Probe'"));
    // Follows the link from the instance to its host binding and back again, which shows that both
    // ends refer to each other.
    EXPECT_TRUE(Eval<bool>("return instance.__HostBinding.LuaInstance == instance"));
    EXPECT_TRUE(Eval<bool>("return instance.gameObject.name == 'Bound'"));
    EXPECT_NE(binding->CachedClass(), nullptr);
    // Awake has already run when activation returns; start waits for the engine step below.
    EXPECT_THAT(TraceLines(), ElementsAre("Probe awake"));

    engine::Engine::Step(FRAME);
    EXPECT_THAT(TraceLines(), ElementsAre("Probe awake", "Probe start"));
}

TEST_F(LuaBindingTest, TheShortNameDropsModuleAndPathPrefixes)
{
    for (const char* file : {"Hero", "ui.hud.Hero", "ui/hud/Hero"})
        EXPECT_EQ(LuaBinding::ShortName(file), "Hero") << file;
}

TEST_F(LuaBindingTest, DestroyIsForwardedOnlyWhileTheRegistryIsUp)
{
    engine::GameObject* object = Bound("test.Probe");
    engine::Object::DestroyImmediate(object);
    EXPECT_THAT(TraceLines(), ElementsAre("Probe awake", "Probe destroy"));

    // Clearing here keeps the first object's lines out of the second expectation.
    Lua().DoString("Trace.clear()", "clear");
    engine::GameObject* late = Bound("test.Probe");
    // With the services shut down first, destroying the object adds no "Probe destroy" line after
    // those of the shutdown itself.
    Common::HostServiceManager::Shutdown();
    engine::Object::DestroyImmediate(late);
    EXPECT_THAT(TraceLines(), ElementsAre("Probe awake", "shutdown", "clearCache"));
}

TEST_F(LuaBindingTest, ModulesThatMakeNoInstanceLeaveTheBindingInertWithOneError)
{
    // An empty LuaFile means no script was asked for and logs nothing, while a module that yields
    // no instance logs one error.
    struct Case {
        const char* luaFile;
        int errors;
    };
    for (const Case& c : {Case{"", 0}, Case{"test.NotAClass", 1}, Case{"test.NoInstance", 1}}) {
        log.Clear();
        engine::GameObject* object = Bound(c.luaFile);
        // Stepping and destroying inside the loop puts the later life cycle calls under the same
        // error count, so an inert binding must stay quiet through them too.
        engine::Engine::Step(FRAME);
        engine::Object::DestroyImmediate(object);
        EXPECT_EQ(log.Count(engine::LogType::Error), c.errors) << c.luaFile;
    }
    EXPECT_THAT(TraceLines(), IsEmpty());
}

TEST_F(LuaBindingTest, TheFirstActivationIsNotForwardedButLaterOnesAre)
{
    // The enable binding is present from the start, yet the trace goes from awake to start without
    // an enable line; the off and on switch afterwards yields one line each.
    engine::GameObject* object = Bound("test.Probe", true);
    engine::Engine::Step(FRAME);
    object->SetActive(false);
    object->SetActive(true);
    EXPECT_THAT(TraceLines(), ElementsAre("Probe awake", "Probe start", "Probe disable", "Probe enable"));
}

TEST_F(LuaBindingTest, EditorDataFromATemplateReachesTheInstanceOfEveryCopy)
{
    folders.shipped.Write("Assets/Res/a.txt", "asset");
    // The manifest ties the guid used by the icon entry to the text file, so the reference can be
    // resolved.
    folders.shipped.WriteManifest({{"a1", "Assets/Res/a.txt"}});
    const auto item = Template("Item.template", R"({"luaFile": "test.Probe", "luaData": [
        {"kind": "LuaBindingBooleanData", "fieldName": "flag", "data": true},
        {"kind": "LuaBindingIntegerData", "fieldName": "count", "fieldType": "int", "data": 7},
        {"kind": "LuaBindingNumberData", "fieldName": "speed", "data": 1.5},
        {"kind": "LuaBindingStringData", "fieldName": "title", "data": "shop"},
        {"kind": "LuaBindingObjectData", "fieldName": "self", "data": {"ref": 1}},
        {"kind": "LuaBindingObjectArrayData", "fieldName": "list", "data": [{"ref": 1}, null]},
        {"kind": "LuaBindingAssetReferenceData", "fieldName": "icon", "data": {"guid": "a1"}}]})");
    // The document's root object carries id 1 for the references above.
    ASSERT_TRUE(item);
    engine::GameObject* copy = item->Instantiate(nullptr, false);
    ASSERT_NE(copy, nullptr);
    Lua().Set("instance", copy->GetComponent<LuaBinding>()->LuaInstance());
    // In Lua 7 == 7.0 is true, so math.type is needed to show that the count arrived as an
    // integer.
    EXPECT_TRUE(Eval<bool>("return instance.flag == true and math.type(instance.count) == 'integer' and "
                           "instance.count == 7 and instance.speed == 1.5 and instance.title == 'shop'"));
    // The reference to id 1 resolves to the copy's own game object, and the null element of the
    // array reads as nil.
    EXPECT_TRUE(Eval<bool>("return instance.self == instance.gameObject and instance.list[1] == instance.gameObject "
                           "and instance.list[2] == nil"));
    EXPECT_TRUE(Eval<bool>("return instance.icon:GetTextAsset().text == 'asset'"));
}

TEST_F(LuaBindingTest, AnUnknownKindOfDataFailsTheLoadNamingIt)
{
    const auto item = Template("Bad.template", R"({"luaFile": "test.Probe", "luaData": [{"kind": "Nope", "fieldName": "x"}]})");
    // Loading the template still gives an item; the bad entry shows when it is instantiated, which
    // returns null.
    ASSERT_TRUE(item);
    EXPECT_EQ(item->Instantiate(nullptr, false), nullptr);
    // The message is searched for among all logged errors, so the test does not depend on how many
    // there are or on their order.
    bool named = false;
    for (const std::string& message : log.Messages(engine::LogType::Error))
        named = named || message.find("\"Nope\" is no kind of binding data") != std::string::npos;
    EXPECT_TRUE(named);
}

TEST_F(LuaBindingTest, TheLuaProgramBindsAndSyncsABindingWithoutALuaFile)
{
    engine::GameObject* object = Bound("");
    auto* binding = object->GetComponent<LuaBinding>();
    auto data = std::make_unique<LuaBindingData::LuaBindingIntegerData>();
    data->FieldName = "level";
    data->Data = 3;
    // LuaData owns its entries, so the unique pointer is moved in and data is empty afterwards.
    binding->LuaData.push_back(std::move(data));
    Lua().Set("binding", binding);
    // The level is set to 0 before Sync, so the traced 3 can only come from the binding data. No
    // awake line appears: Bind attaches the instance without calling it, and Start is called by
    // hand.
    Lua().DoString(R"(
        local Probe = require "test.Probe"
        local instance = Probe.new(binding.gameObject)
        binding.LuaClass = Probe
        binding:Bind(instance)
        instance.level = 0
        binding:Sync()
        Trace.add("level", instance.level, binding.CachedClass.ClassMetaTable == Probe)
        binding:Start()
    )", "bind");
    EXPECT_THAT(TraceLines(), ElementsAre("level 3 true", "Probe start"));
    EXPECT_THROW(Lua().DoString("binding:Bind(nil)", "nil"), interop::LuaError);
}

} // namespace

namespace {

TEST_F(LuaBindingTest, RecyclingKeepsTheInstanceAndThePoolTornDownAtQuitCallsNoShutDownProgram)
{
    folders.shipped.Write("Assets/Res/Pooled.template",
                          R"({"name": "Pooled", "components": [{"type": "PoolCacheGO"},
                              {"type": "LuaBinding", "fields": {"luaFile": "test.Probe"}}]})");
    const auto pooled = Asset::AssetService::Get()->LoadGameObject("Pooled.template");
    ASSERT_TRUE(pooled);
    engine::GameObject* copy = pooled->Instantiate(nullptr, false);
    ASSERT_NE(copy, nullptr);
    // The handle is taken before recycling, so the comparison below is about the identity of the
    // instance and not merely its presence.
    const interop::Table instance = copy->GetComponent<LuaBinding>()->LuaInstance();
    Asset::AssetService::Recycle(copy);
    EXPECT_EQ(copy->GetComponent<LuaBinding>()->LuaInstance(), instance);

    Common::HostServiceManager::Shutdown();
    // A step after the shutdown gives deferred work a chance to run; the trace must still hold no
    // "Probe destroy" line.
    engine::Engine::Step(FRAME);
    EXPECT_THAT(TraceLines(), ElementsAre("Probe awake", "Probe recycle", "shutdown", "clearCache"));
}

} // namespace
