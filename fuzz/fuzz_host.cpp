// The whole host booted once per fuzz process.
#include "fuzz/fuzz_host.h"

#include "fuzz/fuzz_input.h"

#include "app/first_scene.h"
#include "core/game_info.h"
#include "core/start_up/static_service_initializer.h"
#include "lua/lua_archive.h"
#include "lua/lua_vm.h"

#include "engine/application.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/scene.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unordered_set>

namespace CorvaneFuzz {

namespace {

namespace fs = std::filesystem;

constexpr float FRAME = 1.0f / 60.0f;
// The start-up's second half waits for the online services, which complete in a later frame.
constexpr int START_UP_FRAMES = 5;

std::unordered_set<std::int64_t>& BootRoots()
{
    static std::unordered_set<std::int64_t> roots;
    return roots;
}

// The sample game's files without its Lua sources; the test program, which never quits by itself, instead.
void StageGame(const fs::path& folder)
{
    const fs::path source = fs::path(CORVANE_SOURCE_DIR);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(source / "sample")) {
        const fs::path relative = fs::relative(entry.path(), source / "sample");
        if (*relative.begin() == "lua-src" || relative == "CMakeLists.txt" || !entry.is_regular_file())
            continue;
        fs::create_directories((folder / relative).parent_path());
        fs::copy_file(entry.path(), folder / relative, fs::copy_options::overwrite_existing);
    }
    Corvane::PackLuaFolder(source / "tests" / "fixtures" / "lua", folder / "BuiltInData");
}

interop::State& Boot()
{
    // Targets fuzz side by side, each booting the host: every log server on a free port of its own.
    setenv("CORVANE_LOG_SERVER_PORT", "0", 0);
    CorvaneTest::DataFolders& folders = Folders();
    StageGame(folders.shipped.Path());
    const Corvane::GameInfo game = Corvane::GameInfo::Load(folders.shipped.Join("game.json"));
    Corvane::GameInfo::SetCurrent(game);
    Corvane::StaticServiceInitializer::RegisterHooks();
    engine::Ref<Game::AppStartUp> startUp;
    engine::Engine::Boot(Corvane::App::FirstSceneBootOptions(game, startUp));
    for (int i = 0; i < START_UP_FRAMES; ++i)
        engine::Engine::Step(FRAME);
    interop::State* lua = Corvane::LuaVM::Default();
    if (lua == nullptr) {
        std::fputs("fuzz: the host did not start its Lua environment\n", stderr);
        std::abort();
    }
    for (const engine::GameObject* root : engine::SceneManager::GetActiveScene().GetRootGameObjects())
        BootRoots().insert(root->GetInstanceID());
    return *lua;
}

} // namespace

interop::State& BootedHost()
{
    static interop::State& lua = Boot();
    return lua;
}

void EndInput()
{
    engine::Engine::Step(FRAME);
    for (engine::GameObject* root : engine::SceneManager::GetActiveScene().GetRootGameObjects()) {
        if (!BootRoots().contains(root->GetInstanceID()))
            engine::Object::Destroy(root);
    }
    engine::Engine::Step(FRAME);
}

} // namespace CorvaneFuzz
