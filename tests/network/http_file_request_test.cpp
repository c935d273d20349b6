// Remote files through the download cache, from Lua as a game asks for them, against a loopback HTTP server: the
// first request downloads and caches, later ones read the cache; failures are reported once and cache nothing;
// overlapping requests, failed cache writes and corrupt cache files; progress; the expiry check.
#include "tests/network/network_test_support.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/tcp_stub_server.h"

#include "network/http_file_request.h"
#include "network/remote_file_cache.h"

#include <gmock/gmock.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace Corvane;
using namespace CorvaneTest;
using engine::LogType;
using Network::HttpClient::HttpFileRequest;
using Network::HttpClient::RemoteFileCache;
using ::testing::HasSubstr;

namespace fs = std::filesystem;

namespace {

// Requests are started from Lua and finish while the test steps frames. Callbacks made by
// `collect` append to the Lua table `results`, which the C++ side polls, so a test starts
// requests, steps until enough results are in and then checks them.
class HttpFileRequestTest : public NetworkLuaTest {
protected:
    void SetUp() override
    {
        NetworkLuaTest::SetUp();
        // Besides expiring files, this call creates the cache folder when it is missing, as the
        // end of the expiry test shows.
        HttpFileRequest::CacheFileExpireCheck();
        Lua().Set("base", server.Url(""));
        // A nil value is stored as the string 'nil', because assigning nil would add no entry and
        // the count that the tests wait for would not grow. If `describe` itself returns nil or
        // false, the plain value is recorded instead.
        Lua().DoString("HttpFileRequest = Corvane.Network.HttpClient.HttpFileRequest\n"
                       "results = {}\n"
                       "-- A callback that appends what it got (or 'nil') to results.\n"
                       "function collect(describe)\n"
                       "    return function(value)\n"
                       "        results[#results + 1] = value == nil and 'nil' or (describe and describe(value) or value)\n"
                       "    end\n"
                       "end",
                       "http helpers");
    }

    std::vector<std::string> Results() const { return Strings("results"); }

    // Waits for at least `count` results. `results` is not cleared within a test, so `count` is
    // the running total and not the number of new ones.
    bool StepUntilResults(std::size_t count)
    {
        return StepUntil([&] { return Results().size() >= count; });
    }

    std::string CachePath(const std::string& path) const { return RemoteFileCache::PathOf(server.Url(path)); }

    LoopbackHttpServer server;
};

TEST_F(HttpFileRequestTest, TheFirstRequestDownloadsAndCachesTheNextReadsTheCache)
{
    // The explicit length of 11 (5 + 1 + 5) keeps the zero byte and what follows it. Without it
    // the string would end after "hello", and the test could not show that text survives a zero
    // byte on the way to Lua and through the cache.
    server.Set("/motd.txt", HttpReply::Ok(std::string("hello\0there", 11), "text/plain"));

    Lua().DoString("local request = HttpFileRequest()\n"
                   "request:RequestText(base .. '/motd.txt', collect(function(t) return #t .. ':' .. t:sub(1, 5) end))\n"
                   "inside = #results",
                   "first");
    // `inside` was read straight after RequestText returned, so 0 means that the callback does not
    // run within the call, even though it was handed over there.
    EXPECT_EQ(Lua().Get<int>("inside"), 0);
    ASSERT_TRUE(StepUntilResults(1));
    EXPECT_TRUE(fs::is_regular_file(CachePath("/motd.txt")));

    Lua().DoString("HttpFileRequest():RequestText(base .. '/motd.txt', collect(function(t) return #t .. ':' .. t:sub(1, 5) end))",
                   "second");
    ASSERT_TRUE(StepUntilResults(2));

    EXPECT_EQ(Results(), (std::vector<std::string>{"11:hello", "11:hello"}));
    // One hit after two results: the second text came from the cache file.
    EXPECT_EQ(server.Hits("/motd.txt"), 1);
    EXPECT_EQ(fs::file_size(CachePath("/motd.txt")), 11u);
}

TEST_F(HttpFileRequestTest, RequestFileHandsOverTheCachePathBothTimes)
{
    server.Set("/level.bin", HttpReply::Ok("level data"));

    Lua().DoString("HttpFileRequest():RequestFile(base .. '/level.bin', collect())", "first");
    ASSERT_TRUE(StepUntilResults(1));
    Lua().DoString("HttpFileRequest():RequestFile(base .. '/level.bin', collect())", "second");
    ASSERT_TRUE(StepUntilResults(2));

    EXPECT_EQ(Results(), (std::vector<std::string>{CachePath("/level.bin"), CachePath("/level.bin")}));
    EXPECT_EQ(server.Hits("/level.bin"), 1);
    std::ifstream file(CachePath("/level.bin"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "level data");
}

TEST_F(HttpFileRequestTest, ImagesAndClipsAreDecodedAndCachedAsReceived)
{
    server.Set("/avatar.png", HttpReply::Ok(PngBytes(4, 3, engine::Color32(200, 100, 50, 255)), "image/png"));
    // The pieces hold zero bytes, so each of those is built with an explicit length. A plain
    // literal would be cut at its first zero.
    const std::string wav = std::string("RIFF") + std::string("\x28\0\0\0", 4) + "WAVEfmt " + std::string("\x10\0\0\0", 4) +
                            std::string("\x01\0\x01\0\x40\x1F\0\0\x80\x3E\0\0\x02\0\x10\0", 16) + "data" +
                            std::string("\x04\0\0\0", 4) + std::string(4, '\0');
    server.Set("/beep.wav", HttpReply::Ok(wav));

    Lua().DoString("local describe = function(t) return t.width .. 'x' .. t.height end\n"
                   "HttpFileRequest():RequestImage(base .. '/avatar.png', collect(describe))\n"
                   "HttpFileRequest():RequestAudio(base .. '/beep.wav', Engine.AudioType.WAV,\n"
                   "    collect(function(c) return c.channels .. '@' .. c.frequency end))",
                   "decoded");
    ASSERT_TRUE(StepUntilResults(2));
    Lua().DoString("HttpFileRequest():RequestImage(base .. '/avatar.png', collect(function(t) return t.width .. 'x' .. t.height end))",
                   "cached");
    ASSERT_TRUE(StepUntilResults(3));

    // The image and the clip are requested together and may finish in either order, so only the
    // set of results is checked.
    EXPECT_THAT(Results(), ::testing::UnorderedElementsAre("4x3", "1@8000", "4x3"));
    EXPECT_EQ(server.Hits("/avatar.png"), 1);
    // The size equals that of the bytes served, so the cache holds the received file and not a
    // re-encoded image.
    EXPECT_EQ(fs::file_size(CachePath("/avatar.png")), PngBytes(4, 3, engine::Color32(200, 100, 50, 255)).size());
}

TEST_F(HttpFileRequestTest, AnEmptyImageUrlCallsNothing)
{
    Lua().DoString("HttpFileRequest():RequestImage('', collect()); HttpFileRequest():RequestImage(nil, collect())",
                   "empty");
    // Nothing signals that a callback will not come, so the test gives it 30 ms of frames in which
    // to show up.
    StepFor(std::chrono::milliseconds(30));

    EXPECT_TRUE(Results().empty());
    EXPECT_EQ(log.Count(LogType::Error, "Request image url is null or empty."), 2);
}

TEST_F(HttpFileRequestTest, FailuresCallBackOnceWithNilAndCacheNothing)
{
    server.Set("/missing", HttpReply::Status(404, "no"));
    server.Set("/broken", HttpReply::Status(500, "oops"));
    server.Set("/text.png", HttpReply::Ok("not an image"));
    // `reason` is a part of the logged warning. "onnect" matches both "Connect" and "connect", and
    // the empty reason of the last case matches any text, so that case checks only that a failure
    // is reported.
    struct Case {
        std::string url;
        std::string method;
        std::string reason;
    };
    const Case cases[] = {
        {server.Url("/missing"), "RequestText", "HTTP/1.1 404 Not Found"},
        {server.Url("/broken"), "RequestFile", "HTTP/1.1 500 Internal Server Error"},
        {server.Url("/text.png"), "RequestImage", "not an image"},
        {"http://127.0.0.1:" + std::to_string(RefusedPort()) + "/x", "RequestText", "onnect"},
        {"file:///etc/hostname", "RequestText", "file"},
        {"", "RequestFile", ""},
    };
    std::size_t expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        Lua().Set("url", c.url);
        // `describe` turns any value that is not nil into 'a result', so an entry of "nil" can
        // come only from a callback that was given nil.
        Lua().DoString("HttpFileRequest():" + c.method + "(url, collect(function() return 'a result' end))", "fail");
        ASSERT_TRUE(StepUntilResults(++expected));
        // The extra frames give a second callback the chance to arrive, and the exact count after
        // them would catch it.
        StepFor(std::chrono::milliseconds(10));
        EXPECT_EQ(Results().size(), expected);
        EXPECT_EQ(Results().back(), "nil");
        // The log keeps growing over the loop, but each pattern contains its own URL, so the count
        // of 1 belongs to this case alone.
        EXPECT_EQ(log.CountContaining(LogType::Warning, "Download file " + c.url + " failed, reason : "), 1);
        EXPECT_THAT(log.Messages(LogType::Warning).back(), HasSubstr(c.reason));
        EXPECT_FALSE(fs::exists(RemoteFileCache::PathOf(c.url)));
    }
    // Nothing was cached, so the next request goes to the server again.
    Lua().DoString("HttpFileRequest():RequestText(base .. '/missing', collect())", "again");
    ASSERT_TRUE(StepUntilResults(expected + 1));
    // The first hit came from the table above. A cached failure would have left the count at 1.
    EXPECT_EQ(server.Hits("/missing"), 2);
}

TEST_F(HttpFileRequestTest, CacheNamesAreTheMd5OfTheWholeUrl)
{
    struct Case {
        std::string url;
        std::string name;
    };
    // Names as the standard MD5 gives them.
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RemoteFileCache::NameOf(c.url), c.name);
    // The name must depend on case and on a trailing slash, since a server may give different
    // content for each. Folding either would make two URLs share one cache file.
    EXPECT_NE(RemoteFileCache::NameOf("http://h/A"), RemoteFileCache::NameOf("http://h/a"));
    EXPECT_NE(RemoteFileCache::NameOf("http://h/a/"), RemoteFileCache::NameOf("http://h/a"));
    // Only the hash of the URL becomes the file name, so the slashes and dots in it cannot lead
    // out of the cache folder.
    const fs::path traversal = RemoteFileCache::PathOf("http://h/../../etc/passwd");
    EXPECT_EQ(traversal.parent_path(), fs::path(RemoteFileCache::Directory()));
    // npos means that no character outside the lower-case hexadecimal digits was found.
    EXPECT_EQ(traversal.filename().string().find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST_F(HttpFileRequestTest, OverlappingRequestsOnOneObjectKeepTheirOwnUrls)
{
    // The 150 ms delay makes the second request finish first, which fixes the order of the
    // results. If the object kept a single current URL, the slow body would be written under the
    // fast one's cache name.
    server.Set("/slow", HttpReply::Slow("slow body", std::chrono::milliseconds(150)));
    server.Set("/fast", HttpReply::Ok("fast body"));

    Lua().DoString("local request = HttpFileRequest()\n"
                   "request:RequestText(base .. '/slow', collect())\n"
                   "request:RequestText(base .. '/fast', collect())",
                   "overlap");
    ASSERT_TRUE(StepUntilResults(2));

    EXPECT_EQ(Results(), (std::vector<std::string>{"fast body", "slow body"}));
    std::ifstream slow(CachePath("/slow"));
    std::ifstream fast(CachePath("/fast"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(slow), {}), "slow body");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(fast), {}), "fast body");
}

TEST_F(HttpFileRequestTest, AFailedCacheWriteStillCallsBack)
{
    server.Set("/motd.txt", HttpReply::Ok("message"));
    // The cache folder is replaced by a file, so nothing can be written under it.
    fs::remove_all(RemoteFileCache::Directory());
    // The folder has to be removed first, since a file cannot be written where a folder of that
    // name stands.
    folders.persistent.Write("Cache", "not a folder");

    Lua().DoString("HttpFileRequest():RequestText(base .. '/motd.txt', collect())\n"
                   "HttpFileRequest():RequestFile(base .. '/motd.txt', collect())",
                   "unwritable");
    ASSERT_TRUE(StepUntilResults(2));

    // RequestText can hand over the downloaded bytes although the write failed. RequestFile has
    // only a path to offer and no file behind it, so it gives nil. Both log the failed write,
    // hence two errors.
    EXPECT_THAT(Results(), ::testing::UnorderedElementsAre("message", "nil"));
    EXPECT_EQ(log.CountContaining(LogType::Error, "cannot be written"), 2);
}

TEST_F(HttpFileRequestTest, ACachedFileThatDoesNotDecodeIsDeletedAndFetchedAgain)
{
    server.Set("/avatar.png", HttpReply::Ok(PngBytes(2, 2, engine::Color32(200, 100, 50, 255)), "image/png"));
    fs::create_directories(RemoteFileCache::Directory());
    // The damaged file is put where the first request will look, so that request is a cache hit
    // and does not download.
    std::ofstream(CachePath("/avatar.png")) << "truncated";

    Lua().DoString("HttpFileRequest():RequestImage(base .. '/avatar.png', collect(function(t) return tostring(t.width) end))",
                   "corrupt");
    ASSERT_TRUE(StepUntilResults(1));
    // The hit that fails to decode reports nil and deletes the file, but does not retry by itself:
    // the server has had no request yet. Only the next request finds nothing cached and downloads.
    EXPECT_EQ(Results().back(), "nil");
    EXPECT_FALSE(fs::exists(CachePath("/avatar.png")));
    EXPECT_EQ(server.Hits("/avatar.png"), 0);

    Lua().DoString("HttpFileRequest():RequestImage(base .. '/avatar.png', collect(function(t) return tostring(t.width) end))",
                   "again");
    ASSERT_TRUE(StepUntilResults(2));
    EXPECT_EQ(Results().back(), "2");
    EXPECT_EQ(server.Hits("/avatar.png"), 1);
}

TEST_F(HttpFileRequestTest, ProgressFollowsTheLatestRequest)
{
    server.Set("/sized", HttpReply::Ok("0123456789"));
    server.Set("/chunked", HttpReply::Chunked("abcdef", 3, std::chrono::milliseconds(20)));

    // Each request starts inside the callback of the one before it, so the three values read there
    // belong to the request that has just finished. The URLs run sized, chunked, sized, and the
    // last one is answered from the cache.
    Lua().DoString("request = HttpFileRequest()\n"
                   "before = {request.Progress, request.downloadedInBytes, request.totalInBytes}\n"
                   "request:RequestText(base .. '/sized', function()\n"
                   "    sized = {request.Progress, request.downloadedInBytes, request.totalInBytes}\n"
                   "    request:RequestText(base .. '/chunked', function()\n"
                   "        chunked = {request.Progress, request.downloadedInBytes, request.totalInBytes}\n"
                   "        request:RequestText(base .. '/sized', function()\n"
                   "            cached = {request.Progress, request.downloadedInBytes, request.totalInBytes}\n"
                   "        end)\n"
                   "    end)\n"
                   "end)",
                   "progress");
    ASSERT_TRUE(StepUntil([&] { return Eval<bool>("return cached ~= nil"); }));

    // Before any request the total is already -1, which stands for unknown, and Progress is a
    // float, so Lua prints it as 0.0.
    EXPECT_EQ(Eval<std::string>("return table.concat(before, ' ')"), "0.0 0 -1");
    EXPECT_EQ(Eval<std::string>("return table.concat(sized, ' ')"), "1.0 10 10");
    // A chunked reply announces no length, so the total stays -1 although all 6 bytes arrived.
    // Progress is still 1.0 at the end, so it cannot be just downloaded divided by total.
    EXPECT_EQ(Eval<std::string>("return table.concat(chunked, ' ')"), "1.0 6 -1");
    // A cache hit counts the 10 bytes of the file as downloaded but leaves the total at -1, unlike
    // the download of the same URL, which gave 10.
    EXPECT_EQ(Eval<std::string>("return table.concat(cached, ' ')"), "1.0 10 -1");
}

TEST_F(HttpFileRequestTest, AFailingLuaCallbackIsLoggedAndCalledOnce)
{
    server.Set("/motd.txt", HttpReply::Ok("message"));

    // The counter goes up before the assert fails, so a callback that was called again after its
    // error would be seen as 2.
    Lua().DoString("calls = 0\n"
                   "HttpFileRequest():RequestText(base .. '/motd.txt', function() calls = calls + 1; assert(false, 'callback broke') end)",
                   "failing");
    ASSERT_TRUE(StepUntil([&] { return Lua().Get<int>("calls") == 1; }));
    StepFor(std::chrono::milliseconds(20));

    EXPECT_EQ(Lua().Get<int>("calls"), 1);
    EXPECT_EQ(log.CountContaining(LogType::Exception, "callback broke"), 1);
}

// Sets a file's access time to `seconds` after the epoch.
void SetAccessed(const fs::path& path, std::time_t seconds)
{
    // The first entry is the access time and the second the modification time. UTIME_OMIT leaves
    // the latter as it is, so a test changes only the time that the expiry check goes by.
    const std::array<timespec, 2> times{timespec{seconds, 0}, timespec{0, UTIME_OMIT}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times.data(), 0), 0);
}

TEST_F(HttpFileRequestTest, TheExpiryCheckKeepsThe64FilesAccessedLast)
{
    struct Case {
        int files;
        int deleted;
    };
    // With 64 files kept, 70 lose 6, 64 lose none and 65 lose 1.
    const Case cases[] = {{70, 6}, {64, 0}, {65, 1}};
    const fs::path cache = RemoteFileCache::Directory();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files);
        fs::remove_all(cache);
        // A folder inside the cache is neither counted nor deleted, and its contents stay.
        // Counting "sub" as an entry would make the case of 64 files delete one.
        fs::create_directories(cache / "sub");
        std::ofstream(cache / "sub" / "inner");
        for (int i = 0; i < c.files; ++i) {
            // Starting at 100 keeps every name at three digits (f100 to f169), so the order of
            // names is also the order of `i`.
            const fs::path file = cache / ("f" + std::to_string(100 + i));
            std::ofstream(file) << i;
            // Older names are accessed earlier, except that the first two share a time.
            SetAccessed(file, 1000000 + std::max(i, 1));
        }

        Lua().DoString("Corvane.Network.HttpClient.HttpFileRequest.CacheFileExpireCheck()", "expire");

        // The lowest `deleted` names must be gone and the rest still there. With 65 files, f100
        // and f101 both have the time 1000001, and the test expects f100 to be the one deleted, so
        // a tie goes against the lower name.
        for (int i = 0; i < c.files; ++i)
            EXPECT_EQ(fs::exists(cache / ("f" + std::to_string(100 + i))), i >= c.deleted) << i;
        EXPECT_TRUE(fs::exists(cache / "sub" / "inner"));
    }

    // The check must also cope with a missing cache folder, which it creates.
    fs::remove_all(cache);
    HttpFileRequest::CacheFileExpireCheck();
    EXPECT_TRUE(fs::is_directory(cache));
}

TEST_F(HttpFileRequestTest, ACacheHitMarksTheFileAccessed)
{
    server.Set("/old.txt", HttpReply::Ok("old"));
    Lua().DoString("HttpFileRequest():RequestText(base .. '/old.txt', collect())", "download");
    ASSERT_TRUE(StepUntilResults(1));
    // The download has just left a recent access time, so it is set far back to make the change by
    // the next hit visible.
    SetAccessed(CachePath("/old.txt"), 1000);

    Lua().DoString("HttpFileRequest():RequestText(base .. '/old.txt', collect())", "hit");
    ASSERT_TRUE(StepUntilResults(2));

    struct stat info {};
    ASSERT_EQ(stat(CachePath("/old.txt").c_str(), &info), 0);
    // The expiry check goes by this time. If a hit left it at 1000, a file in regular use would
    // look like the oldest and be deleted first.
    EXPECT_GT(info.st_atim.tv_sec, 1000);
}

} // namespace
