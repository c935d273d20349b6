// The file upload against a loopback server: the copy and its part on the wire, fields in order and encoded, the
// outcome in the log, no copy left behind, uploads at once that keep their own copies, and a copy that fails at once.
#include "network/http_file_upload.h"

#include "tests/support/game_folder.h"
#include "tests/support/log_capture.h"
#include "tests/support/loopback_http_server.h"

#include "engine/thread_pool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

using namespace CorvaneTest;
using Corvane::Common::Utility;
using engine::LogType;
using ::testing::UnorderedElementsAre;

namespace {

namespace fs = std::filesystem;

class HttpFileUploadTest : public ::testing::Test {
protected:
    HttpFileUploadTest() { folders.persistent.Write("error.log", "first entry\n"); }

    std::string Source() const { return folders.persistent.Join("error.log"); }

    // No copy of any name is left under the persistent folder.
    bool NoCopyLeft() const
    {
        for (const auto& entry : fs::directory_iterator(folders.persistent.Path())) {
            if (entry.path().filename().string().starts_with("upload."))
                return false;
        }
        return true;
    }

    DataFolders folders;
    LoopbackHttpServer server;
    LogCapture log;
};

TEST_F(HttpFileUploadTest, TheCopyIsPostedAsOnePartWithTheFieldsInOrder)
{
    server.SetUploadReply(HttpReply::Ok("thanks", "text/plain"));

    Utility::HttpFileUpload(server.Url("/log?app=demo"), {{"device", "Pat's tablet"}, {"os", "Linux 6"}, {"mode", "dev"}},
                            Source());
    // The copy is made before the call returns: a later write to the file is not sent.
    folders.persistent.Write("error.log", "rewritten\n");
    engine::ThreadPool::Drain();

    const auto uploads = server.Uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].method, "POST");
    EXPECT_EQ(uploads[0].target, "/log?app=demo&device=Pat%27s%20tablet&os=Linux%206&mode=dev");
    ASSERT_EQ(uploads[0].parts.size(), 1u);
    EXPECT_EQ(uploads[0].parts[0].name, "file");
    EXPECT_EQ(uploads[0].parts[0].fileName, "upload.log");
    EXPECT_EQ(uploads[0].parts[0].contentType, "application/octet-stream");
    EXPECT_EQ(uploads[0].parts[0].content, "first entry\n");
    EXPECT_EQ(log.Count(LogType::Log, "thanks"), 1);
    EXPECT_TRUE(NoCopyLeft());
}

TEST_F(HttpFileUploadTest, AFailedUploadIsOneErrorAndTheCopyStillGoes)
{
    server.SetUploadReply(HttpReply::Status(503, "busy"));

    Utility::HttpFileUpload(server.Url("/log"), {}, Source());
    engine::ThreadPool::Drain();

    EXPECT_EQ(log.Count(LogType::Error, "Upload failed: HTTP 503: busy"), 1);
    EXPECT_EQ(log.Count(LogType::Error), 1);
    EXPECT_TRUE(NoCopyLeft());
}

TEST_F(HttpFileUploadTest, UploadsAtOnceKeepTheirOwnCopies)
{
    server.SetUploadReply(HttpReply::Slow("ok", std::chrono::milliseconds(100)));
    folders.persistent.Write("last-error.log", "older entries\n");

    Utility::HttpFileUpload(server.Url("/log"), {}, Source());
    Utility::HttpFileUpload(server.Url("/log"), {}, folders.persistent.Join("last-error.log"));
    engine::ThreadPool::Drain();

    const auto uploads = server.Uploads();
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_THAT((std::vector<std::string>{uploads[0].parts.at(0).content, uploads[1].parts.at(0).content}),
                UnorderedElementsAre("first entry\n", "older entries\n"));
    EXPECT_EQ(uploads[1].parts.at(0).fileName, "upload.log");
    EXPECT_TRUE(NoCopyLeft());
}

TEST_F(HttpFileUploadTest, ACopyThatFailsThrowsAndQueuesNothing)
{
    EXPECT_THROW(Utility::HttpFileUpload(server.Url("/log"), {}, folders.persistent.Join("none.log")),
                 fs::filesystem_error);
    engine::ThreadPool::Drain();

    EXPECT_TRUE(server.Uploads().empty());
    EXPECT_TRUE(NoCopyLeft());
    // The name it had claimed is free again.
    Utility::HttpFileUpload(server.Url("/log"), {}, Source());
    engine::ThreadPool::Drain();
    ASSERT_EQ(server.Uploads().size(), 1u);
}

} // namespace
