// The log upload: the five query fields and the file, handed to the file upload.
#include "diagnostics/error_log_to_file.h"

#include "core/ini_read.h"
#include "network/http_file_upload.h"

#include "engine/application.h"
#include "engine/device_info.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

namespace Corvane::DebugUtil {

namespace {

constexpr const char* DEFAULT_WHOAMI = "velmorax";

} // namespace

void ErrorLogToFile::Upload(bool currentLog)
{
    try {
        const std::string file =
            engine::Application::GetPersistentDataPath() + (currentLog ? "/error.log" : "/last-error.log");
        const auto settings = Common::IniRead::GetSystemSetting();
        if (!settings)
            throw std::runtime_error("the settings are not read");
        const engine::DeviceInfo& device = engine::DeviceInfo::Current();
        engine::QueryFields fields = {
            {"device", device.deviceName},
            {"os", device.operatingSystem},
            {"version", engine::Application::GetVersion()},
            {"other", settings->GetString("GAME", "Mode").value_or("")},
            {"whoami", settings->GetString("DEBUG", "LogUploadWhoami").value_or(DEFAULT_WHOAMI)},
        };
        const std::string url = settings->GetString("DEBUG", "LogUploadUrl").value_or("");
        const auto send = [&](const std::string& path) { Common::Utility::HttpFileUpload(url, std::move(fields), path); };
        // The upload copies the file at once; under the writer's lock the copy holds whole entries, the queued ones too.
        auto* service = Common::HostServiceManager::TryGetAtIndex<ErrorLogToFile>(
            static_cast<int>(Common::HostServiceManager::ServiceType::ERROR_LOG_TO_FILE));
        if (currentLog && service != nullptr)
            service->WithWholeLog(send);
        else
            send(file);
    } catch (const std::exception&) {
        // A tester's button: nothing to report when there is nothing to send.
    }
}

} // namespace Corvane::DebugUtil
