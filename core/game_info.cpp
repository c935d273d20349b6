// Reading of game.json and the game of this run.
#include "core/game_info.h"

#include "core/errors.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <stdexcept>
#include <utility>

namespace Corvane {

namespace {

std::optional<GameInfo>& CurrentSlot()
{
    static std::optional<GameInfo> current;
    return current;
}

std::string RequiredText(const nlohmann::json& document, const char* member, const std::string& path)
{
    const auto found = document.find(member);
    if (found == document.end() || !found->is_string())
        throw std::runtime_error(fmt::format("{0}: the member \"{1}\" is missing or is not a text.", path, member));
    return found->get<std::string>();
}

} // namespace

GameInfo GameInfo::Load(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error(fmt::format("{0}: the game description cannot be opened.", path));
    const nlohmann::json document = nlohmann::json::parse(file, nullptr, false);
    if (document.is_discarded() || !document.is_object())
        throw std::runtime_error(fmt::format("{0}: the game description is not a JSON object.", path));

    GameInfo info;
    info.company = RequiredText(document, "company", path);
    info.product = RequiredText(document, "product", path);
    info.identifier = RequiredText(document, "identifier", path);
    info.version = RequiredText(document, "version", path);
    info.firstScene = RequiredText(document, "firstScene", path);
    if (document.contains("saveFileKey"))
        info.saveFileKey = RequiredText(document, "saveFileKey", path);
    return info;
}

const GameInfo& GameInfo::Current()
{
    const std::optional<GameInfo>& current = CurrentSlot();
    if (!current)
        throw InvalidOperationException("No game is loaded: GameInfo::SetCurrent has not been called.");
    return *current;
}

void GameInfo::SetCurrent(GameInfo info) { CurrentSlot() = std::move(info); }

std::string GameInfo::SaveFileKey() const { return saveFileKey ? *saveFileKey : company + "_" + product; }

} // namespace Corvane
