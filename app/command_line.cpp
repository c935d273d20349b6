// The `corvane` command line: picks the command and reports usage errors.
#include "app/command_line.h"

#include "app/api_doc_command.h"
#include "app/exit_status.h"
#include "app/pack_command.h"
#include "app/play_command.h"

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <ostream>
#include <string_view>

namespace Corvane::App {

namespace {

// Maps the first argument to a command and turns its outcome into the process exit status.
// RunCommandLine answers help and version requests itself, checks the argument count of pack and
// api-doc, and leaves the arguments of play to ParsePlayArguments. Requested help goes to the
// output stream with status 0, while a refused command line goes through UsageError to the error
// stream. The usage lines and help texts are kept apart, so one command's help and the full
// listing share the same strings.
constexpr std::string_view PLAY_LINE = "corvane play GAME_FOLDER [--frames N] [--dt SECONDS] [--persistent DIR] [--fast]";
constexpr std::string_view PACK_LINE = "corvane pack SOURCE_FOLDER ARCHIVE";
constexpr std::string_view API_DOC_LINE = "corvane api-doc [OUT]";
constexpr std::string_view OTHER_LINE = "corvane --help | --version";

constexpr std::string_view PLAY_HELP =
    "\n"
    "play  boots the game folder and runs N frames (default: until the game quits), each SECONDS long\n"
    "      (default: one over the target frame rate); the game writes into DIR\n"
    "      (default: $XDG_DATA_HOME/corvane/<identifier>, or ~/.local/share/corvane/<identifier>).\n"
    "      Frames are paced to real time, as on a device; --fast steps them without waiting.\n"
    "      SIGINT or SIGTERM quits the game; a second one ends the process at once.\n"
    "      Exit status: 0 the game quit or ran its frames; 1 bad game folder (game.json, settings, first scene);\n"
    "      2 bad command line; 3 the Lua program did not start; 130 SIGINT, 143 SIGTERM (after the teardown).\n";
constexpr std::string_view PACK_HELP =
    "\n"
    "pack  compiles every .lua file below SOURCE_FOLDER (without running it) and packs them into the Lua\n"
    "      archive ARCHIVE (a game folder's BuiltInData). Exit status: 0 packed; 1 nothing packed (no sources,\n"
    "      a module that does not compile, an archive that cannot be written); 2 bad command line.\n";
constexpr std::string_view API_DOC_HELP =
    "\n"
    "api-doc  writes the Lua API reference of every host registration, as Markdown, to OUT\n"
    "         (default: docs/lua-api.md). Exit status: 0 written; 1 the file cannot be written; 2 bad command line.\n";

void PrintUsage(std::ostream& stream, std::initializer_list<std::string_view> lines)
{
    // Only the first line carries the word; later ones get seven spaces, the width of "usage: ",
    // so the commands line up.
    std::string_view lead = "usage: ";
    for (const std::string_view line : lines) {
        stream << lead << line << '\n';
        lead = "       ";
    }
}

// Looks at every position, so a help request wins over whatever else the arguments hold: play
// --frames x --help prints the help and does not reach the number check.
bool AsksForHelp(std::span<const std::string> args)
{
    return std::ranges::any_of(args, [](const std::string& arg) { return arg == "--help" || arg == "-h"; });
}

// Returns the status as well as printing, so a caller can report and leave in one statement.
int UsageError(std::ostream& err, const std::string& reason)
{
    err << "corvane: " << reason << '\n';
    PrintUsage(err, {PLAY_LINE, PACK_LINE, API_DOC_LINE, OTHER_LINE});
    return EXIT_USAGE;
}

} // namespace

int RunCommandLine(std::span<const std::string> args, std::ostream& out, std::ostream& err)
{
    if (args.empty())
        return UsageError(err, "no command given");
    const std::string& command = args.front();
    // Valid only because the empty case has returned above: subspan(1) needs at least one element.
    // With just the command given, rest is empty.
    const auto rest = args.subspan(1);
    if (command == "--help" || command == "-h" || command == "help") {
        PrintUsage(out, {PLAY_LINE, PACK_LINE, API_DOC_LINE, OTHER_LINE});
        out << PLAY_HELP << PACK_HELP << API_DOC_HELP;
        return EXIT_OK;
    }
    if (command == "--version") {
        out << "corvane " << CORVANE_VERSION << '\n';
        return EXIT_OK;
    }
    if (command == "play") {
        if (AsksForHelp(rest)) {
            PrintUsage(out, {PLAY_LINE});
            out << PLAY_HELP;
            return EXIT_OK;
        }
        const PlayArguments parsed = ParsePlayArguments(rest);
        // Empty options mean a refusal, with the reason in error; only past this test may options
        // be dereferenced.
        if (!parsed.options)
            return UsageError(err, parsed.error);
        return Play(*parsed.options, err);
    }
    if (command == "pack") {
        if (AsksForHelp(rest)) {
            PrintUsage(out, {PACK_LINE});
            out << PACK_HELP;
            return EXIT_OK;
        }
        // Exactly two, since rest no longer holds the command name; both are read by index below.
        if (rest.size() != 2)
            return UsageError(err, "pack needs a source folder and an archive path");
        return Pack(rest[0], rest[1], out, err);
    }
    if (command == "api-doc") {
        if (AsksForHelp(rest)) {
            PrintUsage(out, {API_DOC_LINE});
            out << API_DOC_HELP;
            return EXIT_OK;
        }
        if (rest.size() > 1)
            return UsageError(err, "api-doc takes at most one output path");
        return ApiDoc(rest.empty() ? DEFAULT_API_DOC : std::filesystem::path(rest[0]), out, err);
    }
    return UsageError(err, "unknown command " + command);
}

} // namespace Corvane::App
