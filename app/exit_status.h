// The exit statuses of `corvane`, one per way a run can end (README.md lists them under `play`).
#pragma once

namespace Corvane::App {

// The game ran and quit, or ran its frames; a command that did its work.
constexpr int EXIT_OK = 0;
// Nothing ran: the game folder, its game.json, its settings file, its first scene or the input script is missing or
// bad; or `pack` could not read its sources, compile a module or write the archive.
constexpr int EXIT_BAD_INPUT = 1;
// The command line names no valid command.
constexpr int EXIT_USAGE = 2;
// The Lua program did not start: "BuiltInData" missing or unreadable, a base module that fails to load, no quality
// selector, or an init that raised an error. The failure is logged and the run torn down.
constexpr int EXIT_NOT_STARTED = 3;
// SIGINT or SIGTERM stopped the run after its teardown: 128 plus the signal number, as a shell reports it (130, 143).
constexpr int EXIT_SIGNAL_BASE = 128;

} // namespace Corvane::App
