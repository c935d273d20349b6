// The file loader on Android, where shipped files are read by HTTP GET: a loopback server serves the game folder, and
// the persistent copy still takes precedence.
#include "tests/asset/asset_test_support.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/real_time_frames.h"

#include "asset/file_loader.h"

#include "engine/application.h"
#include "engine/log.h"

#include <filesystem>
#include <iterator>
#include <optional>
#include <string>

namespace CorvaneTest {
namespace {

using Corvane::Asset::FileBytes;
using Corvane::Asset::FileLoader;
using engine::Application;

// Switches the application to Android with the loopback server's address as the streaming assets
// path, then reads the same files through the blocking and the asynchronous loader calls. Each
// file's text names the copy it came from, and the server's hit counts show whether a request was
// made at all. Failures reach the caller differently: the blocking read throws, while the
// asynchronous one logs an error and hands over null. Asynchronous results need frames to be
// stepped before they arrive.
std::string ReadAll(std::istream& stream)
{
    return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

class FileLoaderHttpTest : public AssetWorld {
protected:
    FileLoaderHttpTest()
    {
        StartServiceObject();
        folders.shipped.Write("Config/Shipped.ini", "shipped over http");
        folders.shipped.Write("Config/Both.ini", "shipped");
        folders.persistent.Write("Config/Both.ini", "persistent");
        // The shipped folder is the server's root.
        server.ServeFolder(folders.shipped.Path());
        Application::SetPlatform(engine::Platform::Android);
        Application::SetStreamingAssetsPath(server.Url(""));
    }

    // The platform is process-wide state, so it is put back for the tests that follow. The server
    // member is still alive while this body runs.
    ~FileLoaderHttpTest() override { Application::SetPlatform(engine::Platform::Linux); }

    std::optional<FileBytes> ReadAsync(const std::string& path, int& calls)
    {
        std::optional<FileBytes> result;
        FileLoader::LoadFileAsync(path, [&](std::optional<FileBytes> bytes) {
            result = std::move(bytes);
            ++calls;
        });
        // The wait ends once calls is above 0, so the caller must pass a counter that starts at 0.
        StepUntil([&] { return calls > 0; });
        // A further 20 ms of frames gives a wrongly repeated callback time to raise the count.
        StepFor(std::chrono::milliseconds(20));
        return result;
    }

    LoopbackHttpServer server;
};

TEST_F(FileLoaderHttpTest, ABlockingReadGetsTheShippedCopyOverHttp)
{

    EXPECT_EQ(ReadAll(*FileLoader::LoadFileSync("Config/Shipped.ini", false)), "shipped over http");
    EXPECT_EQ(ReadAll(*FileLoader::LoadFileSync("Config/Both.ini", false)), "shipped");
    EXPECT_EQ(ReadAll(*FileLoader::LoadFileSync("Config/Both.ini", true)), "persistent");
    EXPECT_EQ(server.Hits("/Config/Shipped.ini"), 1);
    // Both.ini was read twice but requested once, because the persistent read never went to the
    // server.
    EXPECT_EQ(server.Hits("/Config/Both.ini"), 1);
}

TEST_F(FileLoaderHttpTest, AFailedBlockingReadIsTheMissingFileError)
{

    try {
        FileLoader::LoadFileSync("Config/None.ini", false);
        // Reached only if the read returns normally, which would otherwise let the test pass
        // unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const std::filesystem::filesystem_error& error) {
        EXPECT_EQ(error.code(), std::make_error_code(std::errc::no_such_file_or_directory));
        EXPECT_NE(std::string(error.what()).find("Load asset error " + server.Url("/Config/None.ini") +
                                                 ", ProtocolError"),
                  std::string::npos)
            << error.what();
    }
}

TEST_F(FileLoaderHttpTest, AnAsynchronousReadGetsTheShippedCopyInALaterFrame)
{
    int calls = 0;

    const std::optional<FileBytes> shipped = ReadAsync("Config/Shipped.ini", calls);
    ASSERT_TRUE(shipped.has_value());
    EXPECT_EQ(std::string(shipped->begin(), shipped->end()), "shipped over http");
    EXPECT_EQ(calls, 1);
    // A fresh counter is needed: calls is already 1, so the wait would end before this read had
    // finished.
    int persistentCalls = 0;
    const std::optional<FileBytes> persistent = ReadAsync("Config/Both.ini", persistentCalls);
    EXPECT_EQ(std::string(persistent->begin(), persistent->end()), "persistent");
    EXPECT_EQ(server.Hits("/Config/Both.ini"), 0);
}

TEST_F(FileLoaderHttpTest, AFailedAsynchronousReadLogsAndHandsOverNull)
{
    int calls = 0;

    EXPECT_EQ(ReadAsync("Config/None.ini", calls), std::nullopt);

    EXPECT_EQ(calls, 1);
    EXPECT_EQ(m_log.Count(engine::LogType::Error,
                          "Load asset error " + server.Url("/Config/None.ini") + ", ProtocolError"),
              1);
}

} // namespace
} // namespace CorvaneTest
