// The pumped transfers: one libcurl multi handle, driven without blocking in the frame's pump. Internal to
// engine/web/.
#pragma once

namespace engine {
class WebRequest;
}

namespace engine::web {

class WebSession {
public:
    WebSession() = delete;

    // Hands the request's prepared handle to the multi handle; false when libcurl refuses it.
    static bool Start(WebRequest& request);
    // Takes the request's handle out again, if it is in.
    static void Cancel(WebRequest& request);
    // Moves every transfer on as far as it can without waiting, and finishes those that ended. The pump calls it.
    static void Poll();
};

} // namespace engine::web
