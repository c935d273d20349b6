// The file loader: the persistent copy's precedence, refused paths, and asynchronous reads that call back on the
// main thread.
#include "tests/asset/asset_test_support.h"

#include "asset/file_loader.h"

#include "core/errors.h"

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

std::string ReadAll(std::istream& stream)
{
    return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

std::string Text(const std::optional<FileBytes>& bytes) { return bytes ? std::string(bytes->begin(), bytes->end()) : "<null>"; }

class FileLoaderTest : public AssetWorld {
protected:
    FileLoaderTest()
    {
        StartServiceObject();
        folders.shipped.Write("Config/Both.ini", "shipped");
        folders.persistent.Write("Config/Both.ini", "persistent");
        folders.shipped.Write("Config/Shipped.ini", "shipped only");
    }

    // The bytes the asynchronous read handed over, once it has.
    std::optional<FileBytes> ReadAsync(const std::string& path, int* calls = nullptr, bool* onMainThread = nullptr)
    {
        std::optional<FileBytes> result;
        FileLoader::LoadFileAsync(path, [&, calls, onMainThread](std::optional<FileBytes> bytes) {
            result = std::move(bytes);
            if (calls != nullptr)
                ++*calls;
            if (onMainThread != nullptr)
                *onMainThread = engine::Log::IsMainThread();
        });
        SettleReads();
        return result;
    }
};

TEST_F(FileLoaderTest, APersistentCopyTakesPrecedenceWhenAsked)
{
    bool underPersistent = false;
    EXPECT_EQ(FileLoader::DetermineAssetLocation("Config/Both.ini", underPersistent),
              folders.persistent.Join("Config/Both.ini"));
    EXPECT_TRUE(underPersistent);
    EXPECT_EQ(ReadAll(*FileLoader::LoadFileSync("Config/Both.ini", true)), "persistent");
    EXPECT_EQ(ReadAll(*FileLoader::LoadFileSync("Config/Both.ini", false)), "shipped");
    EXPECT_EQ(Text(ReadAsync("Config/Both.ini")), "persistent");
}

TEST_F(FileLoaderTest, AFileOnlyShippedIsReadFromTheShippedFolderByEveryOperation)
{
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
    const std::string expected = "File not exist : " + folders.shipped.Join("Config/None.ini") + ".";
    FileLoader::LoadFileAsync("Config/None.ini", [&](std::optional<FileBytes> bytes) {
        EXPECT_FALSE(bytes.has_value());
        ++calls;
        onMainThread = engine::Log::IsMainThread();
        errorsAtCallback = static_cast<std::size_t>(m_log.Count(engine::LogType::Error, expected));
    });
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
    EXPECT_EQ(calls, 0);
    SettleReads();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(onMainThread);
}

TEST_F(FileLoaderTest, PathsThatLeaveTheDataFoldersAreRefused)
{
    folders.persistent.Write("secret.txt", "secret");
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
    for (const std::string path : {"Config", "UI/Icon/4/"}) {
        bool underPersistent = true;
        EXPECT_EQ(FileLoader::DetermineAssetLocation(path, underPersistent), folders.shipped.Join(path)) << path;
        EXPECT_FALSE(underPersistent) << path;
        EXPECT_THROW(FileLoader::LoadFileSync(path, true), std::filesystem::filesystem_error) << path;
        EXPECT_THROW(FileLoader::LoadFileSync(path, false), std::filesystem::filesystem_error) << path;
        int calls = 0;
        EXPECT_EQ(Text(ReadAsync(path, &calls)), "<null>") << path;
        EXPECT_EQ(calls, 1) << path;
        EXPECT_EQ(m_log.Count(engine::LogType::Error, "File not exist : " + folders.shipped.Join(path) + "."), 1) << path;
    }
    EXPECT_EQ(m_log.Count(engine::LogType::Exception), 0);
}

} // namespace
} // namespace CorvaneTest
