// Web requests against a loopback HTTP server: bodies, headers and progress in the pump, failures by kind, decoded
// textures and clips, aborts, time-outs and blocking sends.
#include "engine/web/web_request.h"

#include "tests/support/game_folder.h"
#include "tests/support/log_capture.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/real_time_frames.h"
#include "tests/support/tcp_stub_server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

using namespace engine;
using namespace CorvaneTest;
using ::testing::HasSubstr;

namespace {

// A mono 16-bit PCM WAV file with `samples` silent samples at 8000 Hz.
std::string WavBytes(std::uint32_t samples)
{
    // Writes the low byte first, as WAV requires, whatever the host's byte order: 8000 is 0x1F40
    // and becomes 40 1F 00 00. The braces build the string from single characters, so zero bytes
    // are kept.
    const auto u32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 24)};
    };
    const auto u16 = [](std::uint16_t v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8)}; };
    // Two bytes for each 16-bit mono sample.
    const std::uint32_t data = samples * 2;
    // The first size counts everything after itself, which is 36 header bytes plus the data. For
    // 4000 samples the data is 8000 bytes, that field is 8036 and the file is 8044 bytes long. The
    // byte rate of 16000 is 8000 samples times 2 bytes, so rate, sample width and block size must
    // change together.
    return "RIFF" + u32(36 + data) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) + u32(8000) + u32(16000) + u16(2) +
           u16(16) + "data" + u32(data) + std::string(data, '\0');
}

// Sends the request and steps real frames until it is done, then returns the same request so that
// calls can be chained. The outcome is not checked: a failed request also ends the wait.
std::shared_ptr<WebRequest> Pumped(std::shared_ptr<WebRequest> request)
{
    request->SendWebRequest();
    StepUntil([&] { return request->IsDone(); });
    return request;
}

// GoogleTest builds a new fixture for each test, so the replies set, hits counted and messages
// logged in one test do not reach the next.
class WebRequestTest : public ::testing::Test {
protected:
    LoopbackHttpServer server;
    LogCapture log;
};

TEST_F(WebRequestTest, ABodyArrivesInALaterPumpWithItsHeaders)
{
    // The explicit length of 11 keeps the zero byte in the middle (5 + 1 + 5). Built from the bare
    // literal, the string would end after "hello".
    server.Set("/hello.txt", HttpReply::Ok(std::string("hello\0world", 11), "text/plain"));
    const auto request = WebRequest::Get(server.Url("/hello.txt"));

    request->SendWebRequest();
    // Sending only starts the work. Even a local reply must wait for a later frame, so callers can
    // rely on the request not being finished when the send returns.
    EXPECT_FALSE(request->IsDone());
    StepUntil([&] { return request->IsDone(); });

    EXPECT_EQ(request->GetResult(), WebRequestResult::Success);
    EXPECT_EQ(request->GetText(), std::string_view("hello\0world", 11));
    EXPECT_EQ(request->GetResponseCode(), 200);
    EXPECT_EQ(request->GetResponseHeader("content-length"), "11");
    EXPECT_EQ(request->GetDownloadedBytes(), 11u);
    EXPECT_EQ(request->GetDownloadProgress(), 1.0f);
    EXPECT_TRUE(request->GetError().empty());
}

TEST_F(WebRequestTest, EachFailureHasItsKindAndText)
{
    server.Set("/missing", HttpReply::Status(404, "no such thing"));
    server.Set("/broken", HttpReply::Status(500, "oops"));
    // The server's answer is valid HTTP here; the failure comes from the client refusing to follow
    // it to a file URL.
    server.Set("/to-file", HttpReply::Redirect("file:///etc/hostname"));
    struct Case {
        std::string url;
        WebRequestResult result;
        // A fragment of the message, not all of it. "onnect" drops its first letter so that either
        // case matches.
        std::string error;
    };
    // A reply with an error status is a protocol error, because the server did answer. A refused
    // port, a scheme that is not allowed and a malformed URL are all connection errors.
    const Case cases[] = {
        {server.Url("/missing"), WebRequestResult::ProtocolError, "HTTP/1.1 404 Not Found"},
        {server.Url("/broken"), WebRequestResult::ProtocolError, "HTTP/1.1 500 Internal Server Error"},
        {"http://127.0.0.1:" + std::to_string(RefusedPort()) + "/x", WebRequestResult::ConnectionError, "onnect"},
        {"file:///etc/hostname", WebRequestResult::ConnectionError, "file"},
        {server.Url("/to-file"), WebRequestResult::ConnectionError, "file"},
        {"no scheme at all", WebRequestResult::ConnectionError, ""},
    };
    for (const Case& c : cases) {
        // Adds the URL to any failure below, since all the cases share the same assertions.
        SCOPED_TRACE(c.url);
        const auto request = Pumped(WebRequest::Get(c.url));
        EXPECT_EQ(request->GetResult(), c.result);
        EXPECT_THAT(request->GetError(), HasSubstr(c.error));
        EXPECT_FALSE(request->GetError().empty());
    }
    EXPECT_EQ(WebRequestResultName(WebRequestResult::ProtocolError), "ProtocolError");
}

// A protocol error does not discard the body, so the server's explanation can still be read along
// with the code.
TEST_F(WebRequestTest, AnErrorPageStaysReadable)
{
    server.Set("/missing", HttpReply::Status(404, "no such thing"));

    const auto request = Pumped(WebRequest::Get(server.Url("/missing")));

    EXPECT_EQ(request->GetText(), "no such thing");
    EXPECT_EQ(request->GetResponseCode(), 404);
}

TEST_F(WebRequestTest, RedirectsBetweenHttpUrlsAreFollowed)
{
    // The target is a bare path, so the client has to resolve it against the server's address.
    // Result and text then describe the last reply, not the redirect.
    server.Set("/old", HttpReply::Redirect("/new"));
    server.Set("/new", HttpReply::Ok("moved here"));

    const auto request = Pumped(WebRequest::Get(server.Url("/old")));

    EXPECT_EQ(request->GetResult(), WebRequestResult::Success);
    EXPECT_EQ(request->GetText(), "moved here");
}

TEST_F(WebRequestTest, AChunkedBodyHasNoLengthAndComesWhole)
{
    server.Set("/chunked", HttpReply::Chunked("abcdefghij", 4, std::chrono::milliseconds(20)));

    const auto request = WebRequest::Get(server.Url("/chunked"));
    request->SendWebRequest();
    // Without a total length there is nothing to measure progress against, so it has to read 0
    // until the end. The flag is chained with its old value so that one wrong sample cannot be
    // hidden by later right ones; a finished request is not sampled.
    bool progressStayedZero = true;
    StepUntil([&] {
        if (!request->IsDone())
            progressStayedZero = progressStayedZero && request->GetDownloadProgress() == 0.0f;
        return request->IsDone();
    });

    EXPECT_EQ(request->GetText(), "abcdefghij");
    // A missing header is reported as nullopt, which callers can tell from a header with no
    // content.
    EXPECT_EQ(request->GetResponseHeader("Content-Length"), std::nullopt);
    EXPECT_TRUE(progressStayedZero);
}

TEST_F(WebRequestTest, ATextureRequestDecodesItsBody)
{
    server.Set("/image.png", HttpReply::Ok(PngBytes(3, 2, Color32(10, 20, 30, 255)), "image/png"));
    // This transfer succeeds as HTTP. Only the decoding fails, which gives a data processing error
    // and no texture instead of a connection or protocol error.
    server.Set("/not-an-image", HttpReply::Ok("plain text"));

    const auto image = Pumped(WebRequest::GetTexture(server.Url("/image.png")));
    const auto text = Pumped(WebRequest::GetTexture(server.Url("/not-an-image")));

    ASSERT_EQ(image->GetResult(), WebRequestResult::Success);
    // Fatal on purpose: the next lines dereference the texture.
    ASSERT_NE(image->GetTexture(), nullptr);
    EXPECT_EQ(image->GetTexture()->GetWidth(), 3);
    // PNG is lossless, so the colour must come back exactly.
    EXPECT_EQ(image->GetTexture()->GetPixel32(0, 0), Color32(10, 20, 30, 255));
    EXPECT_EQ(text->GetResult(), WebRequestResult::DataProcessingError);
    EXPECT_EQ(text->GetTexture(), nullptr);
}

TEST_F(WebRequestTest, AnAudioRequestChecksTheEncodingAskedFor)
{
    server.Set("/beep.wav", HttpReply::Ok(WavBytes(4000)));
    // Only the leading signature resembles Ogg, yet the request for that type succeeds below, so
    // success here does not prove that the body can be played.
    server.Set("/song.ogg", HttpReply::Ok("OggS and the rest"));
    struct Case {
        std::string path;
        AudioType type;
        WebRequestResult result;
    };
    // An unknown type accepts the WAV body as it is, while a definite type that differs from the
    // body fails even though the transfer went well.
    const Case cases[] = {
        {"/beep.wav", AudioType::WAV, WebRequestResult::Success},
        {"/beep.wav", AudioType::UNKNOWN, WebRequestResult::Success},
        {"/song.ogg", AudioType::OGGVORBIS, WebRequestResult::Success},
        {"/song.ogg", AudioType::WAV, WebRequestResult::DataProcessingError},
        {"/beep.wav", AudioType::MPEG, WebRequestResult::DataProcessingError},
    };
    for (const Case& c : cases) {
        // The path alone would not identify a case, as both paths occur more than once.
        SCOPED_TRACE(c.path + " as " + std::to_string(static_cast<int>(c.type)));
        const auto request = Pumped(WebRequest::GetAudioClip(server.Url(c.path), c.type));
        EXPECT_EQ(request->GetResult(), c.result);
        // A clip exists exactly when the request succeeded.
        EXPECT_EQ(request->GetAudioClip() != nullptr, c.result == WebRequestResult::Success);
    }
    const auto wav = Pumped(WebRequest::GetAudioClip(server.Url("/beep.wav"), AudioType::WAV));
    EXPECT_EQ(wav->GetAudioClip()->GetChannels(), 1);
    EXPECT_EQ(wav->GetAudioClip()->GetFrequency(), 8000);
    // 4000 samples at 8000 Hz last half a second.
    EXPECT_FLOAT_EQ(wav->GetAudioClip()->GetLength(), 0.5f);
}

TEST_F(WebRequestTest, AnAbortEndsTheRequestAtOnce)
{
    server.Set("/slow", HttpReply::Slow("late", std::chrono::milliseconds(300)));
    const auto request = WebRequest::Get(server.Url("/slow"));
    request->SendWebRequest();
    // Far shorter than the 300 ms reply delay, so the request is still in flight when it is
    // aborted.
    StepFor(std::chrono::milliseconds(20));

    request->Abort();

    // No frame is stepped between the abort and these checks: the abort itself must settle the
    // request.
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->GetResult(), WebRequestResult::ConnectionError);
    EXPECT_EQ(request->GetError(), WebRequest::ABORT_ERROR);
    // Frames that run afterwards must not replace the abort error with another outcome.
    StepFor(std::chrono::milliseconds(20));
    EXPECT_EQ(request->GetError(), WebRequest::ABORT_ERROR);
}

TEST_F(WebRequestTest, ATimeOutFailsASlowAnswer)
{
    server.Set("/slow", HttpReply::Slow("late", std::chrono::milliseconds(400)));
    const auto request = WebRequest::Get(server.Url("/slow"));
    // Set before sending, and well below the server's 400 ms so that the limit is reached first.
    request->SetTimeout(std::chrono::milliseconds(50));

    Pumped(request);

    EXPECT_EQ(request->GetResult(), WebRequestResult::ConnectionError);
    EXPECT_THAT(request->GetError(), HasSubstr("imed out"));
}

TEST_F(WebRequestTest, ARequestDroppedInFlightLeavesThePumpAlone)
{
    server.Set("/slow", HttpReply::Slow("late", std::chrono::milliseconds(100)));
    auto dropped = WebRequest::Get(server.Url("/slow"));
    dropped->SendWebRequest();
    // One frame gets the transfer going; the test then lets go of its pointer while the server is
    // still holding back the reply.
    Engine::Step(0.01f);
    dropped.reset();

    server.Set("/after", HttpReply::Ok("still works"));
    // The pump serves all requests, so one that completes after the drop shows that it keeps
    // running.
    const auto request = Pumped(WebRequest::Get(server.Url("/after")));

    EXPECT_EQ(request->GetText(), "still works");
}

TEST_F(WebRequestTest, ABlockingSendNeedsNoFramesAndRunsOnAnyThread)
{
    server.Set("/data.bin", HttpReply::Ok("payload"));
    const auto request = WebRequest::Get(server.Url("/data.bin"));

    // No frames are stepped in this test, so the send must do all its work on the worker thread.
    // Joining before the checks makes its results visible here and keeps the captured reference
    // valid.
    std::thread worker([&] { request->SendBlocking(); });
    worker.join();

    EXPECT_EQ(request->GetResult(), WebRequestResult::Success);
    EXPECT_EQ(request->GetText(), "payload");
}

TEST_F(WebRequestTest, ARequestIsSentOnce)
{
    server.Set("/once", HttpReply::Ok("one"));
    const auto request = Pumped(WebRequest::Get(server.Url("/once")));

    // The second send is refused with one logged error. It neither clears the text already
    // received nor contacts the server again, so the hit count stays at 1.
    request->SendWebRequest();

    EXPECT_EQ(log.Count(LogType::Error), 1);
    EXPECT_EQ(request->GetText(), "one");
    EXPECT_EQ(server.Hits("/once"), 1);
}

} // namespace
