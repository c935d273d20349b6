// Icon packing: cells shared on one texture, the free list that spares file reads, eviction, independent icons,
// failed reads and the icon display.
#include "tests/asset/asset_test_support.h"

#include "asset/icon_asset_assignment.h"
#include "asset/packed_sprite.h"

#include "engine/game_object.h"
#include "engine/ui/image.h"

#include <filesystem>

namespace CorvaneTest {
namespace {

using Corvane::Asset::IconAssetAssignment;
using Corvane::Asset::PackedSprite;
using Corvane::Asset::SpriteAssetService;
using Element = PackedSprite::SpriteElement;

// Requests icons from the sprite service by a path such as "4/red.png", where the folder number
// selects a packer and is also its cell size in pixels. A request returns an element at once, and
// its pixels arrive with a later read, after which subscribers are told in a following frame.
// Displays acquire and release elements; a cell released by its last user keeps its pixels on a
// free list until another icon needs the room. The tests settle the reads before looking at
// pixels, and step another frame before relying on an announcement. The display tests drive the
// same service through a component that shows a loading look in the meantime.
constexpr engine::Color32 RED(255, 0, 0, 255);
constexpr engine::Color32 GREEN(0, 255, 0, 255);
constexpr engine::Color32 BLUE(0, 0, 255, 255);
// Also what Shown returns when there is no sprite or texture, so a check for it accepts both a
// cleared cell and a missing sprite.
constexpr engine::Color32 EMPTY(0, 0, 0, 0);

class IconPackingTest : public AssetWorld {
protected:
    IconPackingTest()
    {
        StartServiceObject();
        folders.shipped.WritePng("UI/Icon/4/red.png", 4, 4, RED);
        folders.shipped.WritePng("UI/Icon/4/green.png", 4, 4, GREEN);
        folders.shipped.WritePng("UI/Icon/4/blue.png", 4, 4, BLUE);
        // Deliberately 8 x 8 in the folder for 4 pixel icons, for the test of a wrong size.
        folders.shipped.WritePng("UI/Icon/4/large.png", 8, 8, RED);
    }

    // A packer of cellsPerRow x cellsPerRow cells of 4 pixels, for icons under folder 4.
    std::shared_ptr<PackedSprite> UsePacker(int cellsPerRow)
    {
        // Each cell takes 5 pixels along a row, 4 for the icon and 1 for spacing, after the
        // leading padding. Two per row give a side of DEFAULT_PADDING + 10 and four cells in all.
        auto packer = PackedSprite::Create(4, PackedSprite::DEFAULT_PADDING + cellsPerRow * 5);
        // Registered before the first request, so the service packs into this small texture
        // instead of making one of its own size.
        Sprites().RegisterPacker(4, packer);
        return packer;
    }

    static SpriteAssetService& Sprites() { return *SpriteAssetService::Get(); }

    // The colour the element shows, read at the centre of its sprite's rectangle.
    static engine::Color32 Shown(const Element& element)
    {
        const engine::Sprite* sprite = element.Sprite();
        if (sprite == nullptr || sprite->GetTexture() == nullptr)
            return EMPTY;
        const engine::Rect& rect = sprite->GetRect();
        // One pixel in from the rectangle's corner lies inside a 4 x 4 icon. The test icons are of
        // one plain colour, so a single sample is enough.
        return sprite->GetTexture()->GetPixel32(static_cast<int>(rect.x) + 1, static_cast<int>(rect.y) + 1);
    }

    // With the file gone, another read of the icon would fail and log an error, which is how a
    // test detects an unwanted read.
    void Remove(const std::string& key) const { std::filesystem::remove(folders.shipped.Join(key)); }
};

TEST_F(IconPackingTest, AnIconIsCopiedIntoItsCellAndAnnouncedOnceAFrameAfterTheRead)
{
    auto packer = UsePacker(2);
    auto element = Sprites().RequestIcon("4/red.png");
    ASSERT_NE(element, nullptr);
    EXPECT_FALSE(element->IsIndependent());
    EXPECT_EQ(element->Path(), "UI/Icon/4/red.png");
    int calls = 0;
    // Subscribing after the request is early enough, because the announcement comes in a later
    // frame.
    element->OnSpriteLoaded.Add([&](Element& loaded) {
        ++calls;
        EXPECT_EQ(&loaded, element.get());
    });
    SettleReads();
    // The read is complete by now, but subscribers are called in a frame of their own.
    Frame();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Shown(*element), RED);
    EXPECT_EQ(element->Sprite()->GetTexture(), packer->PackTexture());
    // The cell's padding stays untouched.
    const engine::Rect& rect = element->Sprite()->GetRect();
    // The pixel just left of the icon: a copy placed one pixel off or drawn too wide would colour
    // it.
    EXPECT_EQ(packer->PackTexture()->GetPixel32(static_cast<int>(rect.x) - 1, static_cast<int>(rect.y)), EMPTY);
}

TEST_F(IconPackingTest, ShowingHidingAndShowingAgainReadsTheFileOnce)
{
    UsePacker(2);
    auto element = Sprites().RequestIcon("4/red.png");
    element->Acquire();
    SettleReads();
    element->Release();
    Remove("UI/Icon/4/red.png");
    // The backslash form must lead to the same element as "4/red.png", or the icon would take a
    // second cell and be read again.
    auto again = Sprites().RequestIcon("4\\red.png");
    SettleReads();
    EXPECT_EQ(again, element);
    EXPECT_EQ(Shown(*again), RED);
    EXPECT_EQ(m_log.Messages(engine::LogType::Error), std::vector<std::string>{});
}

TEST_F(IconPackingTest, WithEveryCellTakenANewIconGetsATextureOfItsOwn)
{
    auto packer = UsePacker(1);
    // Acquiring keeps the only cell in use, so the next icon cannot take it over.
    Sprites().RequestIcon("4/red.png")->Acquire();
    auto independent = Sprites().RequestIcon("4/green.png");
    SettleReads();
    ASSERT_TRUE(independent->IsIndependent());
    EXPECT_EQ(m_log.Count(engine::LogType::Warning, "Not empty space for UI/Icon/4/green.png. Create an independent sprite."), 1);
    EXPECT_EQ(Shown(*independent), GREEN);
    EXPECT_NE(independent->Sprite()->GetTexture(), packer->PackTexture());
    independent->Acquire();
    independent->Release();
    // An independent sprite has no cell to go back to, so its last release drops it instead of
    // keeping it for reuse.
    EXPECT_EQ(independent->Sprite(), nullptr);
}

TEST_F(IconPackingTest, TheOldestFreedCellIsTakenAndItsIconReadAgainWhenNextAskedFor)
{
    auto packer = UsePacker(2);
    folders.shipped.WritePng("UI/Icon/4/white.png", 4, 4, engine::Color32(255, 255, 255, 255));
    folders.shipped.WritePng("UI/Icon/4/grey.png", 4, 4, engine::Color32(128, 128, 128, 255));
    auto red = Sprites().RequestIcon("4/red.png");
    auto green = Sprites().RequestIcon("4/green.png");
    // These two stay acquired for the whole test, which leaves the cells of red and green as the
    // only ones that can be freed.
    for (const char* held : {"4/white.png", "4/grey.png"})
        Sprites().RequestIcon(held)->Acquire();
    red->Acquire();
    green->Acquire();
    SettleReads();
    EXPECT_EQ(packer->NotInUseCount(), 0u);
    // The order of release sets the order of reuse: red is freed first and is therefore the
    // oldest.
    red->Release();
    green->Release();
    EXPECT_EQ(packer->FreeCount(), 2u);

    auto blue = Sprites().RequestIcon("4/blue.png");
    SettleReads();
    // The element object belongs to the cell and not to the icon. Blue gets the very object that
    // stood for red, so a holder must not go on using an element after releasing it.
    EXPECT_EQ(blue, red);
    EXPECT_EQ(Shown(*blue), BLUE);
    auto redAgain = Sprites().RequestIcon("4/red.png");
    SettleReads();
    // Red's pixels were overwritten by blue, so red counts as a new icon and takes the next oldest
    // cell, the one green gave up.
    EXPECT_EQ(redAgain, green);
    EXPECT_EQ(Shown(*redAgain), RED);
}

TEST_F(IconPackingTest, ACellIsFreedOnlyWhenEveryDisplayHasReleasedIt)
{
    auto packer = UsePacker(2);
    auto first = Sprites().RequestIcon("4/red.png");
    auto second = Sprites().RequestIcon("4/red.png");
    // Both requests share one element, so its count goes 1, 2, 1, 0 and the cell is freed only at
    // the last step.
    ASSERT_EQ(first, second);
    first->Acquire();
    second->Acquire();
    first->Release();
    EXPECT_EQ(packer->FreeCount(), 0u);
    second->Release();
    EXPECT_EQ(packer->FreeCount(), 1u);
}

TEST_F(IconPackingTest, AFailedReadShowsNoStalePixels)
{
    UsePacker(1);
    auto red = Sprites().RequestIcon("4/red.png");
    red->Acquire();
    SettleReads();
    red->Release();
    // The only cell, still holding red, goes to an icon whose file is missing.
    auto missing = Sprites().RequestIcon("4/none.png");
    ASSERT_EQ(missing, red);
    bool announced = false;
    missing->OnSpriteLoaded.Add([&](Element&) { announced = true; });
    SettleReads();
    Frame();
    // A failed read is announced too, so a waiting display is not left waiting. The element must
    // show nothing by then, not the red left in the cell.
    EXPECT_TRUE(announced);
    EXPECT_EQ(Shown(*missing), EMPTY);
    EXPECT_EQ(m_log.Count(engine::LogType::Error,
                          "File not exist : " + folders.shipped.Join("UI/Icon/4/none.png") + "."), 1);
}

TEST_F(IconPackingTest, AnIconOfTheWrongSizeIsRefusedAndNotAnnounced)
{
    UsePacker(1);
    auto large = Sprites().RequestIcon("4/large.png");
    bool announced = false;
    large->OnSpriteLoaded.Add([&](Element&) { announced = true; });
    SettleReads();
    Frame();
    // Unlike a missing file, an icon of the wrong size is not announced.
    EXPECT_FALSE(announced);
    EXPECT_EQ(Shown(*large), EMPTY);
    EXPECT_EQ(m_log.Count(engine::LogType::Error, "Texture UI/Icon/4/large.png size : 8 x 8 not match request : 4"), 1);
}

TEST_F(IconPackingTest, AFolderThatIsNoNumberGivesNoIcon)
{
    // The text before the first "/" is parsed, or the whole path when there is none. 99999999999
    // is all digits but exceeds the largest 32-bit int, 2147483647, so it fails as well.
    const struct {
        const char* path;
        const char* error;
    } cases[] = {
        {"icons/red.png", "int parse error : icons"},
        {"red.png", "int parse error : red.png"},
        {"4x/red.png", "int parse error : 4x"},
        {"4", "int parse error : 4"}, // a number without a "/" names no file
        {"/red.png", "int parse error : "},
        {"99999999999/red.png", "int parse error : 99999999999"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Sprites().RequestIcon(c.path), nullptr) << c.path;
        // The whole message has to match: "int parse error : 4" is counted once although "int
        // parse error : 4x" was logged just before it.
        EXPECT_EQ(m_log.Count(engine::LogType::Error, c.error), 1) << c.path;
    }
}

TEST_F(IconPackingTest, AFolderIsReadAsAnIntegerWithWhiteSpaceAndSign)
{
    auto packer = UsePacker(2);
    // All three parse to 4 and reach the registered packer, while the element's path keeps the
    // folder as it was written.
    for (const char* path : {" 4/red.png", "+4/red.png", "4 /red.png"}) {
        auto element = Sprites().RequestIcon(path);
        ASSERT_NE(element, nullptr) << path;
        EXPECT_EQ(element->Path(), std::string("UI/Icon/") + path);
        EXPECT_EQ(element->Sprite()->GetTexture(), packer->PackTexture()) << path;
    }
    // Only parse errors are ruled out, since no files exist under these spellings and reading them
    // may log errors of another kind.
    for (const std::string& error : m_log.Messages(engine::LogType::Error))
        EXPECT_FALSE(error.starts_with("int parse error")) << error;
}

TEST_F(IconPackingTest, ASubscriberIsCalledOnceHoweverOftenTheElementIsTriggered)
{
    UsePacker(2);
    auto element = Sprites().RequestIcon("4/red.png");
    int calls = 0;
    element->OnSpriteLoaded.Add([&](Element&) { ++calls; });
    // The read's completion and two requests of the icon in use each trigger it.
    SettleReads();
    EXPECT_EQ(Sprites().RequestIcon("4/red.png"), element);
    EXPECT_EQ(Sprites().RequestIcon("4/red.png"), element);
    // Had each trigger been passed on by itself, calls would end above 1. The second frame would
    // reveal a late repeat.
    Frame();
    Frame();
    EXPECT_EQ(calls, 1);
}

TEST_F(IconPackingTest, AFoldersNumberIsTheCellSizeOfThePackerMadeForIt)
{
    // No packer is registered here, so the service makes one itself, with cells of 4 pixels on a
    // texture of its standard size.
    auto element = Sprites().RequestIcon("4/red.png");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->Sprite()->GetRect().width, 4.0f);
    EXPECT_EQ(element->Sprite()->GetTexture()->GetWidth(), SpriteAssetService::PACK_TEXTURE_SIZE);
    // No packer for a folder whose number is no cell that fits the texture, even when the icon is there.
    for (const char* path : {"0/red.png", "-4/red.png", "1023/red.png", "2147483647/red.png", "1022/red.png"})
        folders.shipped.WritePng(std::string("UI/Icon/") + path, 4, 4, RED);
    // Zero and negative sizes are no cells, and 1023 leaves too little room for padding.
    // 2147483647 is the largest int, where adding the padding before comparing would overflow.
    for (const char* path : {"0/red.png", "-4/red.png", "1023/red.png", "2147483647/red.png"})
        EXPECT_EQ(Sprites().RequestIcon(path), nullptr) << path;
    EXPECT_NE(Sprites().RequestIcon("1022/red.png"), nullptr);
}

// Every packer owns a whole texture: numbers from Lua or server data make one only for a folder holding that icon.
TEST_F(IconPackingTest, APackerIsMadeOnlyOnceItsIconFileIsKnownToExist)
{
    for (int folder = 1; folder <= 64; ++folder) {
        // Only folder 4 holds red.png, so 63 of the 64 requests must give neither an icon nor a
        // packer.
        EXPECT_EQ(Sprites().RequestIcon(std::to_string(folder) + "/red.png") != nullptr, folder == 4) << folder;
        EXPECT_EQ(Sprites().PackerOf(folder) != nullptr, folder == 4) << folder;
    }
    EXPECT_EQ(m_log.Count(engine::LogType::Error, "File not exist : " + folders.shipped.Join("UI/Icon/5/red.png") + "."), 1);

    // A folder that exists, asked for a file it lacks, makes no packer either.
    folders.shipped.WritePng("UI/Icon/6/other.png", 6, 6, RED);
    EXPECT_EQ(Sprites().RequestIcon("6/red.png"), nullptr);
    EXPECT_EQ(Sprites().PackerOf(6), nullptr);
    // The file is there and its 6 x 6 pixels match the folder number, so now the packer is made.
    EXPECT_NE(Sprites().RequestIcon("6/other.png"), nullptr);
    EXPECT_NE(Sprites().PackerOf(6), nullptr);
}

TEST_F(IconPackingTest, TheServiceDisposesEveryPackerWhenItIsDestroyed)
{
    // Holding the packer keeps the object alive past the service, so the null texture below comes
    // from disposal and not from a dead object.
    auto packer = UsePacker(2);
    auto shown = Sprites().RequestIcon("4/red.png");
    shown->Acquire();
    auto freed = Sprites().RequestIcon("4/green.png");
    freed->Acquire();
    SettleReads();
    // One icon is in use and one is on the free list, so that disposal is checked for both states.
    freed->Release();
    auto* image = engine::GameObject::Create("icon")->AddComponent<engine::Image>();
    image->SetSprite(shown->Sprite());

    Sprites().Destroy();
    EXPECT_EQ(packer->PackTexture(), nullptr);
    EXPECT_EQ(shown->Sprite(), nullptr);
    EXPECT_EQ(freed->Sprite(), nullptr);
    // Nobody cleared the image: it reports null because the sprite it was given has been
    // destroyed.
    EXPECT_EQ(image->GetSprite(), nullptr);
    // A display that lets go afterwards changes nothing.
    shown->Release();
    // The late release must not put a cell of the disposed packer back on the free list.
    EXPECT_EQ(packer->FreeCount(), 0u);
}

class IconDisplayTest : public IconPackingTest {
protected:
    IconDisplayTest()
    {
        UsePacker(2);
        auto* object = engine::GameObject::Create("icon");
        // Both components sit on one object, and the display drives the image next to it.
        m_image = object->AddComponent<engine::Image>();
        m_display = object->AddComponent<IconAssetAssignment>();
    }

    engine::Image* m_image = nullptr;
    IconAssetAssignment* m_display = nullptr;
};

TEST_F(IconDisplayTest, ShowsTheLoadingLookUntilTheIconArrives)
{
    // Without a path the image is disabled, so no blank rectangle is drawn.
    EXPECT_FALSE(m_image->IsEnabled());
    m_display->SetIconPath("4/green.png");
    EXPECT_TRUE(m_image->IsEnabled());
    EXPECT_EQ(m_image->GetSprite(), Sprites().LoadingSprite());
    EXPECT_EQ(m_image->GetMaterial(), Sprites().RotationMaterial());
    SettleReads();
    Frame();
    // The loading material must go together with the loading sprite, or the finished icon would be
    // drawn with it.
    EXPECT_EQ(m_image->GetMaterial(), nullptr);
    ASSERT_NE(m_image->GetSprite(), nullptr);
    EXPECT_EQ(m_image->GetSprite(), m_display->Element()->Sprite());
    EXPECT_EQ(Shown(*m_display->Element()), GREEN);
}

TEST_F(IconDisplayTest, ADisplayMadeFromATemplateRequestsItsIconWhenItWakes)
{
    // The path comes from the template's field and SetIconPath is not called, so the component has
    // to make the request itself when the instance wakes.
    folders.shipped.WriteTemplate("Assets/Res/Cell.template",
                  R"([{"type": "Image"}, {"type": "IconAssetAssignment", "fields": {"iconPath": "4/blue.png"}}])");
    auto cell = Assets().LoadGameObject("Cell.template");
    engine::GameObject* instance = cell->Instantiate(nullptr, false);
    ASSERT_NE(instance, nullptr);
    auto* image = instance->GetComponent<engine::Image>();
    EXPECT_TRUE(image->IsEnabled());
    EXPECT_EQ(image->GetSprite(), Sprites().LoadingSprite());
    SettleReads();
    Frame();
    ASSERT_NE(image->GetSprite(), nullptr);
    EXPECT_EQ(Shown(*instance->GetComponent<IconAssetAssignment>()->Element()), BLUE);
}

TEST_F(IconDisplayTest, AnEmptyPathReleasesTheIconAndDisablesTheImage)
{
    m_display->SetIconPath("4/green.png");
    // Kept by the test because the display gives up its element, whose count is read afterwards.
    auto element = m_display->Element();
    SettleReads();
    m_display->SetIconPath("");
    EXPECT_FALSE(m_image->IsEnabled());
    EXPECT_EQ(m_image->GetSprite(), nullptr);
    EXPECT_EQ(element->RefCount(), 0);
}

TEST_F(IconDisplayTest, ANullPathReleasesTheIconAndDisablesTheImage)
{
    m_display->SetIconPath("4/green.png");
    auto element = m_display->Element();
    SettleReads();
    Frame();
    m_display->SetIconPath(std::nullopt);
    // A null path is stored as an empty one, so readers of the path need no null case.
    EXPECT_EQ(m_display->IconPath(), "");
    EXPECT_EQ(m_display->Element(), nullptr);
    EXPECT_FALSE(m_image->IsEnabled());
    EXPECT_EQ(m_image->GetSprite(), nullptr);
    EXPECT_EQ(element->RefCount(), 0);
}

TEST_F(IconDisplayTest, AnUnknownFolderKeepsTheLoadingLook)
{
    m_display->SetIconPath("x/green.png");
    SettleReads();
    // A refused request leaves the display with no element, so nothing will ever arrive to replace
    // the loading look for this path.
    EXPECT_EQ(m_image->GetSprite(), Sprites().LoadingSprite());
    EXPECT_EQ(m_display->Element(), nullptr);
}

TEST_F(IconDisplayTest, DestroyingTheDisplayReleasesItsIcon)
{
    m_display->SetIconPath("4/green.png");
    auto element = m_display->Element();
    EXPECT_EQ(element->RefCount(), 1);
    engine::Object::Destroy(m_display->GetGameObject());
    // The count is checked a frame after the destroy request, which gives the object's teardown
    // time to release the icon.
    Frame();
    EXPECT_EQ(element->RefCount(), 0);
}

} // namespace
} // namespace CorvaneTest
