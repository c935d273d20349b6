// Shared pieces of the asset suite: a game folder that is also the shipped-data folder, the host services the
// asset layer needs, frames, statistics and PNG files.
#pragma once

#include "asset/asset_service.h"
#include "asset/sprite_asset_service.h"

#include "core/stat_service.h"

#include "engine/assets/texture.h"

#include "../core/test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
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

    void Write(const std::string& key, const std::string& contents) const { m_folders.shipped.Write(key, contents); }
    void WritePersistent(const std::string& key, const std::string& contents) const
    {
        m_folders.persistent.Write(key, contents);
    }
    // A PNG of one colour.
    void WritePng(const std::string& key, int width, int height, engine::Color32 colour) const;
    // "Assets/catalog.json", then the catalogue reopened.
    void WriteManifest(const std::map<std::string, std::string>& entries) const;
    // A template document with the given components (JSON array text) and no children.
    void WriteTemplate(const std::string& key, const std::string& components = "[]") const;

    // One frame of `seconds`.
    static void Frame(float seconds = FRAME);
    // Frames until the thread pool's reads have reached the main thread and been delivered.
    static void SettleReads();

    static std::int64_t Stat(Corvane::Common::StatService::StatName name);

    Corvane::Asset::AssetService& Assets() const { return *Corvane::Asset::AssetService::Get(); }
    const DataFolders& Folders() const { return m_folders; }

    LogCapture m_log;

private:
    DataFolders m_folders;
};

} // namespace CorvaneTest
