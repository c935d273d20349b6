// The file loader: the persistent copy's precedence, refused paths, asynchronous reads that call back on the main
// thread, and the Android path over HTTP.
#include "tests/asset/asset_test_support.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/real_time_frames.h"

#include "asset/file_loader.h"

#include "core/errors.h"

#include "engine/application.h"
#include "engine/log.h"
#include "engine/thread_pool.h"

#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

namespace CorvaneTest {
namespace {

using Corvane::Asset::FileBytes;
using Corvane::Asset::FileLoader;

// Places files in a shipped and a persistent folder and checks which copy the loader picks,
// through the location lookup, the blocking read and the asynchronous read. Blocking reads report
// trouble by throwing, while asynchronous reads call back once with null, even for a refused path.
// The asynchronous callback arrives on the main thread in a later frame, so the tests step frames
// before looking at its result. The HTTP fixture builds on the local one, keeping its files and
// its read helper but swapping the shipped folder for a server address.
std::string ReadAll(std::istream& stream)
{
    return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

// Null becomes "<null>" while an empty file becomes "", so a failed read cannot be mistaken for a
// file without content.
std::string Text(const std::optional<FileBytes>& bytes) { return bytes ? std::string(bytes->begin(), bytes->end()) : "<null>"; }

class FileLoaderTest : public AssetWorld {
protected:
    FileLoaderTest()
    {
        StartServiceObject();
        // Both.ini exists in both folders with different text, so what a read returns tells which
        // copy was used.
        folders.shipped.Write("Config/Both.ini", "shipped");
        folders.persistent.Write("Config/Both.ini", "persistent");
        folders.shipped.Write("Config/Shipped.ini", "shipped only");
    }

    // The bytes the asynchronous read handed over, once it has (and a few frames more, for a second call).
    std::optional<FileBytes> ReadAsync(const std::string& path, int* calls = nullptr, bool* onMainThread = nullptr)
    {
        std::optional<FileBytes> result;
        bool called = false;
        // The two pointers are captured by value and the locals by reference, so this function
        // must not return before the callback has run.
        FileLoader::LoadFileAsync(path, [&, calls, onMainThread](std::optional<FileBytes> bytes) {
            result = std::move(bytes);
            called = true;
            if (calls != nullptr)
                ++*calls;
            if (onMainThread != nullptr)
                *onMainThread = engine::Log::IsMainThread();
        });
        // Draining the pool does not deliver the callback by itself; a frame on the main thread
        // must follow. The condition therefore drains on each check and lets the stepping between
        // checks do the rest.
        StepUntil([&] {
            engine::ThreadPool::Drain();
            return called;
        });
        SettleReads();
        return result;
    }
};

TEST_F(FileLoaderTest, APersistentCopyTakesPrecedenceWhenAsked)
{
    // Starts as the opposite of the expected answer, so the later check proves that the lookup
    // wrote it.
    bool underPersistent = false;
    EXPECT_EQ(FileLoader::DetermineAssetLocation("Config/Both.ini", underPersistent),
              folders.persistent.Join("Config/Both.ini"));
    EXPECT_TRUE(underPersistent);
    EXPECT_EQ(ReadAll(*FileLoader::LoadFileSync("Config/Both.ini", true)), "persistent");
    EXPECT_EQ(ReadAll(*FileLoader::LoadFileSync("Config/Both.ini", false)), "shipped");
    // The asynchronous read takes no precedence flag and behaves like the blocking read with true.
    EXPECT_EQ(Text(ReadAsync("Config/Both.ini")), "persistent");
}

TEST_F(FileLoaderTest, AFileOnlyShippedIsReadFromTheShippedFolderByEveryOperation)
{
    // Starts true so that the lookup has to clear it.
    bool underPersistent = true;
    EXPECT_EQ(FileLoader::DetermineAssetLocation("Config/Shipped.ini", underPersistent),
              folders.shipped.Join("Config/Shipped.ini"));
    EXPECT_FALSE(underPersistent);
    EXPECT_EQ(ReadAll(*FileLoader::LoadFileSync("Config/Shipped.ini", true)), "shipped only");
    EXPECT_EQ(ReadAll(*FileLoader::LoadFileSync("Config/Shipped.ini", false)), "shipped only");
    EXPECT_EQ(Text(ReadAsync("Config/Shipped.ini")), "shipped only");
}

TEST_F(FileLoaderTest, AMissingFileCallsBackWithNullOnceOnTheMainThreadAfterTheError)
{
    int calls = 0;
    bool onMainThread = false;
    std::size_t errorsAtCallback = 0;
    // The reported path is the shipped one, the last place looked in when there is no persistent
    // copy.
    const std::string expected = "File not exist : " + folders.shipped.Join("Config/None.ini") + ".";
    FileLoader::LoadFileAsync("Config/None.ini", [&](std::optional<FileBytes> bytes) {
        EXPECT_FALSE(bytes.has_value());
        ++calls;
        onMainThread = engine::Log::IsMainThread();
        // Counting inside the callback proves the order: a value of 1 means the error had been
        // logged before the callback ran.
        errorsAtCallback = static_cast<std::size_t>(m_log.Count(engine::LogType::Error, expected));
    });
    // Nothing may call back inside LoadFileAsync itself, even when the file is missing and the
    // answer could be given at once.
    EXPECT_EQ(calls, 0);
    SettleReads();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(onMainThread);
    EXPECT_EQ(errorsAtCallback, 1u);
}

TEST_F(FileLoaderTest, TheCallbackNeverRunsOnAThreadPoolThreadNorInsideTheCall)
{
    int calls = 0;
    bool onMainThread = false;
    FileLoader::LoadFileAsync("Config/Shipped.ini", [&](std::optional<FileBytes>) {
        ++calls;
        onMainThread = engine::Log::IsMainThread();
    });
    EXPECT_EQ(calls, 0);
    engine::ThreadPool::Drain();
    // Finished pool work has still not called back, since the hand-over waits for a frame. A
    // callback run on the pool thread would make this 1.
    EXPECT_EQ(calls, 0);
    SettleReads();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(onMainThread);
}

TEST_F(FileLoaderTest, PathsThatLeaveTheDataFoldersAreRefused)
{
    // The file really exists, so a refusal comes from the check on the path and not from a failed
    // read.
    folders.persistent.Write("secret.txt", "secret");
    // With a persistent folder named P this gives "../P/secret.txt", which climbs out of one data
    // folder and down into another.
    const std::string outside = "../" + folders.persistent.Path().filename().string() + "/secret.txt";
    // A path written with backslashes must not escape either.
    const std::string paths[] = {outside,
                                 "Config/../../x",
                                 folders.shipped.Join("Config/Shipped.ini"),
                                 "..\\" + folders.persistent.Path().filename().string() + "\\secret.txt",
                                 "Config\\..\\..\\x",
                                 "\\Config\\Shipped.ini"};
    for (const std::string& path : paths) {
        bool underPersistent = false;
        EXPECT_THROW(FileLoader::DetermineAssetLocation(path, underPersistent), Corvane::ArgumentException) << path;
        EXPECT_THROW(FileLoader::LoadFileSync(path, true), Corvane::ArgumentException) << path;
        int calls = 0;
        // The asynchronous read does not throw at its caller for a refused path. It reports null
        // once, so callers have a single failure route.
        EXPECT_EQ(Text(ReadAsync(path, &calls)), "<null>") << path;
        EXPECT_EQ(calls, 1) << path;
    }
}

TEST_F(FileLoaderTest, ABlockingReadOfAMissingFileThrowsFileNotFound)
{
    EXPECT_THROW(FileLoader::LoadFileSync("Config/None.ini", true), std::filesystem::filesystem_error);
}

TEST_F(FileLoaderTest, AFolderIsNoFileForAnyOperation)
{
    // "Config" is a folder in both places; "UI/Icon/4/" names the folder of an icon without its file name.
    std::filesystem::create_directories(folders.shipped.Join("UI/Icon/4"));
    // Neither path may count as found merely because something exists there; only a regular file
    // does.
    for (const std::string path : {"Config", "UI/Icon/4/"}) {
        bool underPersistent = true;
        // The lookup does not fail when there is no file. It falls back to the shipped path and
        // leaves the error to the read, so the persistent "Config" folder is not chosen.
        EXPECT_EQ(FileLoader::DetermineAssetLocation(path, underPersistent), folders.shipped.Join(path)) << path;
        EXPECT_FALSE(underPersistent) << path;
        EXPECT_THROW(FileLoader::LoadFileSync(path, true), std::filesystem::filesystem_error) << path;
        EXPECT_THROW(FileLoader::LoadFileSync(path, false), std::filesystem::filesystem_error) << path;
        int calls = 0;
        EXPECT_EQ(Text(ReadAsync(path, &calls)), "<null>") << path;
        EXPECT_EQ(calls, 1) << path;
        // One entry per path, although three reads failed: the blocking ones throw without logging
        // this message, and only the asynchronous one logs it.
        EXPECT_EQ(m_log.Count(engine::LogType::Error, "File not exist : " + folders.shipped.Join(path) + "."), 1) << path;
    }
    // A folder must be turned away before it is read as a file, with no exception ending up in the
    // log.
    EXPECT_EQ(m_log.Count(engine::LogType::Exception), 0);
}

// On Android shipped files are read by HTTP GET: a loopback server serving the shipped folder stands for the package.
class FileLoaderHttpTest : public FileLoaderTest {
protected:
    // The base constructor has already written its files and started the service. Shipped.ini is
    // overwritten here, so the text read back is the one written for the server to serve.
    FileLoaderHttpTest()
    {
        folders.shipped.Write("Config/Shipped.ini", "shipped over http");
        // The shipped folder is the server's root.
        server.ServeFolder(folders.shipped.Path());
        engine::Application::SetPlatform(engine::Platform::Android);
        engine::Application::SetStreamingAssetsPath(server.Url(""));
    }

    // Puts back the process-wide platform, so that later tests read shipped files from disk again.
    ~FileLoaderHttpTest() override { engine::Application::SetPlatform(engine::Platform::Linux); }

    LoopbackHttpServer server;
};

TEST_F(FileLoaderHttpTest, ABlockingReadGetsTheShippedCopyOverHttp)
{
    EXPECT_EQ(ReadAll(*FileLoader::LoadFileSync("Config/Shipped.ini", false)), "shipped over http");
    EXPECT_EQ(ReadAll(*FileLoader::LoadFileSync("Config/Both.ini", false)), "shipped");
    EXPECT_EQ(ReadAll(*FileLoader::LoadFileSync("Config/Both.ini", true)), "persistent");
    EXPECT_EQ(server.Hits("/Config/Shipped.ini"), 1);
    // Of the two reads of Both.ini only the one that skipped the persistent copy made a request.
    EXPECT_EQ(server.Hits("/Config/Both.ini"), 1);
}

TEST_F(FileLoaderHttpTest, AFailedBlockingReadIsTheMissingFileError)
{
    try {
        FileLoader::LoadFileSync("Config/None.ini", false);
        // Fails the test when no exception is thrown, since the checks below sit in the handler.
        ADD_FAILURE() << "no error";
    } catch (const std::filesystem::filesystem_error& error) {
        EXPECT_EQ(error.code(), std::make_error_code(std::errc::no_such_file_or_directory));
        // The code is the same as for a missing local file, so callers need no special case for
        // Android. The message adds the requested address and the kind of failure.
        EXPECT_NE(std::string(error.what()).find("Load asset error " + server.Url("/Config/None.ini") +
                                                 ", ProtocolError"),
                  std::string::npos)
            << error.what();
    }
}

TEST_F(FileLoaderHttpTest, AnAsynchronousReadGetsTheShippedCopyInALaterFrame)
{
    int calls = 0;
    bool onMainThread = false;

    EXPECT_EQ(Text(ReadAsync("Config/Shipped.ini", &calls, &onMainThread)), "shipped over http");
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(onMainThread);
    EXPECT_EQ(Text(ReadAsync("Config/Both.ini")), "persistent");
    // The persistent copy is found first, so the shipped one is not even requested.
    EXPECT_EQ(server.Hits("/Config/Both.ini"), 0);
}

TEST_F(FileLoaderHttpTest, AFailedAsynchronousReadLogsAndHandsOverNull)
{
    int calls = 0;

    EXPECT_EQ(Text(ReadAsync("Config/None.ini", &calls)), "<null>");

    EXPECT_EQ(calls, 1);
    EXPECT_EQ(m_log.Count(engine::LogType::Error,
                          "Load asset error " + server.Url("/Config/None.ini") + ", ProtocolError"),
              1);
}

} // namespace
} // namespace CorvaneTest
