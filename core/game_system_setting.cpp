// Loading of the system settings file at start-up and the table of global values.
#include "core/game_system_setting.h"

#include "asset/file_loader.h"
#include "core/errors.h"

#include "engine/application.h"
#include "engine/log.h"

#include <fmt/format.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

namespace Corvane {

namespace fs = std::filesystem;
using Common::IniRead;

namespace {

// Keeps a live copy of the settings file in the persistent folder in step with the shipped one,
// and separately holds a table of global strings that can be set once. Initialize makes sure the
// live file exists, parses it, compares its version with the shipped copy and publishes the result
// last, so a step that throws leaves nothing newly published. Replacing the file is always
// followed by a new parse, because the parsed object does not follow the file.
constexpr const char* SETTINGS_NAME = "SystemSetting";

// A file that cannot be opened gives a filesystem_error, one that cannot be parsed a
// FormatException; Initialize recovers only from the second.
std::shared_ptr<IniRead> ParseFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    // A stream may fail without setting errno, and code 0 would read as success, hence the
    // fallback.
    if (!file)
        throw fs::filesystem_error("Cannot open the settings file", fs::path(path),
                                   std::error_code(errno != 0 ? errno : ENOENT, std::generic_category()));
    return IniRead::Parse(file);
}

// Two files that both lack the key compare equal, so a missing version alone does not force a
// copy.
std::optional<std::string> SettingVersion(const IniRead& settings) { return settings.GetString("GAME", "SettingVersion"); }

} // namespace

GameSystemSetting* GameSystemSetting::Get()
{
    return Common::HostServiceManager::Get<GameSystemSetting>(Common::HostServiceManager::ServiceType::GAME_SYSTEM_SERVICE);
}

void GameSystemSetting::Initialize()
{
    const std::string persistent =
        (fs::path(engine::Application::GetPersistentDataPath()) / (std::string(SETTINGS_NAME) + ".ini")).string();
    if (!fs::exists(persistent))
        CopyToPersistent(SETTINGS_NAME, persistent);
    try {
        m_systemSetting = ParseFile(persistent);
    } catch (const FormatException& damaged) {
        // A damaged live file must not stop every later start: it is handled like an outdated one.
        engine::Log::Warning(fmt::format("The settings file {0} cannot be parsed ({1}); it is replaced by the "
                                         "shipped copy.",
                                         persistent, damaged.what()));
        CopyToPersistent(SETTINGS_NAME, persistent);
        m_systemSetting = ParseFile(persistent);
    }

    // Always the shipped copy: the point is to compare it with the persistent one.
    const std::shared_ptr<IniRead> shipped =
        IniRead::Parse(*Asset::FileLoader::LoadFileSync(fmt::format("Config/{0}.ini", SETTINGS_NAME), false));
    // Any difference counts, not only a newer version: a live "5" against a shipped "4" is
    // replaced too, and local edits in the live file are lost with it.
    if (SettingVersion(*m_systemSetting) != SettingVersion(*shipped)) {
        CopyToPersistent(SETTINGS_NAME, persistent);
        m_systemSetting = ParseFile(persistent);
    }
    IniRead::SetSystemSetting(m_systemSetting);
}

void GameSystemSetting::SetValue(const std::string& key, std::string value)
{
    // try_emplace inserts nothing when the key exists and reports that through second, so the
    // check and the insertion take one lookup.
    if (!m_globalValues.try_emplace(key, std::move(value)).second)
        throw ArgumentException(fmt::format("An item with the same key has already been added. Key: {0}", key));
}

std::string GameSystemSetting::GetValue(const std::string& key) const
{
    const auto found = m_globalValues.find(key);
    if (found == m_globalValues.end()) {
        engine::Log::Warning("Not found key in global values : " + key);
        // A key set to "" returns the same text but without the warning.
        return {};
    }
    return found->second;
}

void GameSystemSetting::CopyToPersistent(const std::string& fileName, const std::string& persistent)
{
    // The shipped bytes are read before the target is opened, because opening it truncates it; a
    // throw while loading leaves the live file as it was.
    const std::unique_ptr<std::istream> shipped = Asset::FileLoader::LoadFileSync("Config/" + fileName + ".ini", false);
    const std::string bytes((std::istreambuf_iterator<char>(*shipped)), std::istreambuf_iterator<char>());
    std::ofstream out(persistent, std::ios::binary | std::ios::trunc);
    // The flush brings buffered write errors, such as a full disk, to light here; left to the
    // destructor they would go unnoticed.
    if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush())
        throw fs::filesystem_error("Cannot write the settings file", fs::path(persistent),
                                   std::error_code(errno != 0 ? errno : EIO, std::generic_category()));
}

} // namespace Corvane
