// Lua registration of the settings service and the INI reader.
#include "core/game_system_setting.h"
#include "core/ini_read.h"

#include "lua_interop/interop.h"

namespace Corvane {

// Publishes the INI reader and the settings service to Lua. A script gets the parsed settings
// either from the static IniRead.SystemSetting or through the registered service, and then looks
// values up by section and key. The service also carries the global strings that scripts share
// with each other.
void RegisterGameSystemSetting(interop::State& lua)
{
    using Common::IniRead;

    // The missing cases differ by getter. GetString gives "" for a missing section, which Lua
    // counts as true, so a plain truth test does not detect it. GetInt cannot tell a stored 0 from
    // a missing value, and GetBool reads "yes" as false.
    interop::Class<IniRead>(lua, "Corvane.Common.IniRead", "a parsed INI file, looked up by section and key")
        .Method("SectionExist", &IniRead::SectionExist, "ok = ini:SectionExist(section): whether the section is there")
        .Method("GetString", &IniRead::GetString,
                "text = ini:GetString(section, key): the value; nil for a missing key, \"\" for a missing section")
        .Method("GetInt", &IniRead::GetInt,
                "n = ini:GetInt(section, key): the value as an integer; 0 when missing; raises when the value is not a "
                "32-bit integer")
        .Method("GetBool", &IniRead::GetBool,
                "ok = ini:GetBool(section, key): true only for the values \"true\" and \"1\"; false when missing")
        .Method("GetDouble", &IniRead::GetDouble,
                "x = ini:GetDouble(section, key): the value as a number, with a full stop as decimal point; 0 when "
                "missing; raises when the value is not a number")
        .StaticProperty("SystemSetting", &IniRead::GetSystemSetting, &IniRead::SetSystemSetting,
                        "Corvane.Common.IniRead.SystemSetting: the settings file of this run; nil until the settings "
                        "service has read it");

    // No constructor is bound, so scripts reach the service through Get. SystemSetting has no
    // setter here, and assigning IniRead.SystemSetting does not change the pointer the service
    // holds. After SetValue("a", "1"), a SetValue("a", "2") raises and GetValue("a") still gives
    // "1".
    interop::Class<GameSystemSetting>(lua, "Corvane.GameSystemSetting",
                                      "the settings service: the system settings and the game's global values")
        .Static("Get", &GameSystemSetting::Get,
                "setting = Corvane.GameSystemSetting.Get(): the registered service; nil (error logged) when there is "
                "none")
        .Property("SystemSetting", &GameSystemSetting::SystemSetting,
                  "setting.SystemSetting: the live settings, a Corvane.Common.IniRead; nil when they did not load")
        .Property("ServiceType", &GameSystemSetting::ServiceType,
                  "setting.ServiceType: its slot number in the service registry")
        .Method("SetValue", &GameSystemSetting::SetValue,
                "setting:SetValue(key, value): stores the text value once; a key already set raises \"An item with the "
                "same key has already been added. Key: key\" and keeps its first value")
        .Method("GetValue", &GameSystemSetting::GetValue,
                "value = setting:GetValue(key): the value set for key; \"\" (warning logged) for a key never set");
}

} // namespace Corvane
