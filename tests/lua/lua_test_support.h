// The Lua host suites' fixture: data folders, the test program packed into "BuiltInData", and the Lua host.
#pragma once

#include "tests/support/game_folder.h"
#include "tests/support/log_capture.h"

#include "lua/lua_archive.h"
#include "lua/lua_vm.h"

#include "core/start_up/host_types.h"

#include "asset/asset_service.h"
#include "core/host_service_manager.h"
#include "core/stat_service.h"

#include "engine/catalog/catalog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace CorvaneTest {

inline std::filesystem::path SourceFolder()
{
    const char* source = std::getenv("CORVANE_SOURCE_DIR");
    return std::filesystem::path(source ? source : ".");
}

// Packs the test program under tests/fixtures/lua into `archive`, with the contract modules (base/) of the sample
// game beside it: the one copy of "base.class", "base.LuaBindingBase" and "base.ServiceManager".
inline void PackTestProgram(const std::filesystem::path& archive)
{
    const TempFolder staging;
    const auto options = std::filesystem::copy_options::recursive;
    std::filesystem::copy(SourceFolder() / "tests" / "fixtures" / "lua", staging.Path(), options);
    std::filesystem::copy(SourceFolder() / "sample" / "lua-src" / "base", staging.Path() / "base", options);
    Corvane::PackLuaFolder(staging.Path(), archive);
}

// The test program under tests/fixtures/lua, shipped as "BuiltInData"; hot-fix files go to the persistent "Lua/".
class LuaHostTest : public ::testing::Test {
protected:
    LuaHostTest() { PackTestProgram(folders.shipped.Path() / "BuiltInData"); }

    void WriteHotfix(std::string_view relative, std::string_view content) const
    {
        folders.persistent.Write(std::string("Lua/") + std::string(relative), content);
    }

    // A registered-looking Lua host, initialised.
    std::shared_ptr<Corvane::LuaVM> StartHost()
    {
        auto host = std::make_shared<Corvane::LuaVM>(&Corvane::RegisterHostTypes);
        host->Initialize();
        return host;
    }

    interop::State& Lua() const { return *Corvane::LuaVM::Default(); }

    // Runs Lua code in the globals and gives its first result as T.
    template <class T>
    T Eval(std::string_view code) const
    {
        return Lua().DoString(code, "test").front().As<T>();
    }

    // The strings of the Lua list at the path, in order.
    std::vector<std::string> Strings(const std::string& path) const
    {
        std::vector<std::string> lines;
        const auto table = Lua().Get<interop::Table>(path);
        for (lua_Integer i = 1; i <= table.Length(); ++i)
            lines.push_back(table.Get<std::string>(i));
        return lines;
    }

    // The test program's record of what it did.
    std::vector<std::string> TraceLines() const { return Strings("Trace.lines"); }

    DataFolders folders;
    LogCapture log;
};

// The same with the registry holding the statistics and asset services and the Lua host, the shipped folder being
// the asset catalogue.
class LuaAssetHostTest : public LuaHostTest {
protected:
    void SetUp() override
    {
        using Corvane::Common::HostServiceManager;
        engine::Catalog::Open(folders.shipped.Path().string());
        HostServiceManager::Initialize();
        HostServiceManager::Register(std::make_shared<Corvane::Common::StatService>());
        HostServiceManager::Register(std::make_shared<Corvane::Asset::AssetService>());
        HostServiceManager::Register(std::make_shared<Corvane::LuaVM>(&Corvane::RegisterHostTypes));
    }

    void TearDown() override { Corvane::Common::HostServiceManager::Shutdown(); }
};

} // namespace CorvaneTest
