// Static-text labels made from templates: filled once as they wake, in the language of that moment.
#include "ui/i18n_service.h"
#include "ui/static_i18n_text.h"
#include "ui/ui_component_types.h"

#include "tests/support/game_folder.h"
#include "tests/support/log_capture.h"

#include "core/host_service_manager.h"

#include "engine/built_in/built_in_types.h"
#include "engine/catalog/catalog.h"
#include "engine/documents/instantiate.h"
#include "engine/game_object.h"
#include "engine/ui/rich_text_label.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Corvane::Common::HostServiceManager;
using Corvane::UI::i18n::I18nService;
using Corvane::UI::i18n::StaticI18nText;
using engine::LogType;

// Writes a small template with a RichTextLabel and a StaticI18nText into a temporary game folder,
// loads it through the catalog and instantiates it, so that the filler wakes as it would in a
// game. Waking happens inside MakeLabel, so the text it leaves is already final when that returns.
// A test that wants a text from the table must therefore call RegisterService first. The log
// capture lets the tests check the reports as well as the text.
class StaticI18nTextTest : public ::testing::Test {
protected:
    StaticI18nTextTest()
    {
        // Both registrations must come before MakeLabel loads a template, since its JSON names the
        // components by strings such as "StaticI18nText".
        engine::RegisterBuiltInTypes();
        Corvane::UI::RegisterUiComponentTypes();
        HostServiceManager::Initialize();
    }

    ~StaticI18nTextTest() override
    {
        // Handles are released while the services still run. m_folder and m_log are declared
        // before m_templates, so they are destroyed after it.
        for (engine::CatalogHandle& handle : m_templates)
            handle.Release();
        HostServiceManager::Shutdown();
    }

    std::shared_ptr<I18nService> RegisterService()
    {
        // No test chooses English first: "title" reads "Armoury" until ChangeCurrentLanguage("fr")
        // makes it "Armurerie".
        auto service = std::make_shared<I18nService>(nlohmann::ordered_json::parse(
            R"({"title": {"key": "title", "en": "Armoury", "fr": "Armurerie"},
                "buy": {"key": "buy", "en": "Buy", "fr": "Acheter"}})"));
        HostServiceManager::Register(service);
        return service;
    }

    // A label "Caption" whose template text is "template", with the given components after the label.
    engine::GameObject* MakeLabel(const std::string& fillerFields, bool withLabel = true)
    {
        // The number of handles held so far keeps the keys apart: Label0 for the first label of a
        // test, Label1 for the second.
        const std::string key = "Assets/Res/Label" + std::to_string(m_templates.size()) + ".template";
        // The comma belongs to the label's entry, so leaving the label out still gives valid JSON.
        const std::string label = withLabel ? R"({"type": "RichTextLabel", "fields": {"text": "template"}},)" : "";
        m_folder.Write(key, R"({"name": "Caption", "components": [)" + label +
                                R"({"type": "StaticI18nText", "fields": )" + fillerFields + "}]}");
        m_templates.push_back(engine::Catalog::LoadAssetAsync<engine::GameObject>(key));
        // The load is asynchronous, so the wait has to come before Result is dereferenced.
        m_templates.back().WaitForCompletion();
        return engine::Instantiate(*m_templates.back().Result<engine::GameObject>());
    }

    static std::string TextOf(const engine::GameObject* object)
    {
        // The object must have a RichTextLabel, since the pointer is not checked.
        return object->GetComponent<engine::RichTextLabel>()->GetText();
    }

    CorvaneTest::GameFolder m_folder;
    CorvaneTest::LogCapture m_log;

private:
    std::vector<engine::CatalogHandle> m_templates;
};

TEST_F(StaticI18nTextTest, ALabelIsFilledOnceAsItWakes)
{
    const std::shared_ptr<I18nService> service = RegisterService();
    engine::GameObject* before = MakeLabel(R"({"key": "title"})");
    EXPECT_EQ(TextOf(before), "Armoury");

    // Neither the language nor the key refreshes a label that has woken.
    service->ChangeCurrentLanguage("fr");
    before->GetComponent<StaticI18nText>()->SetKey("buy");
    EXPECT_EQ(TextOf(before), "Armoury");
    EXPECT_EQ(before->GetComponent<StaticI18nText>()->Key(), "buy");

    // A label made after the change shows the new language's column.
    EXPECT_EQ(TextOf(MakeLabel(R"({"key": "title"})")), "Armurerie");
}

TEST_F(StaticI18nTextTest, AnInactiveLabelIsFilledWhenItFirstBecomesActive)
{
    const std::shared_ptr<I18nService> service = RegisterService();
    engine::GameObject* label = MakeLabel(R"({"key": "title"})");
    label->SetActive(false);
    // The clone of an inactive object is inactive too, so its filler has not woken yet and fills
    // the label only at SetActive(true), after the language has changed.
    engine::GameObject* late = engine::Instantiate(*label);
    EXPECT_EQ(TextOf(late), "Armoury");  // cloned with the text it had
    service->ChangeCurrentLanguage("fr");
    late->SetActive(true);
    EXPECT_EQ(TextOf(late), "Armurerie");
}

TEST_F(StaticI18nTextTest, ALabelThatTheLuaProgramSetsKeepsItsTemplateText)
{
    RegisterService();
    // The key is in the table and the service is registered, so forceDynamic alone is what keeps
    // the text.
    engine::GameObject* label = MakeLabel(R"({"key": "title", "forceDynamic": true})");
    EXPECT_TRUE(label->GetComponent<StaticI18nText>()->ForceDynamic());
    EXPECT_EQ(TextOf(label), "template");
    EXPECT_EQ(m_log.Count(LogType::Warning), 0);
}

TEST_F(StaticI18nTextTest, AKeyNotInTheTableEmptiesTheLabelWithAWarning)
{
    RegisterService();
    // Keys are case-sensitive: "Title" does not find "title", and the label ends empty instead of
    // keeping "template".
    EXPECT_EQ(TextOf(MakeLabel(R"({"key": "Title"})")), "");
    EXPECT_EQ(m_log.Count(LogType::Warning, "key Title not present in static-i18n config"), 1);
}

TEST_F(StaticI18nTextTest, ALabelThatWakesBeforeTheServiceKeepsItsTemplateText)
{
    // Without the service the filler leaves the text alone, unlike an unknown key, which empties
    // it.
    EXPECT_EQ(TextOf(MakeLabel(R"({"key": "title"})")), "template");
    EXPECT_EQ(m_log.Count(LogType::Error, "Service 13 not exist!"), 1);
}

TEST_F(StaticI18nTextTest, AFillerWithoutALabelReportsItAndWakesNormally)
{
    RegisterService();
    engine::GameObject* object = MakeLabel(R"({"key": "title"})", false);
    EXPECT_NE(object->GetComponent<StaticI18nText>(), nullptr);
    // Comparing the whole list also proves that no other error was logged. "(Clone)" is what
    // Instantiate appends to the template's name.
    EXPECT_EQ(m_log.Messages(LogType::Error),
              (std::vector<std::string>{"StaticI18nText on \"Caption(Clone)\" has no RichTextLabel beside it."}));
}

} // namespace
