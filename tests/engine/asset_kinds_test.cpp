// Loading each kind of file: images (rows bottom up), sprites, materials, text, data assets and their dependencies.
#include "tests/engine/engine_test_support.h"
#include "tests/support/log_capture.h"
#include "tests/support/game_folder.h"

#include "engine/catalog/catalog.h"
#include "engine/assets/material.h"
#include "engine/assets/mesh.h"
#include "engine/documents/scriptable_object.h"
#include "engine/assets/sprite.h"
#include "engine/assets/text_asset.h"
#include "engine/assets/texture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Catalog;
using engine::CatalogHandle;
using engine::CatalogStatus;
using engine::Color32;
using CorvaneTest::GameFolder;
using CorvaneTest::LogCapture;

// Checks that files in a temporary game folder turn into the right engine objects, or fail with an
// error that names the cause. The fixture writes one small PNG before each test; most tests add a
// document beside it, load it by key through LoadNow, compare the result and release the handle.
// Releasing matters because some tests count the operations still alive afterwards. The texture
// tests that need no catalog call Texture2D directly. A LogCapture has to exist before the call
// whose messages it counts.
constexpr Color32 RED(255, 0, 0, 255);
constexpr Color32 BLUE(0, 0, 255, 255);

// Loads and waits; the caller releases.
template <typename T>
CatalogHandle LoadNow(const std::string& key)
{
    // Waiting here lets callers read the status, result and error at once. A failed load comes
    // back through the same handle, so callers release it in that case too.
    CatalogHandle handle = Catalog::LoadAssetAsync<T>(key);
    handle.WaitForCompletion();
    return handle;
}

class AssetKindsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // 4 x 2: the top row red, the bottom row blue, one green marker at the file's top-right pixel.
        folder.WritePng("Assets/Res/UI/tex.png", 4, 2, [](int x, int yFromTop) {
            // Here y counts down from the top of the file, while the texture counts up from the
            // bottom, so this marker becomes texture pixel (3, 1). Red and blue rows alone would
            // show a vertical flip but not a horizontal one; the single green pixel shows both.
            if (yFromTop == 0 && x == 3)
                return Color32(0, 255, 0, 255);
            return yFromTop == 0 ? RED : BLUE;
        });
    }

    // A new fixture object is built for each test, so each test has its own folder member, filled
    // again by SetUp.
    GameFolder folder;
};

TEST_F(AssetKindsTest, PngTexturesKeepTheirRowsFromTheBottomUp)
{
    CatalogHandle handle = LoadNow<engine::Texture2D>("Assets/Res/UI/tex.png");
    auto* texture = handle.Result<engine::Texture2D>();
    ASSERT_NE(texture, nullptr);
    // The name is the file name without its directory and extension.
    EXPECT_EQ(texture->GetName(), "tex");
    EXPECT_EQ(texture->GetWidth(), 4);
    EXPECT_EQ(texture->GetHeight(), 2);
    // Row 0 is the bottom row, which the file stores last, hence blue.
    EXPECT_EQ(texture->GetPixel32(0, 0), BLUE);
    EXPECT_EQ(texture->GetPixel32(0, 1), RED);
    EXPECT_EQ(texture->GetPixel32(3, 1), Color32(0, 255, 0, 255));
    // The flat array runs row by row from the bottom, with index y * width + x. Pixel (3, 1) is 1
    // * 4 + 3 = 7, the last of the 8.
    EXPECT_EQ(texture->GetPixels32()[1 * 4 + 3], Color32(0, 255, 0, 255));
    // Coordinates outside the 4 x 2 image give a default colour instead of an error.
    EXPECT_EQ(texture->GetPixel32(9, 9), Color32());
    handle.Release();
}

TEST_F(AssetKindsTest, TextureBlocksAreWrittenFromTheirLowerLeftCornerAndCheckedAgainstTheSize)
{
    engine::Texture2D texture(4, 4);
    const std::vector<Color32> block{RED, RED, BLUE, BLUE}; // bottom row red, top row blue
    // The arguments are x, y, width and height, so the block covers x 2 to 3 and y 1 to 2.
    // block[0] lands on (2, 1) and block[3] on (3, 2).
    EXPECT_TRUE(texture.SetPixels32(2, 1, 2, 2, block));
    EXPECT_EQ(texture.GetPixel32(2, 1), RED);
    EXPECT_EQ(texture.GetPixel32(3, 2), BLUE);
    EXPECT_EQ(texture.GetPixel32(1, 1), Color32());

    LogCapture log;
    // A 2 x 2 block at (3, 3) would reach x = 4 and y = 4, past the last index 3. It is refused as
    // a whole, not clipped: the check further down finds (3, 3) still unset although that pixel
    // lies inside.
    EXPECT_FALSE(texture.SetPixels32(3, 3, 2, 2, block));
    // The colour count must match the block exactly: 2 x 1 needs 2 colours and 4 are given, so too
    // many is refused as well.
    EXPECT_FALSE(texture.SetPixels32(0, 0, 2, 1, block));
    // Without a rectangle the vector has to cover the whole texture, 4 * 4 = 16 colours, and 3 are
    // too few.
    EXPECT_FALSE(texture.SetPixels32(std::vector<Color32>(3)));
    EXPECT_EQ(log.Messages(engine::LogType::Error).size(), 3u);
    EXPECT_EQ(texture.GetPixel32(3, 3), Color32());

    // Writing pixels does not raise the apply count, so one successful write followed by one Apply
    // gives 1.
    texture.Apply();
    EXPECT_EQ(texture.GetApplyCount(), 1);
}

TEST_F(AssetKindsTest, UndecodableBytesLeaveTheTextureUnchanged)
{
    const std::vector<std::vector<std::uint8_t>> cases = {
        {1, 2, 3, 4, 5},
        // A JPEG whose Huffman table counts more than 256 codes, which the packaged decoder writes past its table.
        // Images are PNG only.
        {0xff, 0xd8, 0xff, 0xc4, 0xff, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xff, 0xd8, 0xff,
         0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xc4, 0xff, 0xff},
    };
    for (const std::vector<std::uint8_t>& bytes : cases) {
        // The texture and the log capture are made anew for each case, so the single expected
        // error belongs to this load alone.
        engine::Texture2D texture(2, 2);
        // The marked pixel shows that a failed load keeps the old contents, and not only the old
        // size.
        texture.SetPixel32(1, 1, RED);
        LogCapture log;
        EXPECT_FALSE(texture.LoadImage(bytes));
        EXPECT_EQ(texture.GetWidth(), 2);
        EXPECT_EQ(texture.GetPixel32(1, 1), RED);
        EXPECT_EQ(log.Messages(engine::LogType::Error).size(), 1u);
    }
}

TEST_F(AssetKindsTest, AnImageWhoseNumbersAskForMoreThanItHoldsIsRefusedBeforeItIsDecoded)
{
    // Each variant starts from the valid PNG and changes one spot, so a refusal can be put down to
    // that spot.
    const std::string file = folder.Read("Assets/Res/UI/tex.png");
    // PNG stores its integers with the highest byte first: 8000 is 0x1f40 and becomes the bytes 00
    // 00 1f 40.
    const auto bigEndian = [](std::uint32_t value) {
        return std::string{static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
                           static_cast<char>(value)};
    };
    struct Case {
        std::string name;
        std::string bytes;
        std::string reason;
    };
    std::string longChunk = file;
    // A PNG chunk is a 4-byte length, a 4-byte type, the data and a checksum, so the length starts
    // 4 bytes before the type name. 0x7ffffff0 is the 2147483632 named in the expected message.
    longChunk.replace(file.find("IDAT") - 4, 4, bigEndian(0x7ffffff0));
    std::string hugePicture = file;
    // Width and height are the first two 4-byte fields after the IHDR name. 8000 * 8000 is
    // 64000000 pixels, above the limit of 16777216, although the file itself stays tiny.
    hugePicture.replace(file.find("IHDR") + 4, 8, bigEndian(8000) + bigEndian(8000));
    const std::vector<Case> cases = {
        {"a data chunk longer than the file", longChunk, "a chunk of 2147483632 bytes runs past the end of the data"},
        {"a picture of 8000 x 8000", hugePicture, "it is 8000 x 8000 pixels, more than 16777216"},
    };
    for (const Case& c : cases) {
        engine::Texture2D texture(2, 2);
        LogCapture log;
        EXPECT_FALSE(texture.LoadImage(std::span(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size())))
            << c.name;
        EXPECT_EQ(texture.GetWidth(), 2) << c.name;
        // This has to be an ASSERT, because the next check reads element 0 of the list.
        ASSERT_EQ(log.Messages(engine::LogType::Error).size(), 1u) << c.name;
        EXPECT_NE(log.Messages(engine::LogType::Error)[0].find(c.reason), std::string::npos)
            << log.Messages(engine::LogType::Error)[0];
    }
    // An empty data chunk first decodes as well (the decoder copies nothing into a null buffer there, which the
    // sanitizer builds excuse by name in fuzz/ubsan.supp).
    std::string emptyFirst = file;
    // The inserted bytes form a complete 12-byte chunk: length 0, the type, no data and a zero
    // checksum field. Stepping back 4 from the type name puts them in front of the first data
    // chunk's length, so that chunk stays whole.
    emptyFirst.insert(file.find("IDAT") - 4, bigEndian(0) + "IDAT" + bigEndian(0));
    // The texture starts at 1 x 1, so pixel (3, 1) can only be green if the load also resized it
    // to 4 x 2.
    engine::Texture2D decoded(1, 1);
    EXPECT_TRUE(decoded.LoadImage(std::span(reinterpret_cast<const std::uint8_t*>(emptyFirst.data()), emptyFirst.size())));
    EXPECT_EQ(decoded.GetPixel32(3, 1), engine::Color32(0, 255, 0, 255));
    // Bytes after the end chunk are not looked at.
    const std::string trailing = file + bigEndian(0x7ffffff0) + "IDAT";
    engine::Texture2D texture(1, 1);
    // The appended bytes look like the start of a data chunk with the same oversized length that
    // was refused above. Here they follow the end chunk, so the load succeeds.
    EXPECT_TRUE(texture.LoadImage(std::span(reinterpret_cast<const std::uint8_t*>(trailing.data()), trailing.size())));
    EXPECT_EQ(texture.GetWidth(), 4);
}

TEST_F(AssetKindsTest, SpriteDocumentsNameATextureAndARectangleAndKeepTheTextureLoaded)
{
    // The sprite below names its texture by guid, and the manifest ties that guid to the PNG's
    // path. Other documents in these tests use "key" with the path itself and need no manifest.
    folder.WriteManifest({{"tex-guid", "Assets/Res/UI/tex.png"}});
    folder.Write("Assets/Res/UI/icon.sprite",
                 R"({"texture": {"guid": "tex-guid"}, "rect": [1, 0, 2, 1], "pivot": [0, 1], "pixelsPerUnit": 50})");
    CatalogHandle handle = LoadNow<engine::Sprite>("Assets/Res/UI/icon.sprite");
    auto* sprite = handle.Result<engine::Sprite>();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetName(), "icon");
    EXPECT_EQ(sprite->GetRect(), engine::Rect(1, 0, 2, 1));
    EXPECT_EQ(sprite->GetPivot(), engine::Vector2(0, 1));
    EXPECT_EQ(sprite->GetPixelsPerUnit(), 50.0f);
    ASSERT_NE(sprite->GetTexture(), nullptr);
    // Texture pixel (1, 0) is the lower left corner of the sprite's rectangle and lies in the blue
    // bottom row.
    EXPECT_EQ(sprite->GetTexture()->GetPixel32(1, 0), BLUE);
    // The test holds one handle, yet two operations are alive: the sprite and the texture it
    // loaded as a dependency.
    EXPECT_EQ(Catalog::GetLiveOperationCount(), 2u);

    // The Ref turns empty when its object is destroyed, so it can still be tested after the
    // release, when the raw sprite pointer must no longer be used.
    engine::Ref<engine::Texture2D> texture(sprite->GetTexture());
    handle.Release();
    EXPECT_FALSE(texture);
    EXPECT_EQ(Catalog::GetLiveOperationCount(), 0u);
}

TEST_F(AssetKindsTest, APngLoadedAsASpriteIsTheWholeImage)
{
    CatalogHandle handle = LoadNow<engine::Sprite>("Assets/Res/UI/tex.png");
    auto* sprite = handle.Result<engine::Sprite>();
    ASSERT_NE(sprite, nullptr);
    // A PNG carries no rectangle or pivot, so the sprite gets the full 4 x 2 image and the centre,
    // given as a fraction of the size.
    EXPECT_EQ(sprite->GetRect(), engine::Rect(0, 0, 4, 2));
    EXPECT_EQ(sprite->GetPivot(), engine::Vector2(0.5f, 0.5f));
    handle.Release();
}

TEST_F(AssetKindsTest, ASpriteOutsideItsTextureFails)
{
    // The rectangle runs from x = 0 to 5 while the texture is 4 wide. The texture itself loads, so
    // the failure comes from the rectangle.
    folder.Write("Assets/Res/UI/big.sprite", R"({"texture": {"key": "Assets/Res/UI/tex.png"}, "rect": [0, 0, 5, 1]})");
    LogCapture log;
    CatalogHandle handle = LoadNow<engine::Sprite>("Assets/Res/UI/big.sprite");
    EXPECT_EQ(handle.Status(), CatalogStatus::Failed);
    // The texture it loaded for the sprite is given back.
    handle.Release();
    EXPECT_EQ(Catalog::GetLiveOperationCount(), 0u);
}

TEST_F(AssetKindsTest, MaterialsReadTheirPropertiesAndTextures)
{
    folder.Write("Assets/Res/m.mat", R"({"shader": "UI/Gray", "renderQueue": 3000, "enableInstancing": true,
        "floats": {"_Amount": 0.5}, "ints": {"_Mode": 2}, "colors": {"_Color": [1, 0, 0]},
        "textures": {"_MainTex": {"key": "Assets/Res/UI/tex.png"}}, "tags": {"RenderType": "Transparent"}})");
    CatalogHandle handle = LoadNow<engine::Material>("Assets/Res/m.mat");
    auto* material = handle.Result<engine::Material>();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetShaderName(), "UI/Gray");
    EXPECT_EQ(material->GetRenderQueue(), 3000);
    EXPECT_TRUE(material->GetEnableInstancing());
    EXPECT_EQ(material->GetFloat("_Amount"), 0.5f);
    EXPECT_EQ(material->GetInt("_Mode"), 2);
    // The document gives three numbers for the colour; the missing alpha becomes 1.
    EXPECT_EQ(material->GetColor("_Color"), engine::Color(1, 0, 0, 1));
    ASSERT_NE(material->GetTexture("_MainTex"), nullptr);
    EXPECT_EQ(material->GetTexture("_MainTex")->GetWidth(), 4);
    EXPECT_EQ(material->GetTag("RenderType"), "Transparent");
    // The second argument is what a tag missing from the document returns.
    EXPECT_EQ(material->GetTag("Queue", "none"), "none");

    engine::Material copy(*material);
    // Floats, ints, colours and textures share one list of names. It is expected in alphabetical
    // order, not grouped by kind as in the document.
    EXPECT_EQ(copy.GetPropertyNames(), (std::vector<std::string>{"_Amount", "_Color", "_MainTex", "_Mode"}));
    handle.Release();
}

TEST_F(AssetKindsTest, TextAssetsKeepTheBytesUnchanged)
{
    // The byte order mark and the mix of \r\n and \n would both be altered by any clean-up of the
    // text. The escape \xBF ends only because "i" is no hex digit; a letter from a to f there
    // would be read as part of it.
    const std::string contents = "\xEF\xBB\xBFid\tname\r\nint\tstring\n";
    folder.Write("Assets/Res/Xlsx/Table.tsv", contents);
    CatalogHandle handle = LoadNow<engine::TextAsset>("Assets/Res/Xlsx/Table.tsv");
    auto* text = handle.Result<engine::TextAsset>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetName(), "Table");
    EXPECT_EQ(text->GetText(), contents);
    EXPECT_EQ(text->GetBytes().size(), contents.size());
    handle.Release();
}

class GameSettings : public engine::ScriptableObject {
public:
    int level = 0;
    std::string title;
    // Each Add ties a document key to a member. "name" is not listed here and still reaches
    // GetName, so the class need not declare it.
    static void Reflect(engine::FieldList<GameSettings>& fields)
    {
        fields.Add("level", &GameSettings::level).Add("title", &GameSettings::title);
    }
};

TEST_F(AssetKindsTest, DataAssetsAreMadeByTheClassTheirTypeNames)
{
    // The "type" string in the document picks the class, so registration has to come before the
    // load. "Nobody" is not registered here, which is why the second document fails.
    engine::ScriptableObjectTypes::Register<GameSettings>("GameSettings");
    folder.Write("Assets/Res/settings.asset", R"({"type": "GameSettings", "name": "Main", "level": 3, "title": "x"})");
    folder.Write("Assets/Res/unknown.asset", R"({"type": "Nobody"})");
    CatalogHandle handle = LoadNow<GameSettings>("Assets/Res/settings.asset");
    auto* settings = handle.Result<GameSettings>();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->GetName(), "Main");
    EXPECT_EQ(settings->level, 3);
    EXPECT_EQ(settings->title, "x");
    // A locator matches on key and type together: the same key is found for GameSettings and not
    // for Material.
    EXPECT_TRUE(Catalog::Locators().front()->Locate("Assets/Res/settings.asset",
                                                    engine::AssetType::Of<GameSettings>()));
    EXPECT_FALSE(Catalog::Locators().front()->Locate("Assets/Res/settings.asset",
                                                     engine::AssetType::Of<engine::Material>()));

    LogCapture log;
    CatalogHandle unknown = LoadNow<engine::ScriptableObject>("Assets/Res/unknown.asset");
    EXPECT_EQ(unknown.Status(), CatalogStatus::Failed);
    handle.Release();
    unknown.Release();
}

TEST_F(AssetKindsTest, ReflectedDocumentsReadTheirFieldsAndWarnAboutUnknownOnes)
{
    // The trailing "x" matches no field of the mesh. It costs one warning while the rest of the
    // document still loads.
    folder.Write("Assets/Res/box.mesh",
                 R"({"vertexCount": 24, "subMeshCount": 2, "bounds": {"center": [0, 1, 0], "size": [2, 2, 2]}, "x": 1})");
    LogCapture log;
    CatalogHandle handle = LoadNow<engine::Mesh>("Assets/Res/box.mesh");
    auto* mesh = handle.Result<engine::Mesh>();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetVertexCount(), 24);
    EXPECT_EQ(mesh->GetSubMeshCount(), 2);
    // The upper corner is centre plus half the size: (0 + 1, 1 + 1, 0 + 1) = (1, 2, 1).
    EXPECT_EQ(mesh->GetBounds().Max(), engine::Vector3(1, 2, 1));
    ASSERT_EQ(log.Messages(engine::LogType::Warning).size(), 1u);
    // The search includes the quotes, so an x inside another word of the message does not count.
    EXPECT_NE(log.Messages(engine::LogType::Warning)[0].find("\"x\""), std::string::npos);
    handle.Release();
}

TEST_F(AssetKindsTest, AFieldOfTheWrongTypeFailsTheLoadNamingTheField)
{
    folder.Write("Assets/Res/bad.mesh", R"({"vertexCount": "many"})");
    LogCapture log;
    CatalogHandle handle = LoadNow<engine::Mesh>("Assets/Res/bad.mesh");
    EXPECT_EQ(handle.Status(), CatalogStatus::Failed);
    // The error has to carry both the field and the file, so that a bad document can be found from
    // the message alone.
    EXPECT_NE(handle.Error().find("vertexCount"), std::string::npos);
    EXPECT_NE(handle.Error().find("Assets/Res/bad.mesh"), std::string::npos);
    handle.Release();
}

TEST_F(AssetKindsTest, ANumberOutOfItsFieldsRangeFailsTheLoadNamingTheKeyAndTheField)
{
    struct Case {
        std::string key;
        std::string document;
        std::string error;
    };
    // The values sit outside what the field can hold: 2147483648 is one above the largest 32-bit
    // int, -3e10 is below the smallest, and 1e39 and 1e300 fit a double but exceed the float
    // maximum of about 3.4e38. Nested values are named by their full path, such as
    // "ints"."_Count", while a bad rectangle is reported by the shape it should have.
    const std::vector<Case> cases = {
        {"Assets/Res/queue.mat", R"({"shader": "UI/Gray", "renderQueue": 1e300})", "\"renderQueue\": expected an integer in range"},
        {"Assets/Res/int.mat", R"({"ints": {"_Count": -3e10}})", "\"ints\".\"_Count\": expected an integer in range"},
        {"Assets/Res/float.mat", R"({"floats": {"_Glow": 1e300}})", "\"floats\".\"_Glow\": expected a number in range"},
        {"Assets/Res/wide.tex3d", R"({"width": 7E77, "height": 4, "depth": 4})", "\"width\": expected an integer in range"},
        {"Assets/Res/deep.tex3d", R"({"depth": 2147483648})", "\"depth\": expected an integer in range"},
        {"Assets/Res/UI/ppu.sprite", R"({"texture": {"key": "Assets/Res/UI/tex.png"}, "pixelsPerUnit": 1e300})",
         "\"pixelsPerUnit\": expected a number in range"},
        {"Assets/Res/UI/rect.sprite", R"({"texture": {"key": "Assets/Res/UI/tex.png"}, "rect": [0, 0, 1e39, 1]})",
         "\"rect\": expected [x, y, width, height]"},
    };
    for (const Case& c : cases) {
        folder.Write(c.key, c.document);
        LogCapture log;
        // The request names only engine::Object, so the same call serves the materials, 3D
        // textures and sprites in the table.
        CatalogHandle handle = LoadNow<engine::Object>(c.key);
        EXPECT_EQ(handle.Status(), CatalogStatus::Failed) << c.key;
        EXPECT_NE(handle.Error().find(c.key), std::string::npos) << handle.Error();
        EXPECT_NE(handle.Error().find(c.error), std::string::npos) << handle.Error();
        handle.Release();
    }
}

} // namespace
