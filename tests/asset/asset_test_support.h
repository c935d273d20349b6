// Shared pieces of the asset suite: a game folder that is also the shipped-data folder, the host services the
// asset layer needs, frames and statistics.
#pragma once

#include "asset/asset_service.h"
#include "asset/sprite_asset_service.h"

#include "core/stat_service.h"

#include "tests/support/game_folder.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace CorvaneTest {

class AssetWorld : public ::testing::Test {
protected:
    // The shipped folder is the game folder and is opened as the catalogue; the registry is initialised with the
    // statistics and asset services.
    AssetWorld();
    ~AssetWorld() override;

    // Also the service object (dispatcher, per-frame passes), the routine runner and the sprite service.
    void StartServiceObject();

    // One frame of `seconds`.
    static void Frame(float seconds = FRAME);
    // Frames until the thread pool's reads have reached the main thread and been delivered.
    static void SettleReads();

    static std::int64_t Stat(Corvane::Common::StatService::StatName name);

    Corvane::Asset::AssetService& Assets() const { return *Corvane::Asset::AssetService::Get(); }

    // The shipped folder is the game folder.
    DataFolders folders;
    LogCapture m_log;
};

} // namespace CorvaneTest
