// Lua registration of the settings service and the INI reader.
#include "core/game_system_setting.h"
#include "core/ini_read.h"

#include "lua_interop/interop.h"

namespace Corvane {

void RegisterGameSystemSetting(interop::State& lua)
{
    using Common::IniRead;

    interop::Class<IniRead>(lua, "Corvane.Common.IniRead", "a parsed INI file")
        .Method("SectionExist", &IniRead::SectionExist, "ini:SectionExist(section)")
        .Method("GetString", &IniRead::GetString, "ini:GetString(section, key): nil for a missing key")
        .Method("GetInt", &IniRead::GetInt, "ini:GetInt(section, key): 0 when missing")
        .Method("GetBool", &IniRead::GetBool, "ini:GetBool(section, key): true only for true and 1")
        .Method("GetDouble", &IniRead::GetDouble, "ini:GetDouble(section, key): 0 when missing")
        .StaticProperty("SystemSetting", &IniRead::GetSystemSetting, &IniRead::SetSystemSetting,
                        "Corvane.Common.IniRead.SystemSetting: the settings file of this run");

    interop::Class<GameSystemSetting>(lua, "Corvane.GameSystemSetting", "the settings service")
        .Static("Get", &GameSystemSetting::Get, "Corvane.GameSystemSetting.Get(): the registered service")
        .Property("SystemSetting", &GameSystemSetting::SystemSetting, "setting.SystemSetting: the live settings")
        .Property("ServiceType", &GameSystemSetting::ServiceType, "setting.ServiceType (read-only)")
        .Method("SetValue", &GameSystemSetting::SetValue, "setting:SetValue(key, value): once per key")
        .Method("GetValue", &GameSystemSetting::GetValue, "setting:GetValue(key): \"\" for a key never set");
}

} // namespace Corvane
