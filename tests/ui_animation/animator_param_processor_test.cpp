// Setting one animator parameter from stored values: by the parameter's type, only on a match, never toggling, and
// without an animator or controller nothing breaks.
#include "ui_animation/animator_param_processor.h"

#include "tests/support/log_capture.h"

#include "core/errors.h"

#include "engine/animation/animator.h"
#include "engine/assets/animator_controller.h"
#include "engine/game_object.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using Corvane::Common::AnimatorParamProcessor;
using engine::Animator;
using engine::LogType;
using Type = engine::AnimatorControllerParameterType;
using Value = AnimatorParamProcessor::AnimatorParameterValue;

// Applies a processor to a real animator whose controller has one parameter of each type, then
// reads all four back as one line, so that a write to the wrong one shows as well. The stored
// values are the same for every name, which leaves the parameter's type in the controller to
// decide which of them is used. The last test takes another way in: it reads the processor from
// JSON, with a small document context that resolves the reference to the animator.
class AnimatorParamProcessorTest : public ::testing::Test {
protected:
    AnimatorParamProcessorTest()
    {
        controller.AddParameter("Speed", Type::Float);
        controller.AddParameter("Mode", Type::Int);
        controller.AddParameter("Grounded", Type::Bool);
        controller.AddParameter("Jump", Type::Trigger);
        animator = engine::GameObject::Create("Hero")->AddComponent<Animator>();
        animator->SetRuntimeAnimatorController(&controller);
    }

    // Fills in all three values whatever the parameter's type, and none equals the reset state of
    // 0, 0 and false. For("Mode") must set 7 and leave Speed at 0 although fV is 0.75.
    static Value For(const char* name) { return Value{Animator::StringToHash(name), 0.75f, 7, true}; }

    // The four parameters as one readable line.
    std::string Parameters() const
    {
        // GetBool also reads a trigger, which is true while it is set. The expected lines rely on
        // fmt writing 0.75f as "0.75" and 0.0f as "0".
        return fmt::format("Speed={0} Mode={1} Grounded={2} Jump={3}", animator->GetFloat("Speed"),
                           animator->GetInteger("Mode"), animator->GetBool("Grounded"), animator->GetBool("Jump"));
    }

    engine::AnimatorController controller;
    Animator* animator = nullptr;
    CorvaneTest::LogCapture log;
};

TEST_F(AnimatorParamProcessorTest, SetsTheValueOfTheParametersTypeAndNothingElse)
{
    struct Case {
        const char* parameter;
        const char* after;
    };
    const Case cases[] = {
        {"Speed", "Speed=0.75 Mode=0 Grounded=false Jump=false"},
        {"Mode", "Speed=0 Mode=7 Grounded=false Jump=false"},
        {"Grounded", "Speed=0 Mode=0 Grounded=true Jump=false"},
        // The trigger is set; fV, iV and bV go nowhere.
        {"Jump", "Speed=0 Mode=0 Grounded=false Jump=true"},
        // A name the controller lacks changes nothing.
        {"Missing", "Speed=0 Mode=0 Grounded=false Jump=false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameter);
        // The cases share one animator, so each must start from cleared parameters. Otherwise the
        // 0.75 of the first case would still stand in the line of the second.
        animator->SetFloat("Speed", 0.0f);
        animator->SetInteger("Mode", 0);
        animator->SetBool("Grounded", false);
        animator->ResetTrigger("Jump");
        AnimatorParamProcessor(animator, For(c.parameter)).Apply();
        EXPECT_EQ(Parameters(), c.after);
    }
    // Not even the animator's own warning about an unknown parameter: no lookup is made for it.
    EXPECT_EQ(log.Count(LogType::Warning) + log.Count(LogType::Error), 0);
}

TEST_F(AnimatorParamProcessorTest, ApplyingABoolTwiceLeavesItSet)
{
    // A toggle would be back at false after the second Apply. The clearing processor below checks
    // the same from the other side, ending at false after two calls.
    const AnimatorParamProcessor processor(animator, For("Grounded"));
    processor.Apply();
    processor.Apply();
    EXPECT_TRUE(animator->GetBool("Grounded"));

    const AnimatorParamProcessor clear(animator, Value{Animator::StringToHash("Grounded"), 0.0f, 0, false});
    clear.Apply();
    clear.Apply();
    EXPECT_FALSE(animator->GetBool("Grounded"));
}

TEST_F(AnimatorParamProcessorTest, WithoutAControllerNothingHappensAndWithoutAnAnimatorAnErrorIsLogged)
{
    // With no controller there is no parameter to match, so Apply returns quietly, whereas having
    // no animator counts as an error.
    animator->SetRuntimeAnimatorController(nullptr);
    AnimatorParamProcessor(animator, For("Speed")).Apply();
    EXPECT_EQ(log.Count(LogType::Error), 0);

    AnimatorParamProcessor().Apply();
    EXPECT_EQ(log.CountContaining(LogType::Error, "AnimatorParamProcessor has no animator"), 1);

    // This processor had a valid animator when it was made. Apply has to notice that the object
    // has since been destroyed, which raises the count from 1 to 2.
    const AnimatorParamProcessor orphan(animator, For("Speed"));
    // The fixture's animator pointer dangles from here on, so nothing after this line may use it.
    engine::Object::DestroyImmediate(animator->GetGameObject());
    orphan.Apply();
    EXPECT_EQ(log.CountContaining(LogType::Error, "AnimatorParamProcessor has no animator"), 2);
}

TEST_F(AnimatorParamProcessorTest, AParameterOfAnUnknownTypeIsAnArgumentOutOfRange)
{
    engine::AnimatorController odd;
    // The cast makes a value that is none of the known parameter types. The name does match, so
    // Apply gets as far as choosing by type and throws there.
    odd.AddParameter("Odd", static_cast<Type>(2));
    animator->SetRuntimeAnimatorController(&odd);
    EXPECT_THROW(AnimatorParamProcessor(animator, For("Odd")).Apply(), Corvane::ArgumentOutOfRangeException);
}

// The document resolves {"ref": 1} to the hero's animator.
class OneAnimatorDocument final : public engine::DocumentContext {
public:
    explicit OneAnimatorDocument(Animator* animator) : m_animator(animator) {}
    const std::string& Key() const override { return m_key; }
    // Only id 1 is known. Any other reference resolves to null.
    engine::Object* FindLocal(std::int64_t id) const override { return id == 1 ? m_animator : nullptr; }
    engine::Object* LoadDependencyByGuid(const std::string&, const engine::AssetType&) override { return nullptr; }
    engine::Object* LoadDependencyByKey(const std::string&, const engine::AssetType&) override { return nullptr; }
    void AddLocal(std::int64_t, engine::Object*) override {}

private:
    Animator* m_animator;
    // Key() returns a reference to this string, so it has to live as long as the context.
    std::string m_key = "Assets/Res/UI/Hero.template";
};

TEST_F(AnimatorParamProcessorTest, DocumentsGiveTheAnimatorAndTheValues)
{
    // Doubled braces are fmt's way of writing a literal one, and {0} becomes the hash of "Mode":
    // the document stores the parameter as a number and not by name.
    const auto document = nlohmann::json::parse(
        fmt::format(R"({{"ani": {{"ref": 1}}, "paramValue": {{"NameHash": {0}, "fV": 2.5, "iV": -3, "bV": true}}}})",
                    Animator::StringToHash("Mode")));
    OneAnimatorDocument context(animator);
    AnimatorParamProcessor processor;
    engine::FieldTraits<AnimatorParamProcessor>::Read(document, processor, context);

    // The {"ref": 1} went through FindLocal and came back as the hero's animator.
    EXPECT_EQ(processor.GetAnimator(), animator);
    const Value& value = processor.GetParamValue();
    EXPECT_EQ(value.NameHash, Animator::StringToHash("Mode"));
    EXPECT_EQ(value.fV, 2.5f);
    EXPECT_EQ(value.iV, -3);
    EXPECT_TRUE(value.bV);
    // "Mode" is an Int, so of the stored 2.5, -3 and true only -3 is used.
    processor.Apply();
    EXPECT_EQ(animator->GetInteger("Mode"), -3);
}

} // namespace
