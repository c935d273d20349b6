// The upload client against a loopback server: the body's one part, the query fields in order and encoded, and
// every failure thrown with its text.
#include "engine/web/http_upload_client.h"
#include "engine/web/url_query.h"

#include "tests/support/loopback_http_server.h"
#include "tests/support/tcp_stub_server.h"
#include "tests/support/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace engine;
using namespace CorvaneTest;
using ::testing::AnyOf;
using ::testing::HasSubstr;

namespace {

// Drives the upload client against servers on the loopback address and checks what arrived or what
// was thrown. The fixture writes one log file and starts a server that records uploads; a test
// sets the reply first, uploads, then reads the recorded requests. Failures go through one helper
// that turns the exception into text, so a table of cases can match on substrings. The query
// encoding is tested by itself, without a server.
const HttpUploadClient::FilePart LOG_PART{"file", "upload.log", "application/octet-stream"};

// libcurl's words for a connect limit and for a transfer limit.
auto TimedOut() { return AnyOf(HasSubstr("Timeout was reached"), HasSubstr("timed out"), HasSubstr("timeout after")); }

// The fixed text for a call that did not throw contains none of the expected words, so a missing
// failure shows up as a failed match. An exception that is not a runtime_error passes through and
// fails the test by itself.
std::string FailureOf(const HttpUploadClient& client, const std::string& url, const std::string& path)
{
    try {
        client.UploadFile(url, "POST", path, LOG_PART);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "no failure";
}

TEST(UrlQuery, FieldsAreEncodedAndJoinTheQuery)
{
    const QueryFields fields{{"device", "Pat's phone & tablet"}, {"os", "a=b+c"}, {"v", "1.0~x_y-z"}};
    struct Case {
        std::string url;
        std::string expected;
    };
    // A space becomes %20 and a literal plus %2B, so neither can be mistaken for the other; the
    // dot, tilde, underscore and hyphen stay as they are.
    const std::string encoded = "device=Pat%27s%20phone%20%26%20tablet&os=a%3Db%2Bc&v=1.0~x_y-z";
    // The joining character depends on how the URL ends: "?" when there is no query, "&" after an
    // existing field, nothing when the URL already ends in "?" or "&". A fragment stays last, so
    // the fields go in before "#top".
    const Case cases[] = {
        {"http://h/up", "http://h/up?" + encoded},
        {"http://h/up?key=1", "http://h/up?key=1&" + encoded},
        {"http://h/up?", "http://h/up?" + encoded},
        {"http://h/up?key=1&", "http://h/up?key=1&" + encoded},
        {"http://h/up#top", "http://h/up?" + encoded + "#top"},
        {"http://h/up?k=1#top", "http://h/up?k=1&" + encoded + "#top"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppendQuery(c.url, fields), c.expected) << c.url;
    EXPECT_EQ(AppendQuery("http://h/up?k=1", {}), "http://h/up?k=1");
    // Encoding goes byte by byte: the two UTF-8 bytes of one letter give two escapes, and the
    // slash is escaped too.
    EXPECT_EQ(PercentEncode("\xC3\xA9/"), "%C3%A9%2F");
}

class UploadClientTest : public ::testing::Test {
protected:
    // The length is given because the content holds a zero byte: without it the string would stop
    // after 13 of its 18 bytes, and the test could not show that binary content arrives whole.
    UploadClientTest() { folder.Write("log.txt", std::string("line one\nline\0two\n", 18)); }

    std::string LogPath() const { return folder.Join("log.txt"); }

    LoopbackHttpServer server;
    TempFolder folder;
};

TEST_F(UploadClientTest, TheFileGoesAsOnePartWithTheFieldsInOrder)
{
    server.SetUploadReply(HttpReply::Ok("stored", "text/plain"));
    HttpUploadClient client;
    client.AddQueryField("zeta", "last name first");
    client.AddQueryField("alpha", "1&2");

    const std::string answer = client.UploadFile(server.Url("/logs?build=7"), "POST", LogPath(), LOG_PART);

    EXPECT_EQ(answer, "stored");
    const auto uploads = server.Uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].method, "POST");
    // The URL's own query comes first, then the fields in the order they were added; sorting by
    // name would put alpha before zeta.
    EXPECT_EQ(uploads[0].target, "/logs?build=7&zeta=last%20name%20first&alpha=1%262");
    EXPECT_THAT(uploads[0].contentType, HasSubstr("multipart/form-data; boundary="));
    ASSERT_EQ(uploads[0].parts.size(), 1u);
    EXPECT_EQ(uploads[0].parts[0].name, "file");
    EXPECT_EQ(uploads[0].parts[0].fileName, "upload.log");
    EXPECT_EQ(uploads[0].parts[0].contentType, "application/octet-stream");
    EXPECT_EQ(uploads[0].parts[0].content, std::string("line one\nline\0two\n", 18));
}

TEST_F(UploadClientTest, EveryBodyHasItsOwnBoundary)
{
    const HttpUploadClient client;
    client.UploadFile(server.Url("/a"), "POST", LogPath(), LOG_PART);
    client.UploadFile(server.Url("/a"), "POST", LogPath(), LOG_PART);

    const auto uploads = server.Uploads();
    ASSERT_EQ(uploads.size(), 2u);
    // The content type carries the boundary, and file, part and URL are the same in both calls, so
    // a difference here comes from the boundary.
    EXPECT_NE(uploads[0].contentType, uploads[1].contentType);
}

TEST_F(UploadClientTest, FailuresAreThrownWithTheirText)
{
    server.SetUploadReply(HttpReply::Status(500, "disk full"));
    const HttpUploadClient client;
    struct Case {
        std::string url;
        std::string path;
        std::string text;
    };
    // The 500 reply matters to the first case, whose text must hold both the status and the body.
    // The second names a file that was never written, and the message must name it. The rest fail
    // on a refused port, a scheme other than HTTP and an empty URL.
    const Case cases[] = {
        {server.Url("/up"), LogPath(), "HTTP 500: disk full"},
        {server.Url("/up"), folder.Join("none.txt"), "none.txt"},
        {"http://127.0.0.1:" + std::to_string(RefusedPort()) + "/up", LogPath(), "Upload failed"},
        {"ftp://127.0.0.1/up", LogPath(), "Upload failed"},
        {"", LogPath(), "Upload failed"},
    };
    for (const Case& c : cases)
        EXPECT_THAT(FailureOf(client, c.url, c.path), HasSubstr(c.text)) << c.url << " " << c.path;
}

TEST_F(UploadClientTest, AHungEndpointTimesOut)
{
    // The reply takes 400 ms and both limits are 100 ms, so the call has to give up before the
    // answer comes.
    server.SetUploadReply(HttpReply::Slow("late", std::chrono::milliseconds(400)));
    HttpUploadClient client;
    client.SetTimeouts(std::chrono::milliseconds(100), std::chrono::milliseconds(100));

    EXPECT_THAT(FailureOf(client, server.Url("/up"), LogPath()), TimedOut());
}

TEST_F(UploadClientTest, AConnectThatNeverCompletesTimesOut)
{
    const StalledListener stalled;
    HttpUploadClient client;
    // The two limits differ, but the matcher accepts several wordings, so the test does not depend
    // on which limit ends the call.
    client.SetTimeouts(std::chrono::milliseconds(100), std::chrono::milliseconds(300));

    EXPECT_THAT(FailureOf(client, "http://127.0.0.1:" + std::to_string(stalled.Port()) + "/up", LogPath()),
                TimedOut());
}

} // namespace
