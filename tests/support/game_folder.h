// A game folder in a temporary folder, opened as the asset catalogue, with writers for its files; and the engine's
// persistent and shipped folders pointed at temporary folders.
#pragma once

#include "tests/support/temp_folder.h"

#include "engine/assets/texture.h"

#include <functional>
#include <map>
#include <string>

namespace CorvaneTest {

class GameFolder : public TempFolder {
public:
    // Opens the catalogue on the new folder.
    GameFolder();

    // A PNG whose pixel (x, y) counts rows from the top, as image files do.
    void WritePng(const std::string& key, int width, int height,
                  const std::function<engine::Color32(int x, int yFromTop)>& pixel) const;
    // A PNG of one colour.
    void WritePng(const std::string& key, int width, int height, engine::Color32 colour) const;
    // "Assets/catalog.json" with these GUID -> key entries, then the catalogue reopened.
    void WriteManifest(const std::map<std::string, std::string>& entries) const;
    // A template document named after its file, with the given components (JSON array text) and no children.
    void WriteTemplate(const std::string& key, const std::string& components = "[]") const;
    // What the start-up loads: the rich-text settings (font size 24) before the first scene, the "StaticText"
    // table (the key "greeting" in "en": "Hello\nplayer", backslash-n as written), and the in-game console's
    // template outside "Shipping".
    void WriteStartUpAssets() const;
    // "Assets/Res/Console.template": the root "Console" with the console, its statistics object "Stat" (inactive)
    // with the label "Stat/Text", its error panel "ErrorPanel" (inactive) with the label "ErrorPanel/Text".
    void WriteConsoleTemplate() const;
};

// The bytes of a PNG file of one colour, as a web server would send them.
std::string PngBytes(int width, int height, engine::Color32 colour);

// The engine's persistent folder and its shipped-data folder, which is also the catalogue, for the test's length.
struct DataFolders {
    DataFolders();

    TempFolder persistent;
    GameFolder shipped;
};

} // namespace CorvaneTest
