// The multi handle of pumped transfers and its pump.
#include "engine/web/web_session.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/web/curl_handle.h"
#include "engine/web/web_request.h"

#include <fmt/format.h>

namespace engine::web {

namespace {

// Made with its pump on first use and kept for the process: requests may outlive every other static.
CURLM* Multi()
{
    static CURLM* const multi = [] {
        CURLM* made = curl_multi_init();
        Engine::AddPump([] { WebSession::Poll(); });
        return made;
    }();
    return multi;
}

} // namespace

// Hands the transfer over to Poll. A false return leaves m_pumped unset, so a later Cancel does
// nothing.
bool WebSession::Start(WebRequest& request)
{
    CURLM* multi = Multi();
    CURL* handle = static_cast<CURL*>(request.m_handle);
    if (multi == nullptr || handle == nullptr)
        return false;
    // Poll gets from a finished handle back to its request through this raw pointer, so a request
    // has to be cancelled before it is freed.
    curl_easy_setopt(handle, CURLOPT_PRIVATE, static_cast<void*>(&request));
    const CURLMcode added = curl_multi_add_handle(multi, handle);
    if (added != CURLM_OK) {
        Log::Error(fmt::format("Web request {0}: {1}", request.m_url, curl_multi_strerror(added)));
        return false;
    }
    // Set only once the add succeeded: Cancel takes it as proof that the handle is in.
    request.m_pumped = true;
    return true;
}

void WebSession::Cancel(WebRequest& request)
{
    if (!request.m_pumped)
        return;
    curl_multi_remove_handle(Multi(), static_cast<CURL*>(request.m_handle));
    request.m_pumped = false;
}

void WebSession::Poll()
{
    CURLM* multi = Multi();
    int running = 0;
    // The running count is not used; endings are read from the message queue below.
    curl_multi_perform(multi, &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        void* owner = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &owner);
        // Copied before Cancel, because removing the handle invalidates the message.
        const CURLcode code = message->data.result;
        auto* request = static_cast<WebRequest*>(owner);
        // Out of the multi handle first, so Finish works on a request that is no longer pumped.
        Cancel(*request);
        request->Finish(static_cast<int>(code));
    }
}

} // namespace engine::web
