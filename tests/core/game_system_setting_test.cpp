// The settings service: the live settings file kept in step with the shipped one, and the global values.
#include "core/game_system_setting.h"

#include "core/errors.h"
#include "core/host_service_manager.h"
#include "core/ini_read.h"
#include "tests/support/game_folder.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Corvane::GameSystemSetting;
using Corvane::Common::HostServiceManager;
using Corvane::Common::IniRead;
using engine::LogType;

// Checks how the settings service chooses between the shipped Config/SystemSetting.ini and the
// live copy in the persistent folder. Initialize reads the live file, compares its SettingVersion
// with the shipped one, and copies the shipped file over it when it is missing, damaged or of
// another version. Publishing through IniRead comes last, so a failure leaves nothing published.
// Start goes through the registry, which logs an exception; tests that must see the exception, or
// repeat the start, call Initialize themselves. SHIPPED is the usual baseline, with version 2.
constexpr const char* SHIPPED = "; shipped\n[GAME]\nSettingVersion=2\nMode=Development\nMaxInstantiateDuration=0.25\n";

class GameSystemSettingTest : public ::testing::Test {
protected:
    // Only the shipped file is written, so a test that adds no live file sees a first start.
    void SetUp() override { folders.shipped.Write("Config/SystemSetting.ini", SHIPPED); }

    // Registers the service as start-up does, so an exception of Initialize is logged by the registry.
    GameSystemSetting* Start()
    {
        HostServiceManager::Initialize();
        HostServiceManager::Register(std::make_shared<GameSystemSetting>());
        return GameSystemSetting::Get();
    }

    std::string Live() const { return folders.persistent.Read("SystemSetting.ini"); }

    CorvaneTest::DataFolders folders;
    CorvaneTest::LogCapture log;
};

TEST_F(GameSystemSettingTest, AMissingLiveFileIsCopiedFromTheShippedOneAndPublished)
{
    GameSystemSetting* service = Start();

    ASSERT_NE(service, nullptr);
    // The comment line is part of the comparison, so the file must be copied as it is and not
    // written out again from parsed values.
    EXPECT_EQ(Live(), SHIPPED);
    ASSERT_NE(service->SystemSetting(), nullptr);
    // The published settings and those of the service are the same object, not two parses of one
    // file.
    EXPECT_EQ(IniRead::GetSystemSetting().get(), service->SystemSetting());
    EXPECT_EQ(service->SystemSetting()->GetString("GAME", "Mode"), "Development");
    EXPECT_DOUBLE_EQ(service->SystemSetting()->GetDouble("GAME", "MaxInstantiateDuration"), 0.25);
    EXPECT_EQ(log.Count(LogType::Warning), 0);
    EXPECT_EQ(log.Count(LogType::Exception), 0);
}

TEST_F(GameSystemSettingTest, ALiveFileOfTheSameVersionKeepsTheEditsMadeOnTheDevice)
{
    // The version matches, so the file stays as edited: the missing MaxInstantiateDuration is not
    // merged in, and the added DEBUG section is kept.
    const std::string edited = "[GAME]\nSettingVersion=2\nMode=Shipping\n[DEBUG]\nShowFPS=1\n";
    folders.persistent.Write("SystemSetting.ini", edited);

    GameSystemSetting* service = Start();

    EXPECT_EQ(Live(), edited);
    EXPECT_EQ(service->SystemSetting()->GetString("GAME", "Mode"), "Shipping");
    EXPECT_TRUE(service->SystemSetting()->GetBool("DEBUG", "ShowFPS"));
}

TEST_F(GameSystemSettingTest, ALiveFileOfAnotherVersionIsReplacedWhole)
{
    // A version of "2.0" does not equal "2", although the numbers do. In the last case the live
    // file has no GAME section and yields "", while the shipped one has the section without the
    // key and yields null; they differ, so the file is replaced.
    struct Case {
        const char* name;
        const char* live;
        const char* shipped;
    };
    // Versions compare as texts: a missing key (null) and a missing section ("") differ from each other too.
    const std::vector<Case> cases = {
        {"older version", "[GAME]\nSettingVersion=1\nMode=Shipping\n", SHIPPED},
        {"same number, other text", "[GAME]\nSettingVersion=2.0\n", SHIPPED},
        {"no version key", "[GAME]\nMode=Shipping\n", SHIPPED},
        {"no GAME section against a missing key", "[DEBUG]\nShowFPS=true\n", "[GAME]\nMode=Development\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New folders for every case keep its files from deciding the next one. They stand in for
        // the fixture's folders, and the service reads these.
        CorvaneTest::DataFolders fresh;
        fresh.shipped.Write("Config/SystemSetting.ini", c.shipped);
        fresh.persistent.Write("SystemSetting.ini", c.live);

        GameSystemSetting service;
        service.Initialize();

        EXPECT_EQ(fresh.persistent.Read("SystemSetting.ini"), c.shipped);
        // Checks the settings in memory too: after the copy the service must hold the shipped
        // values, not those it parsed from the old live file.
        EXPECT_EQ(service.SystemSetting()->GetString("GAME", "Mode"),
                  IniRead::ParseText(c.shipped)->GetString("GAME", "Mode"));
        EXPECT_EQ(IniRead::GetSystemSetting().get(), service.SystemSetting());
    }
}

TEST_F(GameSystemSettingTest, ADamagedLiveFileIsReplacedWithAWarning)
{
    // Both texts carry version 2 like the shipped file, so the replacement can only come from the
    // failed parse.
    const std::vector<std::string> damaged = {
        "Mode=Shipping\n[GAME]\nSettingVersion=2\n",             // a key before any section
        "[GAME]\nSettingVersion=2\nMode=A\nMode=B\n",            // a repeated key
    };
    for (const std::string& live : damaged) {
        SCOPED_TRACE(live);
        folders.persistent.Write("SystemSetting.ini", live);
        log.Clear();

        GameSystemSetting service;
        service.Initialize();

        EXPECT_EQ(Live(), SHIPPED);
        ASSERT_NE(service.SystemSetting(), nullptr);
        EXPECT_EQ(service.SystemSetting()->GetString("GAME", "Mode"), "Development");
        const std::vector<std::string> warnings = log.Messages(LogType::Warning);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("cannot be parsed"), std::string::npos) << warnings[0];
    }
}

TEST_F(GameSystemSettingTest, AMissingShippedFileFailsInitializeAndPublishesNothing)
{
    std::filesystem::remove(folders.shipped.Path() / "Config" / "SystemSetting.ini");

    GameSystemSetting* service = Start();

    // The registry logged the failure and keeps the service.
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(log.Count(LogType::Exception), 1);
    // Nothing is half done: no settings in the service, none published, and no live file created.
    EXPECT_EQ(service->SystemSetting(), nullptr);
    EXPECT_EQ(IniRead::GetSystemSetting(), nullptr);
    EXPECT_FALSE(folders.persistent.Exists("SystemSetting.ini"));
}

TEST_F(GameSystemSettingTest, ADamagedShippedFileFailsInitializeAfterTheLiveFileWasRead)
{
    folders.shipped.Write("Config/SystemSetting.ini", "[GAME]\nSettingVersion=3\nSettingVersion=4\n");
    // The live file is sound, but the shipped one repeats SettingVersion and throws when it is
    // parsed for the comparison.
    folders.persistent.Write("SystemSetting.ini", "[GAME]\nSettingVersion=2\nMode=Shipping\n");

    GameSystemSetting service;
    EXPECT_THROW(service.Initialize(), Corvane::FormatException);

    // The live settings were already stored when the exception came, and publishing had not been
    // reached. After a failed start the service can therefore hold settings while IniRead has
    // none.
    ASSERT_NE(service.SystemSetting(), nullptr);
    EXPECT_EQ(service.SystemSetting()->GetString("GAME", "Mode"), "Shipping");
    EXPECT_EQ(IniRead::GetSystemSetting(), nullptr);
}

TEST_F(GameSystemSettingTest, ThePersistentOverrideOfTheShippedFileIsNotConsulted)
{
    // Were Config/SystemSetting.ini under the persistent folder taken as the shipped copy, its version would match.
    folders.persistent.Write("Config/SystemSetting.ini", "[GAME]\nSettingVersion=1\n");
    // The live version 1 equals the override's and differs from the shipped 2. The live file is
    // replaced, so the comparison used the shipped folder.
    folders.persistent.Write("SystemSetting.ini", "[GAME]\nSettingVersion=1\nMode=Shipping\n");

    GameSystemSetting service;
    service.Initialize();

    EXPECT_EQ(Live(), SHIPPED);
}

TEST_F(GameSystemSettingTest, GlobalValuesAreSetOnceAndAMissingKeyWarns)
{
    GameSystemSetting* service = Start();

    service->SetValue("server", "eu-1");
    EXPECT_EQ(service->GetValue("server"), "eu-1");
    // A second value for a key is refused with an exception, and the first one stays.
    EXPECT_THROW(service->SetValue("server", "us-2"), Corvane::ArgumentException);
    EXPECT_EQ(service->GetValue("server"), "eu-1");

    // A missing key does not throw: it gives an empty text and one warning that names the key.
    EXPECT_EQ(service->GetValue("channel"), "");
    EXPECT_EQ(log.Messages(LogType::Warning),
              (std::vector<std::string>{"Not found key in global values : channel"}));

    // Keys are exact: another case is another key.
    service->SetValue("Server", "");
    // An empty value that was set counts as found, so the warning count stays at the one from
    // "channel". A caller cannot tell the two cases apart by the result alone.
    EXPECT_EQ(service->GetValue("Server"), "");
    EXPECT_EQ(log.Count(LogType::Warning), 1);
}

TEST_F(GameSystemSettingTest, CopyToPersistentReplacesTheFileWithTheShippedBytes)
{
    // The byte order mark and the CRLF line ends would show any conversion on the way, and the
    // longer old content would leave a tail if the target were not cut first.
    const std::string shipped = "\xEF\xBB\xBF[GAME]\r\nSettingVersion=9\r\n";
    folders.shipped.Write("Config/Extra.ini", shipped);
    folders.persistent.Write("extra.ini", "old content that is longer than the new one");

    // The source is given without folder or extension and resolves to Config/Extra.ini of the
    // shipped data, while the target is a full path.
    GameSystemSetting::CopyToPersistent("Extra", folders.persistent.Join("extra.ini"));

    EXPECT_EQ(folders.persistent.Read("extra.ini"), shipped);
}

} // namespace
