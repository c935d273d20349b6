// A game folder in a temporary directory, opened as the catalogue, with helpers that write its files.
#pragma once

#include "engine/assets/texture.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace enginetest {

class GameFolder {
public:
    GameFolder();
    ~GameFolder();
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    const std::filesystem::path& Root() const { return m_root; }

    // Writes the file under its key (folders made as needed).
    void Write(const std::string& key, const std::string& contents) const;
    // A PNG whose pixel (x, y) counts rows from the top, as image files do.
    void WritePng(const std::string& key, int width, int height,
                  const std::function<engine::Color32(int x, int yFromTop)>& pixel) const;
    // "Assets/catalog.json" with these GUID -> key entries, then the catalogue reopened.
    void WriteManifest(const std::map<std::string, std::string>& entries) const;

private:
    std::filesystem::path m_root;
};

} // namespace enginetest
