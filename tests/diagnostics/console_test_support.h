// The console suites' fixture: data folders with the console's template, the registry with the statistics service,
// and the console instantiated from the template and registered, as the start-up does.
#pragma once

#include "diagnostics/diagnostics_component_types.h"
#include "diagnostics/in_game_console.h"

#include "core/host_service_manager.h"
#include "core/ini_read.h"
#include "core/stat_service.h"

#include "tests/support/game_folder.h"
#include "tests/support/log_capture.h"

#include "engine/application.h"
#include "engine/catalog/catalog.h"
#include "engine/documents/instantiate.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/transform.h"
#include "engine/ui/rich_text_label.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace CorvaneTest {

class ConsoleTest : public ::testing::Test {
protected:
    ConsoleTest()
    {
        using Corvane::Common::HostServiceManager;
        Corvane::DebugUtil::RegisterDiagnosticsComponentTypes();
        folders.shipped.WriteConsoleTemplate();
        HostServiceManager::Initialize();
        HostServiceManager::Register(std::make_shared<Corvane::Common::StatService>());
    }

    ~ConsoleTest() override
    {
        // The quitting event tears the registry down first, as at a real quit.
        engine::Engine::Shutdown();
        Corvane::Common::IniRead::SetSystemSetting(nullptr);
    }

    // The settings file with these lines in its DEBUG section; read when the console wakes.
    static void Settings(const std::string& debugLines)
    {
        Corvane::Common::IniRead::SetSystemSetting(
            Corvane::Common::IniRead::ParseText("[GAME]\nMode=Development\n[DEBUG]\n" + debugLines));
    }

    // The template instantiated as a root, and its console registered.
    Corvane::DebugUtil::InGameConsole& OpenConsole()
    {
        engine::CatalogHandle load = engine::Catalog::LoadAssetAsync(
            "Assets/Res/Console.template", engine::AssetType::Of<engine::GameObject>());
        load.WaitForCompletion();
        const auto* original = load.Result<engine::GameObject>();
        if (original == nullptr)
            throw std::runtime_error("the console template did not load: " + load.Error());
        m_root = engine::Ref<engine::GameObject>(engine::Instantiate(*original));
        load.Release();
        auto* console = m_root.Get()->GetComponent<Corvane::DebugUtil::InGameConsole>();
        Corvane::Common::HostServiceManager::Register(console->ServiceHandle());
        return *console;
    }

    engine::GameObject& Root() const { return *m_root.Get(); }
    engine::GameObject& StatObject() const { return *Find("Stat"); }
    engine::RichTextLabel& StatLabel() const { return *Find("Stat/Text")->GetComponent<engine::RichTextLabel>(); }
    engine::GameObject& ErrorPanel() const { return *Find("ErrorPanel"); }
    engine::RichTextLabel& ErrorLabel() const
    {
        return *Find("ErrorPanel/Text")->GetComponent<engine::RichTextLabel>();
    }

    static void Step(int frames = 1, float deltaTime = FRAME)
    {
        for (int i = 0; i < frames; ++i)
            engine::Engine::Step(deltaTime);
    }

    DataFolders folders;
    LogCapture log;

private:
    engine::GameObject* Find(const std::string& path) const
    {
        engine::Transform* found = m_root.Get()->GetTransform()->Find(path);
        if (found == nullptr)
            throw std::runtime_error("the console has no " + path);
        return found->GetGameObject();
    }

    engine::Ref<engine::GameObject> m_root;
};

} // namespace CorvaneTest
