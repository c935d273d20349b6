// One kind of catalogue document (FUZZ_ASSET_KEY names its file): any file loads or fails with a logged error.
// What loads as a game object is also cloned; a scene is loaded in place of the current one.
#include "fuzz/fuzz_input.h"

#include "asset/asset_component_types.h"
#include "core/event_instance.h"

#include "engine/catalog/catalog.h"
#include "engine/documents/instantiate.h"
#include "engine/engine.h"
#include "engine/game_object.h"

#include <string>

namespace {

const std::string KEY = FUZZ_ASSET_KEY;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const CorvaneTest::GameFolder& folder = CorvaneFuzz::Folders().shipped;
    Corvane::Asset::RegisterAssetComponentTypes();
    Corvane::EventAsset::EventInstance::RegisterType();
    // What documents may name: an image, a sprite, a material, another template and the document itself.
    folder.WritePng("Assets/Res/icon.png", 4, 4, engine::Color32(200, 10, 10, 255));
    folder.Write("Assets/Res/icon.sprite", R"({"texture": {"guid": "icon"}, "rect": [0, 0, 2, 2]})");
    folder.Write("Assets/Res/plain.mat", R"({"shader": "UI/Default", "textures": {"_MainTex": {"guid": "icon"}}})");
    folder.WriteTemplate("Assets/Res/Other.template", R"([{"type": "Image"}])");
    folder.WriteManifest({{"icon", "Assets/Res/icon.png"},
                          {"sprite", "Assets/Res/icon.sprite"},
                          {"mat", "Assets/Res/plain.mat"},
                          {"other", "Assets/Res/Other.template"},
                          {"self", KEY}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CorvaneFuzz::Folders().shipped.Write(KEY, CorvaneFuzz::AsText(data, size));
    if (KEY.ends_with(".scene")) {
        engine::CatalogHandle scene = engine::Catalog::LoadSceneAsync(KEY);
        scene.WaitForCompletion();
        scene.Release();
    } else {
        engine::CatalogHandle handle = engine::Catalog::LoadAssetAsync<engine::Object>(KEY);
        handle.WaitForCompletion();
        if (auto* original = handle.Result<engine::GameObject>())
            engine::Object::Destroy(engine::Instantiate(*original, nullptr, true));
        handle.Release();
    }
    engine::Engine::Step(1.0f / 60.0f);
    return 0;
}
