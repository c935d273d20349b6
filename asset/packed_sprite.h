// PackedSprite: an icon packer, one shared texture cut into square cells that show icons read from files.
#pragma once

#include "core/dictionary_queue.h"
#include "core/i_disposable.h"

#include "engine/assets/sprite.h"
#include "engine/assets/texture.h"
#include "engine/event.h"
#include "engine/routine.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Corvane::Asset {

class PackedSprite final : public IDisposable, public std::enable_shared_from_this<PackedSprite> {
public:
    // Pixels left free around and between cells, so that sampling one cell never picks up its neighbours.
    static constexpr int DEFAULT_PADDING = 1;

    // A cell of the packer, or an icon with a texture of its own when no cell was free.
    class SpriteElement final : public std::enable_shared_from_this<SpriteElement> {
    public:
        // owner null: an independent icon.
        explicit SpriteElement(const std::shared_ptr<PackedSprite>& owner);
        ~SpriteElement();
        SpriteElement(const SpriteElement&) = delete;
        SpriteElement& operator=(const SpriteElement&) = delete;

        engine::Sprite* Sprite() const { return m_sprite.get(); }
        const std::string& Path() const { return m_path; }
        bool IsIndependent() const { return !m_isCell; }
        int RefCount() const { return m_refCount; }

        void Acquire() { ++m_refCount; }
        // At 0 a cell goes back to its packer's free list; an independent icon destroys its sprite.
        void Release();
        // Raises OnSpriteLoaded once, one frame later, and then forgets every subscriber.
        void Trigger();

        engine::Event<SpriteElement&> OnSpriteLoaded;

    private:
        friend class PackedSprite;

        static engine::Routine RaiseNextFrame(std::shared_ptr<SpriteElement> element);

        std::unique_ptr<engine::Sprite> m_sprite;
        std::unique_ptr<engine::Texture2D> m_ownTexture; // an independent icon's
        int m_refCount = 0;
        std::weak_ptr<PackedSprite> m_owner;
        bool m_isCell = false;
        std::string m_path;
    };

    // A packer of cells `spriteSize` pixels square on a `textureSize` square texture; null (error logged) when not
    // one cell fits.
    static std::shared_ptr<PackedSprite> Create(int spriteSize, int textureSize);
    ~PackedSprite() override;

    // The element that shows the icon file `path`: the cell already showing it, its freed cell (no read), or a cell
    // filled by an asynchronous read. Its picture arrives through OnSpriteLoaded.
    std::shared_ptr<SpriteElement> Request(const std::string& path);
    // The cell shown under `key` goes to the front of the free list, keeping its pixels.
    void RemoveActive(const std::string& key);
    // Destroys every cell's sprite and the shared texture.
    void Dispose() override;

    engine::Texture2D* PackTexture() const { return m_packTexture.get(); }
    std::size_t NotInUseCount() const { return m_notInUsed.size(); }
    std::size_t FreeCount() const { return m_freeList.Count(); }

private:
    PackedSprite(int spriteSize, int textureSize);
    void BuildCells();
    std::shared_ptr<SpriteElement> TakeElement();
    void ClearCell(const SpriteElement& cell);
    void OnIconRead(const std::shared_ptr<SpriteElement>& element, const std::string& path,
                    std::optional<std::vector<std::uint8_t>> bytes);

    std::unique_ptr<engine::Texture2D> m_packTexture;
    int m_spriteSize;
    std::vector<std::shared_ptr<SpriteElement>> m_notInUsed;
    std::unordered_map<std::string, std::shared_ptr<SpriteElement>> m_inUsed;
    Common::DictionaryQueue<std::string, std::shared_ptr<SpriteElement>> m_freeList;
    std::vector<std::shared_ptr<SpriteElement>> m_cells; // every cell, for Dispose
    bool m_disposed = false;
};

} // namespace Corvane::Asset
