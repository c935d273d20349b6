// The icon packer: cell layout, the choice of a cell for a new icon, the icon read and the free list.
#include "asset/packed_sprite.h"

#include "asset/file_loader.h"

#include "core/global_coroutine_runner_service.h"

#include "engine/log.h"
#include "engine/math.h"
#include "engine/routine.h"

#include <fmt/format.h>

namespace Corvane::Asset {

// Packs icons of one size into a shared texture. Each cell keeps a sprite with a fixed rectangle,
// so showing another icon means writing new pixels there. A cell moves between the unused list,
// the map of shown icons and the free list, where its pixels stay usable. Request picks the
// element, an asynchronous read hands the bytes to OnIconRead, and an event one frame later tells
// the displays. Callers Acquire what Request returns, and the Release that reaches zero frees it.
PackedSprite::SpriteElement::SpriteElement(const std::shared_ptr<PackedSprite>& owner)
    : m_owner(owner), m_isCell(owner != nullptr)
{
}

PackedSprite::SpriteElement::~SpriteElement() = default;

void PackedSprite::SpriteElement::Release()
{
    // Request does not raise the count, so each holder pairs its own Acquire with one Release. Two
    // displays of one path take it to 2; the first Release leaves 1 and the cell stays shown.
    if (--m_refCount != 0)
        return;
    // Decided by m_isCell, not by m_owner: once the packer is gone, a cell's weak pointer is as
    // empty as an independent icon's.
    if (m_isCell) {
        if (auto owner = m_owner.lock())
            owner->RemoveActive(m_path);
    } else {
        m_sprite.reset();
        m_ownTexture.reset();
    }
}

void PackedSprite::SpriteElement::Trigger()
{
    auto* runner = Common::GlobalCoroutineRunnerService::Get();
    if (runner == nullptr)
        return;
    runner->StartCoroutine(RaiseNextFrame(shared_from_this()));
}

engine::Routine PackedSprite::SpriteElement::RaiseNextFrame(std::shared_ptr<SpriteElement> element)
{
    // Request triggers icons that are already there before it returns; the wait gives its caller
    // time to subscribe. The shared pointer parameter keeps the element alive meanwhile.
    co_await engine::WaitForNextFrame{};
    element->OnSpriteLoaded.Invoke(*element);
    element->OnSpriteLoaded.Clear();
}

PackedSprite::PackedSprite(int spriteSize, int textureSize)
    : m_packTexture(std::make_unique<engine::Texture2D>(textureSize, textureSize)), m_spriteSize(spriteSize)
{
    m_packTexture->SetName(fmt::format("PackedSprite {0}", spriteSize));
}

PackedSprite::~PackedSprite() = default;

// Needs padding on both sides: with a padding of 1, a 64-pixel texture takes a cell of at most 62
// pixels.
std::shared_ptr<PackedSprite> PackedSprite::Create(int spriteSize, int textureSize)
{
    // Written so that no sum can overflow: the size comes from an icon path.
    if (spriteSize <= 0 || spriteSize > textureSize - 2 * DEFAULT_PADDING) {
        engine::Log::Error(fmt::format("No icon cell of {0} pixels fits a texture of {1} pixels.", spriteSize, textureSize));
        return nullptr;
    }
    std::shared_ptr<PackedSprite> packer(new PackedSprite(spriteSize, textureSize));
    // Cannot be done in the constructor: shared_from_this works only once a shared pointer owns
    // the packer.
    packer->BuildCells();
    return packer;
}

void PackedSprite::BuildCells()
{
    // Cells in rows from the lower-left corner, each with the padding on its left and below it.
    const int stride = m_spriteSize + DEFAULT_PADDING;
    // A 256-pixel texture with 64-pixel cells has stride 65 and (256 - 1) / 65 = 3 cells per row,
    // so 9 in all, starting at 1, 66 and 131.
    const int perRow = (m_packTexture->GetWidth() - DEFAULT_PADDING) / stride;
    const auto self = shared_from_this();
    for (int row = 0; row < perRow; ++row) {
        for (int column = 0; column < perRow; ++column) {
            auto cell = std::make_shared<SpriteElement>(self);
            const engine::Rect rect(static_cast<float>(DEFAULT_PADDING + column * stride),
                                    static_cast<float>(DEFAULT_PADDING + row * stride),
                                    static_cast<float>(m_spriteSize), static_cast<float>(m_spriteSize));
            cell->m_sprite = engine::Sprite::Create(m_packTexture.get(), rect, engine::Vector2(0.5f, 0.5f));
            m_cells.push_back(cell);
            m_notInUsed.push_back(cell);
        }
    }
}

std::shared_ptr<PackedSprite::SpriteElement> PackedSprite::Request(const std::string& path)
{
    if (m_disposed)
        return nullptr;
    if (const auto shown = m_inUsed.find(path); shown != m_inUsed.end()) {
        // Subscribers are forgotten after each raise, so a further display of a shown icon needs a
        // raise of its own.
        shown->second->Trigger();
        return shown->second;
    }
    std::shared_ptr<SpriteElement> freed;
    if (m_freeList.TryGetValue(path, freed)) {
        // Its pixels are still in the shared texture: no read.
        m_freeList.Remove(path);
        m_inUsed[path] = freed;
        freed->Trigger();
        return freed;
    }
    std::shared_ptr<SpriteElement> element = TakeElement();
    element->m_path = path;
    // Independent icons stay out of m_inUsed, so a second request for the same path does not share
    // them.
    if (element->m_isCell) {
        m_inUsed[path] = element;
        // Until the read arrives the cell shows nothing rather than the icon it held before.
        ClearCell(*element);
    }
    std::weak_ptr<PackedSprite> weak = weak_from_this();
    // The pending read holds the packer weakly, so it does not delay its destruction, but keeps
    // the element alive.
    FileLoader::LoadFileAsync(path, [weak, element, path](std::optional<FileBytes> bytes) {
        if (auto self = weak.lock())
            self->OnIconRead(element, path, std::move(bytes));
    });
    return element;
}

// Unused cells go first, from the back of the list. With none unused and none freed, every cell is
// on show and the icon gets a texture of its own.
std::shared_ptr<PackedSprite::SpriteElement> PackedSprite::TakeElement()
{
    if (!m_notInUsed.empty()) {
        std::shared_ptr<SpriteElement> cell = m_notInUsed.back();
        m_notInUsed.pop_back();
        return cell;
    }
    if (m_freeList.Count() == 0)
        return std::make_shared<SpriteElement>(nullptr);
    // The least recently freed cell; the icon it held will be read again when next asked for.
    return m_freeList.Dequeue();
}

void PackedSprite::ClearCell(const SpriteElement& cell)
{
    const engine::Rect& rect = cell.m_sprite->GetRect();
    const std::vector<engine::Color32> empty(static_cast<std::size_t>(m_spriteSize) * m_spriteSize);
    m_packTexture->SetPixels32(static_cast<int>(rect.x), static_cast<int>(rect.y), m_spriteSize, m_spriteSize, empty);
    m_packTexture->Apply();
}

// Say a cell is requested for A, released, then taken for B: when A's bytes arrive, m_path is B
// and they are dropped. A cell freed but not yet reused still has path A and takes them, so a
// later request for A finds its pixels.
void PackedSprite::OnIconRead(const std::shared_ptr<SpriteElement>& element, const std::string& path,
                              std::optional<std::vector<std::uint8_t>> bytes)
{
    // A cell given to another icon while this one was read must not receive these pixels.
    if (m_disposed || element->m_path != path)
        return;
    // A failed read still raises the event, so displays can end their loading look.
    if (!bytes) {
        element->Trigger();
        return;
    }
    auto decoded = std::make_unique<engine::Texture2D>(m_spriteSize, m_spriteSize);
    if (!decoded->LoadImage(*bytes)) {
        element->Trigger();
        return;
    }
    // The pixel block written below is exactly one cell in size, so a 64 x 32 picture is refused
    // for a 64-pixel cell.
    if (decoded->GetWidth() != m_spriteSize || decoded->GetHeight() != m_spriteSize) {
        engine::Log::Error(fmt::format("Texture {0} size : {1} x {2} not match request : {3}", path,
                                       decoded->GetWidth(), decoded->GetHeight(), m_spriteSize));
        return;
    }
    if (element->m_isCell) {
        const engine::Rect& rect = element->m_sprite->GetRect();
        m_packTexture->SetPixels32(static_cast<int>(rect.x), static_cast<int>(rect.y), m_spriteSize, m_spriteSize,
                                   decoded->GetPixels32());
        m_packTexture->Apply();
    } else {
        engine::Log::Warning("Not empty space for " + path + ". Create an independent sprite.");
        decoded->SetName(path);
        element->m_sprite = engine::Sprite::Create(
            decoded.get(),
            engine::Rect(0.0f, 0.0f, static_cast<float>(decoded->GetWidth()), static_cast<float>(decoded->GetHeight())),
            engine::Vector2(0.0f, 0.0f));
        // Moving the pointer leaves the texture at the same address, so the sprite just made from
        // it stays valid.
        element->m_ownTexture = std::move(decoded);
    }
    element->Trigger();
}

void PackedSprite::RemoveActive(const std::string& key)
{
    const auto shown = m_inUsed.find(key);
    if (shown == m_inUsed.end())
        return;
    // This copy has to come before the erase, which destroys the map's own pointer. It also keeps
    // the element alive while key, which may be its own m_path, is still in use.
    std::shared_ptr<SpriteElement> cell = shown->second;
    m_inUsed.erase(shown);
    m_freeList.Add(key, std::move(cell));
}

void PackedSprite::Dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    // Displays may still hold elements, so their sprites are destroyed explicitly, and before the
    // texture they are cut from. A later Release of such a cell finds m_inUsed empty and does
    // nothing.
    for (const auto& cell : m_cells)
        cell->m_sprite.reset();
    m_cells.clear();
    m_notInUsed.clear();
    m_inUsed.clear();
    m_freeList = {};
    m_packTexture.reset();
}

} // namespace Corvane::Asset
