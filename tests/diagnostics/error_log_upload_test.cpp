// The log upload against a loopback server: which file, the five fields in order, the settings that shape them,
// and the cases that send nothing and say nothing.
#include "diagnostics/error_log_to_file.h"

#include "core/host_service_manager.h"
#include "core/ini_read.h"

#include "tests/diagnostics/error_log_test_support.h"
#include "tests/support/game_folder.h"
#include "tests/support/log_capture.h"
#include "tests/support/loopback_http_server.h"

#include "engine/application.h"
#include "engine/device_info.h"
#include "engine/thread_pool.h"

#include <gtest/gtest.h>

using namespace CorvaneTest;
using Corvane::Common::HostServiceManager;
using Corvane::Common::IniRead;
using Corvane::DebugUtil::ErrorLogToFile;

namespace {

// The tests put log files into temporary folders, point the settings at a loopback server, ask for
// an upload and then compare what the server received. The upload passes through the thread pool,
// so the pool is drained before the server is read. Device name, system and version are fixed
// because they appear in the request; the settings and device data are process-wide and are reset
// at the end.
class ErrorLogUploadTest : public ::testing::Test {
protected:
    ErrorLogUploadTest()
    {
        folders.persistent.Write("error.log", "this run\n");
        // The apostrophe and the space have to arrive percent-encoded, as %27 and %20.
        engine::DeviceInfo::Current().deviceName = "Pat's phone";
        engine::DeviceInfo::Current().operatingSystem = "Linux 6.1";
        engine::Application::SetVersion("1.4.2");
    }
    ~ErrorLogUploadTest() override
    {
        IniRead::SetSystemSetting(nullptr);
        engine::DeviceInfo::Current() = engine::DeviceInfo::Headless();
    }

    // The added lines land in the DEBUG section after the address, so a test can set further keys
    // there. Mode comes back as the request's "other" field.
    void Settings(const std::string& debugLines)
    {
        IniRead::SetSystemSetting(IniRead::ParseText("[GAME]\nMode = Beta\n[DEBUG]\nLogUploadUrl = " +
                                                     server.Url("/logs") + "\n" + debugLines));
    }

    DataFolders folders;
    LoopbackHttpServer server;
    LogCapture log;
};

TEST_F(ErrorLogUploadTest, EitherLogGoesWithTheFieldsInOrder)
{
    folders.persistent.Write("last-error.log", "the run before\n");
    struct Case {
        bool currentLog;
        const char* debugLines;
        const char* content;
        const char* whoami;
    };
    // The first row leaves LogUploadWhoami out and so expects the default; the second sets it and
    // asks for the previous log.
    const Case cases[] = {
        {true, "", "this run\n", "velmorax"},
        {false, "LogUploadWhoami = qa-team\n", "the run before\n", "qa-team"},
    };
    std::size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        Settings(c.debugLines);

        ErrorLogToFile::Upload(c.currentLog);
        engine::ThreadPool::Drain();

        const auto uploads = server.Uploads();
        // The server keeps earlier uploads, so the total must grow by exactly one per row.
        // Stopping here also protects back() from an empty list.
        ASSERT_EQ(uploads.size(), ++sent);
        EXPECT_EQ(uploads.back().target, std::string("/logs?device=Pat%27s%20phone&os=Linux%206.1&version=1.4.2&other=Beta"
                                                 "&whoami=") + c.whoami);
        ASSERT_EQ(uploads.back().parts.size(), 1u);
        EXPECT_EQ(uploads.back().parts[0].content, c.content);
    }
}

TEST_F(ErrorLogUploadTest, NothingToSendSendsNothingAndLogsNothing)
{
    struct Case {
        const char* name;
        bool settings;
    };
    const Case cases[] = {{"no previous log", true}, {"no settings read", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IniRead::SetSystemSetting(nullptr);
        if (c.settings)
            Settings("");
        log.Clear();

        // With settings, the previous log is requested, which does not exist. Without them, the
        // current log is requested, which does, so the missing settings alone must stop the
        // upload.
        ErrorLogToFile::Upload(c.settings ? false : true);
        engine::ThreadPool::Drain();

        EXPECT_TRUE(server.Uploads().empty());
        EXPECT_TRUE(log.Entries().empty());
    }
}

TEST_F(ErrorLogUploadTest, WhileTheLogIsKeptTheCurrentOneGoesWithWhatWasJustLogged)
{
    Settings("");
    HostServiceManager::Initialize();
    // It keeps "this run" as the previous log and starts an empty one.
    HostServiceManager::Register(std::make_shared<ErrorLogToFile>());
    engine::Log::Warning("just before the upload");

    ErrorLogToFile::Upload(true);
    engine::ThreadPool::Drain();
    // Shut down before the checks, so that a failing ASSERT cannot leave the service registered
    // for the next test.
    HostServiceManager::Shutdown();

    const auto uploads = server.Uploads();
    ASSERT_EQ(uploads.size(), 1u);
    ASSERT_EQ(uploads[0].parts.size(), 1u);
    // The exact match also shows that "this run" is no longer in the current log and that the new
    // entry reached the file before it was read.
    EXPECT_EQ(Unstamped(uploads[0].parts[0].content), "[stamp] [WARNING]: just before the upload\n");
}

} // namespace
