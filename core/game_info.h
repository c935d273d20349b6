// The identity of the running game, read from its game.json.
#pragma once

#include <optional>
#include <string>

namespace Corvane {

struct GameInfo {
    std::string company;
    std::string product;
    std::string identifier;
    std::string version;
    std::string firstScene;
    // Absent in most games: the key then defaults to what SaveFileKey builds.
    std::optional<std::string> saveFileKey;
    // The engine's development-build flag while this game plays; false when absent.
    bool developmentBuild = false;

    // Reads a game.json. Throws std::runtime_error naming the file and the fault when it is missing, is not JSON,
    // lacks one of the text members (every member but "saveFileKey" and "developmentBuild" is required), or has a
    // member of the wrong type.
    static GameInfo Load(const std::string& path);

    // The game of this run; throws InvalidOperationException before SetCurrent.
    static const GameInfo& Current();
    static void SetCurrent(GameInfo info);

    // The key text of local save files: "saveFileKey" when given, else company + "_" + product.
    std::string SaveFileKey() const;
};

} // namespace Corvane
