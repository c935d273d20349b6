// Reading of game.json and the game of this run.
#include "core/game_info.h"

#include "core/errors.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace Corvane {

namespace {

// Turns a game.json into a GameInfo and keeps the one that is current for the process. Load reads
// the whole file, parses it, checks the root and then fetches the members through RequiredText and
// OptionalFlag, so a fault in the file is reported as a runtime_error that starts with the path.
// Loading does not make a game current: the caller hands the result to SetCurrent, and Current
// throws until then. No lock guards the shared slot.
std::optional<GameInfo>& CurrentSlot()
{
    // Built on the first call, so it is ready even when another static initialiser asks for it.
    static std::optional<GameInfo> current;
    return current;
}

std::string RequiredText(const nlohmann::json& document, const char* member, const std::string& path)
{
    const auto found = document.find(member);
    // A member given as null fails here like an absent one, while an empty string passes.
    if (found == document.end() || !found->is_string())
        throw std::runtime_error(fmt::format("{0}: the member \"{1}\" is missing or is not a text.", path, member));
    return found->get<std::string>();
}

bool OptionalFlag(const nlohmann::json& document, const char* member, const std::string& path)
{
    const auto found = document.find(member);
    // Only absence means false; a member given as null goes on to the type check and throws.
    if (found == document.end())
        return false;
    if (!found->is_boolean())
        throw std::runtime_error(fmt::format("{0}: the member \"{1}\" is not true or false.", path, member));
    return found->get<bool>();
}

// "line 3, column 14" of the byte the parser read last (counted from 1; one past the text is its end).
std::string Position(const std::string& text, std::size_t byte)
{
    // Byte N leaves N - 1 bytes before it. The test for 0 stops the unsigned subtraction from
    // wrapping, and the minimum keeps the view inside the text.
    const std::string_view before(text.data(), std::min(byte > 0 ? byte - 1 : 0, text.size()));
    const std::size_t lastBreak = before.rfind('\n');
    const std::size_t lineStart = lastBreak == std::string_view::npos ? 0 : lastBreak + 1;
    return fmt::format("line {0}, column {1}", 1 + std::ranges::count(before, '\n'), before.size() - lineStart + 1);
}

// The parser's own reason, without its own position prefix.
std::string_view Reason(const nlohmann::json::parse_error& error)
{
    // The result points into the exception's own text and must be used while the exception lives,
    // as ParseDescription does inside its handler.
    const std::string_view what = error.what();
    const std::size_t column = what.find("column ");
    const std::size_t colon = column == std::string_view::npos ? column : what.find(": ", column);
    return colon == std::string_view::npos ? what : what.substr(colon + 2);
}

nlohmann::json ParseDescription(const std::string& text, const std::string& path)
{
    // parse_error derives from json::exception, so its handler must stay first or the position
    // would be lost.
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& error) {
        throw std::runtime_error(fmt::format("{0}: {1}: the game description is not JSON: {2}", path,
                                             Position(text, error.byte), Reason(error)));
    } catch (const nlohmann::json::exception& error) {
        // A number beyond double range is refused by the parser without a position.
        throw std::runtime_error(fmt::format("{0}: the game description is not JSON: {1}", path, error.what()));
    }
}

} // namespace

GameInfo GameInfo::Load(const std::string& path)
{
    // Binary mode keeps line ends untranslated, so the parser's byte offsets match the file.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error(fmt::format("{0}: the game description cannot be opened.", path));
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const nlohmann::json document = ParseDescription(text, path);
    // Without this check an array as root would be reported as a missing "company".
    if (!document.is_object())
        throw std::runtime_error(fmt::format("{0}: the game description is not a JSON object.", path));

    GameInfo info;
    info.company = RequiredText(document, "company", path);
    info.product = RequiredText(document, "product", path);
    info.identifier = RequiredText(document, "identifier", path);
    info.version = RequiredText(document, "version", path);
    info.firstScene = RequiredText(document, "firstScene", path);
    if (document.contains("saveFileKey"))
        info.saveFileKey = RequiredText(document, "saveFileKey", path);
    info.developmentBuild = OptionalFlag(document, "developmentBuild", path);
    return info;
}

const GameInfo& GameInfo::Current()
{
    // The reference points into the slot, so one kept across a later SetCurrent shows the new
    // game.
    const std::optional<GameInfo>& current = CurrentSlot();
    if (!current)
        throw InvalidOperationException("No game is loaded: GameInfo::SetCurrent has not been called.");
    return *current;
}

void GameInfo::SetCurrent(GameInfo info) { CurrentSlot() = std::move(info); }

// Company "A" and product "B" give "A_B". Without a saveFileKey, renaming either one changes the
// default key for files already saved.
std::string GameInfo::SaveFileKey() const { return saveFileKey ? *saveFileKey : company + "_" + product; }

} // namespace Corvane
