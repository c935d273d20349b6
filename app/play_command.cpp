// `corvane play`: boots a game folder through the engine's load stages, runs frames, then quits.
#include "app/play_command.h"

#include "app/exit_status.h"
#include "app/first_scene.h"
#include "app/stop_signals.h"

#include "core/game_info.h"
#include "core/relative_path.h"
#include "core/start_up/static_service_initializer.h"

#include "engine/application.h"
#include "engine/engine.h"
#include "engine/frame_pacer.h"
#include "engine/input/input_player.h"
#include "engine/log.h"
#include "engine/thread_pool.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <ostream>
#include <stdexcept>
#include <system_error>

namespace Corvane::App {

namespace fs = std::filesystem;

namespace {

// Parses the play arguments and runs one game from loading to exit status. ParsePlayArguments only
// reads text; Play does the rest in a fixed order: check the game folder, install the input
// script, make the persistent folder, fill the static Application values, then boot, run frames
// and shut down. Helpers report trouble by throwing, and Play turns the exception into a message
// and a status. Boot's scene builder sets the startUp reference that RunFrames and the quitting
// callback read.
constexpr float FALLBACK_FRAME_RATE = 60.0f;

// Accepts the text only if the number uses all of it: "12x" stops early, an empty text or a value
// too large for T reports an error, and each gives nullopt. std::from_chars takes no leading space
// or plus sign and ignores the locale.
template <typename T>
std::optional<T> ParseWhole(const std::string& text)
{
    T value{};
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || last != end)
        return std::nullopt;
    return value;
}

PlayArguments Refuse(std::string error)
{
    return PlayArguments{std::nullopt, std::move(error)};
}

GameInfo LoadGame(const fs::path& folder)
{
    // Shared by the checks below, so that an unreadable path counts as missing and gets this
    // function's message rather than a filesystem exception.
    std::error_code error;
    if (!fs::is_directory(folder, error))
        throw std::runtime_error(fmt::format("game folder not found: {0}", folder.string()));
    if (!fs::is_regular_file(folder / "game.json", error))
        throw std::runtime_error(fmt::format("{0} is not a game folder: it has no game.json", folder.string()));
    GameInfo game = GameInfo::Load((folder / "game.json").string());
    // Checked here: without it the settings service would only log its failure and the game would run unconfigured.
    if (!fs::is_regular_file(folder / "Config" / "SystemSetting.ini", error))
        throw std::runtime_error(
            fmt::format("{0} has no settings file Config/SystemSetting.ini", folder.string()));
    // The path test comes first, so the disk is only asked about a firstScene that passed it.
    if (!Common::IsConfinedRelativePath(game.firstScene) || !fs::is_regular_file(folder / game.firstScene, error))
        throw std::runtime_error(fmt::format("{0} has no first scene \"{1}\" (\"firstScene\" of its game.json)",
                                             folder.string(), game.firstScene));
    return game;
}

fs::path PreparePersistentFolder(const PlayOptions& options, const GameInfo& game)
{
    // The default is worked out only without --persistent, so a game whose identifier cannot name
    // a folder can still run with an explicit one. A relative path is resolved against the current
    // working folder here.
    const fs::path folder = fs::absolute(options.persistent ? *options.persistent
                                                            : DefaultPersistentFolder(game.identifier));
    std::error_code error;
    fs::create_directories(folder, error);
    // The error is tested, not the return value, which is also false when the folder already
    // exists.
    if (error)
        throw std::runtime_error(
            fmt::format("cannot create the persistent-data folder {0}: {1}", folder.string(), error.message()));
    return folder;
}

void SetUpApplication(const fs::path& gameFolder, const fs::path& persistent, const GameInfo& game)
{
    using engine::Application;
    Application::SetStreamingAssetsPath(fs::absolute(gameFolder).string());
    Application::SetPersistentDataPath(persistent.string());
    Application::SetIdentifier(game.identifier);
    Application::SetVersion(game.version);
    Application::SetCompanyName(game.company);
    Application::SetProductName(game.product);
    Application::SetIsDevelopmentBuild(game.developmentBuild);
    GameInfo::SetCurrent(game);
}

float DefaultDeltaTime()
{
    const int rate = engine::Application::GetTargetFrameRate();
    // A rate of 30 gives about 0.033 seconds; zero or a negative rate falls back to 60, about
    // 0.017, which also avoids dividing by zero.
    return 1.0f / (rate > 0 ? static_cast<float>(rate) : FALLBACK_FRAME_RATE);
}

bool StartUpFailed(const engine::Ref<Game::AppStartUp>& startUp)
{
    return startUp && startUp->Outcome() == Game::StartUpOutcome::Failed;
}

// Until the game quits, the frame count is reached, a stop signal came or the start-up failed: a game whose Lua
// program did not start would only run empty frames.
void RunFrames(const PlayOptions& options, const engine::Ref<Game::AppStartUp>& startUp)
{
    // Game time and real time pass alike, as on a device, so time-outs on game time give real peers real time.
    engine::FramePacer pacer;
    // The count is checked before the step: --frames 3 steps frames 0, 1 and 2, and --frames 0
    // boots and shuts down without a step from this loop.
    for (std::int64_t frame = 0; engine::Engine::IsRunning() && (!options.frames || frame < *options.frames);
         ++frame) {
        // Quit does not leave the loop by itself: this pass still steps once, and IsRunning is
        // asked again at the top.
        if (StopSignals::Received() != 0 || StartUpFailed(startUp))
            engine::Application::Quit();
        // Read every frame: the game may change its target frame rate.
        const float deltaTime = options.deltaTime.value_or(DefaultDeltaTime());
        engine::Engine::Step(deltaTime);
        if (!options.fast)
            pacer.WaitOutFrame(deltaTime);
    }
}

} // namespace

PlayArguments ParsePlayArguments(std::span<const std::string> args)
{
    PlayOptions options;
    bool haveFolder = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--fast") {
            options.fast = true;
        } else if (arg == "--frames" || arg == "--dt" || arg == "--persistent" || arg == "--input") {
            // Checked before the increment below, which would otherwise read past the end.
            if (i + 1 == args.size())
                return Refuse(fmt::format("{0} needs a value", arg));
            // Consumes the value, so the loop does not take it for an option or a folder: --frames
            // -5 reaches the range check, not the unknown-option message.
            const std::string& value = args[++i];
            if (arg == "--frames") {
                const auto frames = ParseWhole<std::int64_t>(value);
                if (!frames || *frames < 0)
                    return Refuse(fmt::format("--frames needs a number of frames (0 or more), not \"{0}\"", value));
                options.frames = frames;
            } else if (arg == "--dt") {
                const auto seconds = ParseWhole<float>(value);
                // std::from_chars also reads inf and nan, hence the finite test next to the range.
                if (!seconds || !std::isfinite(*seconds) || *seconds <= 0.0f)
                    return Refuse(fmt::format("--dt needs a number of seconds above 0, not \"{0}\"", value));
                options.deltaTime = seconds;
            } else if (arg == "--input") {
                if (value.empty())
                    return Refuse("--input needs an input script");
                options.input = value;
            } else {
                if (value.empty())
                    return Refuse("--persistent needs a folder");
                options.persistent = value;
            }
        } else if (arg.starts_with("-")) {
            return Refuse(fmt::format("unknown option {0}", arg));
        } else if (haveFolder) {
            return Refuse(fmt::format("one game folder only, not also {0}", arg));
        } else {
            options.gameFolder = arg;
            haveFolder = true;
        }
    }
    if (!haveFolder)
        return Refuse("play needs a game folder");
    return PlayArguments{std::move(options), {}};
}

fs::path DefaultPersistentFolder(std::string_view identifier)
{
    // The length is spelled out because the third character is a NUL, at which a view made from
    // the bare literal would end.
    constexpr std::string_view separators("/\\\0", 3);
    // The identifier becomes a single path component in the result; a separator or a dot name
    // would put the folder somewhere else.
    if (identifier.empty() || identifier == "." || identifier == ".." ||
        identifier.find_first_of(separators) != std::string_view::npos)
        throw std::runtime_error(fmt::format("the game identifier \"{0}\" cannot name a folder", identifier));
    fs::path base;
    if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome && fs::path(dataHome).is_absolute())
        base = dataHome;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / ".local" / "share";
    else
        throw std::runtime_error("no folder for the game's data: set HOME or XDG_DATA_HOME, or pass --persistent DIR");
    return base / "corvane" / std::string(identifier);
}

int Play(const PlayOptions& options, std::ostream& err)
{
    try {
        const GameInfo game = LoadGame(options.gameFolder);
        // Read whole before anything runs: a malformed script throws, naming its file, line and member.
        if (options.input)
            engine::InputPlayer::Install(engine::InputScript::Load(options.input->string()));
        const fs::path persistent = PreparePersistentFolder(options, game);
        SetUpApplication(options.gameFolder, persistent, game);
        engine::Log::SetStdoutSink(true);
        // The handlers are in place from here until the end of this block, where the destructor
        // puts back the previous ones.
        const StopSignals signals;
        // Declared ahead of the callback and the scene builder, which both keep a reference to it.
        engine::Ref<Game::AppStartUp> startUp;
        bool startUpFailed = false;
        // Read at the teardown, before the first scene's objects are gone: the start-up may fail in the last frame.
        const engine::CallbackToken outcome =
            engine::Application::Quitting().Add([&] { startUpFailed = StartUpFailed(startUp); });
        // Subscribed before the registry's teardown, so pending saves finish while the services that log their
        // failures still stand.
        const engine::CallbackToken drain = engine::Application::Quitting().Add([] { engine::ThreadPool::Drain(); });
        StaticServiceInitializer::RegisterHooks();
        engine::Engine::Boot(FirstSceneBootOptions(game, startUp));
        RunFrames(options, startUp);
        engine::Engine::Shutdown();
        // What the teardown itself queued.
        engine::ThreadPool::Drain();
        engine::Application::Quitting().Remove(outcome);
        engine::Application::Quitting().Remove(drain);
        // A signal outranks a failed start-up: SIGINT, number 2, gives 130 even when startUpFailed
        // is set.
        if (const int signal = StopSignals::Received())
            return EXIT_SIGNAL_BASE + signal;
        return startUpFailed ? EXIT_NOT_STARTED : EXIT_OK;
    } catch (const std::exception& exception) {
        err << "corvane: " << exception.what() << '\n';
        return EXIT_BAD_INPUT;
    }
}

} // namespace Corvane::App
