// The error log: warnings and worse kept in "error.log" under the persistent folder, the previous run's file as
// "last-error.log", and the upload of either.
#pragma once

namespace Corvane::DebugUtil {

class ErrorLogToFile {
public:
    // Sends "error.log" (true) or "last-error.log" (false) through the file upload to the DEBUG LogUploadUrl
    // setting, with the fields device, os, version, other (GAME Mode) and whoami (DEBUG LogUploadWhoami, default
    // "velmorax"). Any failure here (no such file, no settings) is swallowed without a log line; the upload's own
    // outcome is logged by the upload.
    static void Upload(bool currentLog);
};

} // namespace Corvane::DebugUtil
