// Binding data fields: each kind written into a Lua instance, missing objects, holes, dotted asset paths.
#include "tests/lua/lua_test_support.h"

#include "lua_binding/lua_binding_data.h"

#include "asset/asset_reference.h"

#include "core/errors.h"

#include "asset/asset_instance.h"
#include "asset/asset_service.h"

#include "engine/engine.h"
#include "engine/game_object.h"

#include <gmock/gmock.h>

using namespace Corvane;
using namespace Corvane::LuaBindingData;
using namespace CorvaneTest;
using ::testing::HasSubstr;

namespace {

// A plain Lua table plays the part of the instance. Entries write into it through the C++ handle,
// and the checks read it back as the global instance, so they see the values as Lua code would.
class LuaBindingDataTest : public LuaHostTest {
protected:
    void SetUp() override
    {
        // The host has to run before Lua() can be used for the table below.
        m_host = StartHost();
        m_instance = Lua().NewTable();
        Lua().Set("instance", m_instance);
    }

    template <class T>
    T Read(const char* expression) const
    {
        return Eval<T>(std::string("return ") + expression);
    }

    // The kind of entry is named by the caller and the value's type is deduced. The entry is gone
    // when this returns, so the checks see only what was written into the table.
    template <class Data, class V>
    void Apply(const char* field, V value)
    {
        Data data;
        data.FieldName = field;
        data.Data = std::move(value);
        data.ApplyToLuaInstance(m_instance);
    }

    // Declared before the table so that it is destroyed after it: the handle is released while the
    // Lua state is still held.
    std::shared_ptr<LuaVM> m_host;
    interop::Table m_instance;
};

TEST_F(LuaBindingDataTest, PlainKindsKeepTheirLuaTypes)
{
    Apply<LuaBindingBooleanData>("flag", true);
    Apply<LuaBindingIntegerData>("count", 3);
    Apply<LuaBindingNumberData>("speed", 3.0);
    Apply<LuaBindingStringData>("title", std::string("hi"));
    // Only the asset kind reads a dotted name as a path.
    Apply<LuaBindingIntegerData>("a.b", 1);

    EXPECT_TRUE(Read<bool>("instance.flag == true"));
    // In Lua 3 == 3.0 is true, so equality alone would not tell an integer from a float; math.type
    // does.
    EXPECT_TRUE(Read<bool>("math.type(instance.count) == 'integer' and instance.count == 3"));
    EXPECT_TRUE(Read<bool>("math.type(instance.speed) == 'float' and instance.speed == 3.0"));
    EXPECT_TRUE(Read<bool>("instance.title == 'hi'"));
    EXPECT_TRUE(Read<bool>("instance['a.b'] == 1 and instance.a == nil"));
}

TEST_F(LuaBindingDataTest, ALiveObjectIsWrittenAsItselfAndAMissingOneOnlyWarns)
{
    engine::GameObject* object = engine::GameObject::Create("Target");
    const engine::Ref<engine::Object> target(object);
    Apply<LuaBindingObjectData>("target", target);
    EXPECT_TRUE(Read<bool>("instance.target.name == 'Target'"));

    // A marker value: it shows that a missing object leaves the field as it was and does not set
    // it to nil.
    Lua().DoString("instance.target = 'kept'", "reset");
    // Takes effect at once, without a frame step. The reference held here now points to a
    // destroyed object and must be treated like the empty one in the last call.
    engine::Object::DestroyImmediate(object);
    Apply<LuaBindingObjectData>("target", target);
    Apply<LuaBindingObjectData>("none", engine::Ref<engine::Object>());

    EXPECT_TRUE(Read<bool>("instance.target == 'kept' and instance.none == nil"));
    EXPECT_EQ(log.Count(engine::LogType::Warning, "Field target value is null!"), 1);
    EXPECT_EQ(log.Count(engine::LogType::Warning, "Field none value is null!"), 1);
}

TEST_F(LuaBindingDataTest, AnObjectArrayIsAFreshTableWithHolesForMissingElements)
{
    engine::GameObject* first = engine::GameObject::Create("First");
    engine::GameObject* third = engine::GameObject::Create("Third");
    LuaBindingObjectArrayData data;
    data.FieldName = "items";
    data.Data = {engine::Ref<engine::Object>(first), engine::Ref<engine::Object>(), engine::Ref<engine::Object>(third)};

    // Applied twice, with the first table kept in between. Refilling the old table would make the
    // two the same and fail the last check.
    data.ApplyToLuaInstance(m_instance);
    Lua().DoString("previous = instance.items", "keep");
    data.ApplyToLuaInstance(m_instance);

    // The elements are checked one by one because Lua's length operator has no fixed answer for a
    // table with a hole in it.
    EXPECT_TRUE(Read<bool>("instance.items[1].name == 'First' and instance.items[2] == nil and "
                           "instance.items[3].name == 'Third'"));
    EXPECT_TRUE(Read<bool>("previous ~= instance.items"));
}

// Elements go in without a liveness test: a destroyed one keeps its place, and using it is the destroyed-object error.
TEST_F(LuaBindingDataTest, ADestroyedArrayElementKeepsItsPlaceAndRaisesWhenUsed)
{
    engine::GameObject* first = engine::GameObject::Create("First");
    engine::GameObject* gone = engine::GameObject::Create("Gone");
    LuaBindingObjectArrayData data;
    data.FieldName = "items";
    data.Data = {engine::Ref<engine::Object>(first), engine::Ref<engine::Object>(gone)};
    engine::Object::Destroy(gone);
    engine::Engine::Step(FRAME); // its memory goes at the end of the frame

    data.ApplyToLuaInstance(m_instance);

    // Here the length can be relied on, as both places are filled. The second holds a userdata
    // although its object is gone.
    EXPECT_TRUE(Read<bool>("#instance.items == 2 and type(instance.items[2]) == 'userdata'"));
    EXPECT_FALSE(Read<bool>("Engine.Object.IsAlive(instance.items[2])"));
    // pcall returns false and then the message; select(2, ...) keeps the message.
    const std::string message = Read<std::string>("select(2, pcall(function() return instance.items[2].name end))");
    EXPECT_THAT(message, HasSubstr("attempt to use a destroyed Engine.Object"));
}

TEST_F(LuaBindingDataTest, AnAssetReferenceGoesToItsDottedPathWhichMustExist)
{
    Lua().DoString("instance.res = {}", "res");
    LuaBindingAssetReferenceData data;
    data.FieldName = "res.icon";
    data.Data = std::make_shared<Asset::AssetReference>();

    // The name is split at the dot: res is looked up in the instance and icon is set inside it. No
    // key "res.icon" may appear on the instance itself.
    data.ApplyToLuaInstance(m_instance);
    EXPECT_TRUE(Read<bool>("instance.res.icon ~= nil and instance['res.icon'] == nil"));

    data.FieldName = "missing.icon";
    // Nothing named missing is in the instance, and the path is not created on the way.
    EXPECT_THROW(data.ApplyToLuaInstance(m_instance), InvalidOperationException);
    EXPECT_NO_THROW(data.Destroy());
}

// Loading a real asset needs the folders that this base fixture provides.
class LuaBindingAssetDataTest : public LuaAssetHostTest {};

// The entry holds the reference it hands to Lua; destroying the entry gives that reference's count back.
TEST_F(LuaBindingAssetDataTest, DestroyGivesTheReferencesCountBack)
{
    folders.shipped.Write("Assets/Res/Text/Note.txt", "note");
    LuaBindingAssetReferenceData data;
    data.FieldName = "note";
    data.Data = Asset::AssetService::Get()->LoadTextAsset("Text/Note.txt");
    // Taken before Destroy, so that the count can still be read afterwards.
    const auto entry = data.Data->Asset();
    const interop::Table instance = Lua().NewTable();
    Lua().Set("instance", instance);

    data.ApplyToLuaInstance(instance);
    EXPECT_EQ(Eval<std::string>("return instance.note:GetTextAsset().text"), "note");
    // Still 1 after the hand-over and after use from Lua: passing the reference on adds no count,
    // so the one Destroy is enough to reach 0.
    EXPECT_EQ(entry->GetRefCount(), 1);
    data.Destroy();
    EXPECT_EQ(entry->GetRefCount(), 0);
}

} // namespace
