// The asset classes as the Lua program uses them: load a template, instantiate it, recycle the instance.
#include "tests/lua/lua_test_support.h"

using namespace Corvane;
using namespace CorvaneTest;

namespace {

class AssetLuaTest : public LuaAssetHostTest {
protected:
    void SetUp() override
    {
        folders.shipped.Write("Assets/Res/UI/Badge.template", R"({"name": "Badge", "components": []})");
        folders.shipped.Write("Assets/Res/Text/Hello.txt", "hello");
        LuaAssetHostTest::SetUp();
    }
};

TEST_F(AssetLuaTest, ATemplateIsLoadedInstantiatedAndRecycledFromLua)
{
    Lua().DoString("local assets = Corvane.Asset.AssetService.Get()\n"
                   "local template = assets:LoadGameObject('UI/Badge.template')\n"
                   "finished = template.IsFinished\n"
                   "badge = template:Instantiate(Engine.Vector3(1, 2, 3))\n"
                   "name, position = badge.name, badge.transform.position\n"
                   "Corvane.Asset.AssetService.Recycle(badge)\n"
                   "template:Dispose()",
                   "assets");

    EXPECT_EQ(Lua().Get<std::string>("name"), "Badge(Clone)");
    EXPECT_TRUE(Eval<bool>("return position == Engine.Vector3(1, 2, 3)"));
    EXPECT_TRUE(Lua().Get<bool>("finished"));
}

TEST_F(AssetLuaTest, TextAssetsAndExistenceAreReachable)
{
    EXPECT_TRUE(Eval<bool>("local assets = Corvane.Asset.AssetService.Get()\n"
                           "local ref = assets:LoadTextAsset('Text/Hello.txt')\n"
                           "local text = ref:GetTextAsset().text; ref:Dispose()\n"
                           "return text == 'hello' and assets:Exist('Text/Hello.txt') and not assets:Exist('Text/No.txt')"));
}

TEST_F(AssetLuaTest, AMissingAssetGivesAFailedReferenceWithNothingInIt)
{
    EXPECT_TRUE(Eval<bool>("local ref = Corvane.Asset.AssetService.Get():LoadGameObject('UI/None.template')\n"
                           "local empty = ref.IsFinished and ref:GetGameObject() == nil; ref:Dispose(); return empty"));
}

} // namespace
