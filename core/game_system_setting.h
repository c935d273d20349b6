// The settings service: the live system settings file, refreshed from the shipped one, and the Lua program's
// global string values.
#pragma once

#include "core/host_service_manager.h"
#include "core/i_service.h"
#include "core/ini_read.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace Corvane {

// Main thread only. The settings are read once, at registration, and never change after.
class GameSystemSetting : public Common::IService {
public:
    // The registered service, or null (with the registry's error log).
    static GameSystemSetting* Get();

    int ServiceType() const override
    {
        return static_cast<int>(Common::HostServiceManager::ServiceType::GAME_SYSTEM_SERVICE);
    }
    // Makes sure "SystemSetting.ini" in the persistent folder exists and carries the shipped settings version
    // (copying "Config/SystemSetting.ini" over it otherwise, or when it cannot be parsed), parses it and publishes it
    // as IniRead's SystemSetting. Throws when the shipped file is missing or does not parse.
    void Initialize() override;
    void Destroy() override {}

    // The live settings; null when loading failed.
    Common::IniRead* SystemSetting() const { return m_systemSetting.get(); }

    // Values are set once: a key already present throws ArgumentException and keeps its first value.
    void SetValue(const std::string& key, std::string value);
    // The value; the empty string, with a warning, for a key never set.
    std::string GetValue(const std::string& key) const;

    // Writes the bytes of the shipped "Config/<fileName>.ini" to `persistent`, replacing what is there.
    static void CopyToPersistent(const std::string& fileName, const std::string& persistent);

private:
    std::shared_ptr<Common::IniRead> m_systemSetting;
    std::unordered_map<std::string, std::string> m_globalValues;
};

} // namespace Corvane
