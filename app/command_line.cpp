// The `corvane` command line: picks the command and reports usage errors.
#include "app/command_line.h"

#include "app/api_doc_command.h"
#include "app/pack_command.h"
#include "app/play_command.h"

#include <algorithm>
#include <filesystem>
#include <ostream>

namespace Corvane::App {

namespace {

constexpr const char* USAGE =
    "usage: corvane play GAME_FOLDER [--frames N] [--dt SECONDS] [--persistent DIR] [--fast]\n"
    "       corvane pack SOURCE_FOLDER ARCHIVE\n"
    "       corvane api-doc [OUT]\n"
    "\n"
    "play     boots the game folder and runs N frames (default: until the game quits), each SECONDS long\n"
    "         (default: one over the target frame rate); the game writes into DIR\n"
    "         (default: $XDG_DATA_HOME/corvane/<identifier>, or ~/.local/share/corvane/<identifier>);\n"
    "         frames are paced to real time, --fast steps them without waiting\n"
    "pack     packs the .lua files below SOURCE_FOLDER into the Lua archive ARCHIVE\n"
    "api-doc  writes the Lua API reference of every host registration, as Markdown, to OUT\n"
    "         (default: docs/lua-api.md)\n"
    "\n"
    "--help (or -h) after any command prints this text.\n";

bool IsHelp(const std::string& arg) { return arg == "--help" || arg == "-h"; }

int UsageError(std::ostream& err, const std::string& reason)
{
    err << "corvane: " << reason << "\n" << USAGE;
    return EXIT_USAGE;
}

} // namespace

int RunCommandLine(std::span<const std::string> args, std::ostream& out, std::ostream& err)
{
    if (args.empty())
        return UsageError(err, "no command given");
    const std::string& command = args.front();
    const auto rest = args.subspan(1);
    if (IsHelp(command) || command == "help" || std::any_of(rest.begin(), rest.end(), IsHelp)) {
        out << USAGE;
        return 0;
    }
    if (command == "play") {
        const PlayArguments parsed = ParsePlayArguments(rest);
        if (!parsed.options)
            return UsageError(err, parsed.error);
        return Play(*parsed.options, err);
    }
    if (command == "pack") {
        if (rest.size() != 2)
            return UsageError(err, "pack needs a source folder and an archive path");
        return Pack(rest[0], rest[1], out, err);
    }
    if (command == "api-doc") {
        if (rest.size() > 1)
            return UsageError(err, "api-doc takes at most one output path");
        return ApiDoc(rest.empty() ? DEFAULT_API_DOC : std::filesystem::path(rest[0]), out, err);
    }
    return UsageError(err, "unknown command " + command);
}

} // namespace Corvane::App
