// The event asset: its typed value, a damaged type, and loading one from a game folder.
#include "tests/asset/asset_test_support.h"

#include "core/errors.h"
#include "core/event_instance.h"

namespace CorvaneTest {
namespace {

using Corvane::EventAsset::EventInstance;
using Corvane::EventAsset::EventParam;
using Type = EventParam::ParamType;

// Sets a parameter's fields directly or loads an event from a JSON document, then reads the value
// back through the variant that GetValue or Value returns. The type alone picks the variant's
// alternative, so the other fields keep their contents and are ignored. Loading does not check the
// type, and a bad one surfaces only when the value is read. The loading tests need the event type
// registered first, which their fixture does in its constructor.
TEST(EventParamTest, TheValueIsTheFieldThatTheTypeSelects)
{
    EventParam param;
    param.Int = 7;
    param.Float = 2.5f;
    param.Str = "text";

    param.Type = Type::Int;
    EXPECT_EQ(std::get<std::int32_t>(param.GetValue()), 7);
    param.Type = Type::Float;
    EXPECT_FLOAT_EQ(std::get<float>(param.GetValue()), 2.5f);
    param.Type = Type::String;
    EXPECT_EQ(std::get<std::string>(param.GetValue()), "text");
    param.Type = Type::None;
    EXPECT_TRUE(std::holds_alternative<std::monostate>(param.GetValue()));
}

TEST(EventParamTest, AnEmptyAssetReferenceIsTheValueItself)
{
    EventParam param;
    param.Type = Type::AssetRef;
    const auto value = std::get<std::shared_ptr<Corvane::Asset::AssetReference>>(param.GetValue());
    // Pointer equality: the value shares the parameter's own reference object, which exists even
    // though no GUID was set.
    EXPECT_EQ(value, param.AssetRef);
    ASSERT_NE(value, nullptr);
    EXPECT_FALSE(value->GUIDValid());
}

TEST(EventParamTest, ADamagedTypeIsOutOfRange)
{
    EventParam param;
    // The cast puts 9 into the enum without a check, as a damaged document would.
    param.Type = static_cast<Type>(9);
    EXPECT_THROW(param.GetValue(), Corvane::ArgumentOutOfRangeException);
}

TEST(EventParamTest, ACopyNamesTheSameAssetWithAReferenceOfItsOwn)
{
    EventParam param;
    param.AssetRef = std::make_shared<Corvane::Asset::AssetReference>("abc");
    const EventParam copy = param;
    // This compares pointers, so copying must clone the reference. A shared one would let a change
    // through the copy reach the original.
    EXPECT_NE(copy.AssetRef, param.AssetRef);
    EXPECT_EQ(copy.AssetRef->AssetGUID(), "abc");
}

class EventAssetTest : public AssetWorld {
protected:
    EventAssetTest() { EventInstance::RegisterType(); }
};

TEST_F(EventAssetTest, AnEventAssetLoadsFromItsDocument)
{
    folders.shipped.Write("Assets/Res/Events/Hit.asset",
          R"({"type": "EventInstance", "eventName": "Hit", "param": {"type": 4, "assetRef": {"guid": "beef"}, "int": 3}})");
    auto reference = Assets().Load<EventInstance>("Events/Hit.asset");
    auto* event = reference->GetScriptableObject<EventInstance>();
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->EventName(), "Hit");
    EXPECT_EQ(event->Param().Type, Type::AssetRef);
    // Type 4 selects the asset reference, yet the unselected int 3 is kept as well.
    EXPECT_EQ(event->Param().Int, 3);
    const auto value = std::get<std::shared_ptr<Corvane::Asset::AssetReference>>(event->Value());
    EXPECT_EQ(value->AssetGUID(), "beef");
}

TEST_F(EventAssetTest, ADamagedTypeLoadsButItsValueIsOutOfRange)
{
    folders.shipped.Write("Assets/Res/Events/Broken.asset", R"({"type": "EventInstance", "eventName": "Broken", "param": {"type": 9}})");
    auto reference = Assets().Load<EventInstance>("Events/Broken.asset");
    auto* event = reference->GetScriptableObject<EventInstance>();
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->EventName(), "Broken");
    EXPECT_THROW(event->Value(), Corvane::ArgumentOutOfRangeException);
}

} // namespace
} // namespace CorvaneTest
