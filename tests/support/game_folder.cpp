// Game folders for tests: files, PNG images and the catalogue manifest.
#include "tests/support/game_folder.h"

#include "engine/application.h"
#include "engine/catalog/catalog.h"

#include <nlohmann/json.hpp>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <stdexcept>
#include <vector>

namespace CorvaneTest {

// Builds a game's files on disk and points the asset catalogue at them. The constructor opens the
// catalogue on the still new folder, and WriteManifest opens it again once the manifest is
// written. The text writers compose JSON or tab-separated text and pass it to Write, while the
// images go through stb straight to the path.
GameFolder::GameFolder() { engine::Catalog::Open(Path().string()); }

void GameFolder::WritePng(const std::string& key, int width, int height,
                          const std::function<engine::Color32(int, int)>& pixel) const
{
    std::vector<unsigned char> rgba;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const engine::Color32 c = pixel(x, y);
            // Four bytes per pixel in rows without padding: at width 3, pixel (1, 2) starts at
            // byte (2 * 3 + 1) * 4 = 28.
            rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
        }
    }
    const std::filesystem::path path = Path() / key;
    // The PNG writer creates no folders, so those named in the key must exist first.
    std::filesystem::create_directories(path.parent_path());
    if (!stbi_write_png(path.string().c_str(), width, height, 4, rgba.data(), width * 4))
        throw std::runtime_error("cannot write " + path.string());
}

void GameFolder::WritePng(const std::string& key, int width, int height, engine::Color32 colour) const
{
    WritePng(key, width, height, [colour](int, int) { return colour; });
}

void GameFolder::WriteManifest(const std::map<std::string, std::string>& entries) const
{
    Write("Assets/catalog.json", nlohmann::json(entries).dump());
    // Reopened only after the manifest is on disk.
    engine::Catalog::Open(Path().string());
}

void GameFolder::WriteTemplate(const std::string& key, const std::string& components) const
{
    // The stem drops folders and extension: "Assets/Res/Panel.template" gives "Panel".
    const std::string name = std::filesystem::path(key).stem().string();
    // Both texts are pasted in unescaped, so the file name must hold no quote or backslash and the
    // components must be valid JSON.
    Write(key, R"({"name": ")" + name + R"(", "components": )" + components + "}");
}

void GameFolder::WriteStartUpAssets() const
{
    Write("Assets/RichText/Res/RichText Settings.asset", R"({"type": "RichTextSettings", "defaultFontSize": 24})");
    Write("Assets/Res/Xlsx/StaticText.tsv", "key\ten\nstring\tstring\ngreeting\tHello\\nplayer\n");
    WriteConsoleTemplate();
}

void GameFolder::WriteConsoleTemplate() const
{
    // Each "ref" number matches the "id" of a child below, so the two must be changed together.
    Write("Assets/Res/Console.template", R"({"name": "Console", "components": [
        {"type": "InGameConsole",
         "fields": {"statGO": {"ref": 1}, "txtStat": {"ref": 2}, "errorRoot": {"ref": 3}, "txtError": {"ref": 4}}}],
      "children": [
        {"name": "Stat", "id": 1, "active": false,
         "children": [{"name": "Text", "id": 2, "components": [{"type": "RichTextLabel"}]}]},
        {"name": "ErrorPanel", "id": 3, "active": false,
         "children": [{"name": "Text", "id": 4, "components": [{"type": "RichTextLabel"}]}]}]})");
}

std::string PngBytes(int width, int height, engine::Color32 colour)
{
    const GameFolder folder;
    folder.WritePng("image.png", width, height, colour);
    return folder.Read("image.png");
}

DataFolders::DataFolders()
{
    // The members are built before this body runs, so both folders have their paths and the
    // catalogue is already open on the shipped one.
    engine::Application::SetPersistentDataPath(persistent.Path().string());
    engine::Application::SetStreamingAssetsPath(shipped.Path().string());
}

} // namespace CorvaneTest
