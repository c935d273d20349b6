// Temporary game folders for the catalogue tests.
#include "game_folder.h"

#include "engine/catalog/catalog.h"

#include <nlohmann/json.hpp>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <fstream>
#include <random>
#include <stdexcept>
#include <vector>

namespace enginetest {

// Makes a randomly named directory under the system's temporary path, opens the "game" folder
// inside it as the catalogue, and deletes the whole directory when the object goes. The write
// helpers take a key relative to the root, make the missing parent folders and throw when the
// write is reported as failed. The manifest goes through the plain file helper, after which the
// catalogue is opened again on the same root.
GameFolder::GameFolder()
{
    std::random_device random;
    m_root = std::filesystem::temp_directory_path() / ("corvane-game-" + std::to_string(random()));
    std::filesystem::create_directories(m_root / "game");
    // From here on the root is the inner folder, so the destructor has to remove the parent path.
    m_root /= "game";
    engine::Catalog::Open(m_root.string());
}

GameFolder::~GameFolder()
{
    // With an error code a failed removal is not thrown out of the destructor, which would end the
    // program.
    std::error_code error;
    std::filesystem::remove_all(m_root.parent_path(), error);
}

void GameFolder::Write(const std::string& key, const std::string& contents) const
{
    const std::filesystem::path path = m_root / key;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary);
    file << contents;
    if (!file)
        throw std::runtime_error("cannot write " + path.string());
}

void GameFolder::WritePng(const std::string& key, int width, int height,
                          const std::function<engine::Color32(int, int)>& pixel) const
{
    std::vector<unsigned char> rgba;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const engine::Color32 c = pixel(x, y);
            // Four bytes a pixel, row after row: with a width of 2, pixel (1, 1) starts at byte (1
            // * 2 + 1) * 4 = 12.
            rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
        }
    }
    const std::filesystem::path path = m_root / key;
    std::filesystem::create_directories(path.parent_path());
    if (!stbi_write_png(path.string().c_str(), width, height, 4, rgba.data(), width * 4))
        throw std::runtime_error("cannot write " + path.string());
}

void GameFolder::WriteManifest(const std::map<std::string, std::string>& entries) const
{
    Write("Assets/catalog.json", nlohmann::json(entries).dump());
    engine::Catalog::Open(m_root.string());
}

} // namespace enginetest
