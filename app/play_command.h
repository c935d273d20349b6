// `corvane play`: boots a game folder through the engine's load stages, runs frames, then quits.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Corvane::App {

struct PlayOptions {
    std::filesystem::path gameFolder;
    std::optional<std::int64_t> frames;              // absent: until the game quits
    std::optional<float> deltaTime;                  // absent: one over the target frame rate
    std::optional<std::filesystem::path> persistent; // absent: DefaultPersistentFolder
    bool fast = false;                               // step without waiting out each frame in real time
};

struct PlayArguments {
    std::optional<PlayOptions> options;
    std::string error; // why the arguments are not a valid play command line, when options is empty
};

// The arguments after "play": GAME_FOLDER [--frames N] [--dt SECONDS] [--persistent DIR] [--fast], options in any
// order.
// A repeated option keeps its last value, so a wrapper script's defaults can be overridden.
PlayArguments ParsePlayArguments(std::span<const std::string> args);

// $XDG_DATA_HOME/corvane/<identifier>, or ~/.local/share/corvane/<identifier> when XDG_DATA_HOME is unset or not
// absolute. Throws std::runtime_error when no home folder is known or the identifier is not one plain folder name.
std::filesystem::path DefaultPersistentFolder(std::string_view identifier);

// Plays the game and returns the process exit status (app/exit_status.h). A bad game folder is reported on `err`
// before anything runs; a Lua program that did not start, or a stop signal, ends the run with its teardown.
int Play(const PlayOptions& options, std::ostream& err);

} // namespace Corvane::App
