// The static-text lookup: cells by language, escaped line breaks, and what a missing key or language gives.
#include "ui/i18n_service.h"

#include "tests/support/log_capture.h"

#include "core/host_service_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Corvane::UI::i18n::I18nService;
using CorvaneTest::LogCapture;
using engine::LogType;
using nlohmann::ordered_json;

// As the configuration-table reader makes it: rows by key, cells by column.
ordered_json Content()
{
    // Checks the text service directly, without Lua or files, on a table built in memory. The rows
    // cover each kind of cell: text with escapes, numbers, a boolean, null, a list, and a row that
    // is no object. A log capture beside the service tells an empty text that is expected from one
    // that is missing, since the latter warns. The last test goes through the service manager
    // instead, and so has to initialize it and shut it down. In this raw string "\\n" is a
    // backslash and an n after parsing, while "\n" is a real line break.
    return ordered_json::parse(R"({
        "title": {"key": "title", "en": "Armoury", "fr": "Armurerie"},
        "hint": {"key": "hint", "en": "Tap to buy\\nHold to preview", "fr": "Touchez"},
        "path": {"key": "path", "en": "C:\\temp \\t end\\"},
        "poem": {"key": "poem", "en": "one\ntwo"},
        "count": {"key": "count", "en": 3},
        "price": {"key": "price", "en": 1.5},
        "huge": {"key": "huge", "en": 1e300},
        "flag": {"key": "flag", "en": true},
        "none": {"key": "none", "en": null},
        "list": {"key": "list", "en": [1, "a"]},
        "flat": "not a row"
    })");
}

TEST(I18nServiceTest, CellsOfTheCurrentLanguageBecomeText)
{
    struct Case {
        const char* key;
        std::string text;
    };
    // "huge" lies beyond the range of a float, so it has to be printed as a double. "none" is a
    // null cell: it gives an empty text like a missing one, but without a warning.
    const std::vector<Case> cases = {
        {"title", "Armoury"},
        {"hint", "Tap to buy\nHold to preview"},     // backslash-n written in the table is a line break
        {"path", "C:\\temp \\t end\\"},       // every other backslash stays as written
        {"poem", "one\ntwo"},                         // a real line break is kept
        {"count", "3"},
        {"huge", "1e+300"},
        {"flag", "true"},
        {"none", ""},
        {"list", "[1,\"a\"]"},
    };
    // Opened before the service is made, so a warning during construction would count too.
    LogCapture log;
    const I18nService service(Content());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(service.GetText(c.key), c.text);
    }
    EXPECT_EQ(log.Count(LogType::Warning), 0);
}

TEST(I18nServiceTest, SinglePrecisionNumbersPrintAsWritten)
{
    // A "number" column holds floats: 0.1 is not printed as the double it widened to.
    const I18nService service(ordered_json{{"speed", {{"en", static_cast<double>(0.1f)}}}, {"price", {{"en", 1.5}}}});
    // Widened to double, 0.1f is about 0.10000000149; the shortest text that reads back as the
    // same float is 0.1.
    EXPECT_EQ(service.GetText("speed"), "0.1");
    EXPECT_EQ(service.GetText("price"), "1.5");
}

TEST(I18nServiceTest, ALanguageChangeAppliesToLaterLookupsWithoutACheck)
{
    LogCapture log;
    I18nService service(Content());
    // English is the language before any change.
    EXPECT_EQ(service.CurrentLanguage(), "en");

    service.ChangeCurrentLanguage("fr");
    EXPECT_EQ(service.GetText("title"), "Armurerie");
    EXPECT_EQ(service.GetText("hint"), "Touchez");
    // No row has a column "xx", yet the change is accepted. A complaint would come from a lookup,
    // and none follows here.
    service.ChangeCurrentLanguage("xx");
    EXPECT_EQ(service.CurrentLanguage(), "xx");

    EXPECT_EQ(log.Messages(LogType::Warning),
              (std::vector<std::string>{"Static text language : fr", "Static text language : xx"}));
}

TEST(I18nServiceTest, MissingTextsAreEmptyWithOneWarningPerLookup)
{
    struct Case {
        const char* name;
        ordered_json content;
        const char* lang;
        const char* key;
        std::string warning;
    };
    // "Title" differs from the key "title" only in case, so keys are case-sensitive. A null
    // content stands for a table that could not be loaded. A missing column and a row that is no
    // object share one message, which names the language.
    const std::vector<Case> cases = {
        {"unknown key", Content(), "en", "Title", "key Title not present in static-i18n config"},
        {"no table at start-up", nullptr, "en", "title", "key title not present in static-i18n config"},
        {"no column of that language", Content(), "de", "title",
         "key title has no text in language de in static-i18n config"},
        {"a row that is no object", Content(), "en", "flat",
         "key flat has no text in language en in static-i18n config"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        I18nService service(c.content);
        service.ChangeCurrentLanguage(c.lang);
        // Opened after the language change, whose own warning would otherwise be in the list.
        LogCapture log;
        EXPECT_EQ(service.GetText(c.key), "");
        // The second lookup warns again: a missing key is not remembered.
        EXPECT_EQ(service.GetText(c.key), "");
        EXPECT_EQ(log.Messages(LogType::Warning), (std::vector<std::string>{c.warning, c.warning}));
    }
}

TEST(I18nServiceTest, TheRegisteredServiceIsInSlot13)
{
    using Corvane::Common::HostServiceManager;
    LogCapture log;
    // Starts the manager with the slot empty, so the lookup below returns null and logs an error.
    HostServiceManager::Initialize();
    EXPECT_EQ(I18nService::Get(), nullptr);
    EXPECT_EQ(log.Count(LogType::Error, "Service 13 not exist!"), 1);

    auto service = std::make_shared<I18nService>(Content());
    HostServiceManager::Register(service);
    EXPECT_EQ(I18nService::Get(), service.get());
    // The typed getter and the lookup by slot must reach the same object.
    EXPECT_EQ(HostServiceManager::Get<I18nService>(HostServiceManager::ServiceType::I18N), service.get());
    // Ends the registration, so the service does not stay behind for later tests in this process.
    HostServiceManager::Shutdown();
}

} // namespace
