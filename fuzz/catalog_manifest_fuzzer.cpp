// The catalogue manifest: any file is read or ignored with a logged error; every GUID it seems to name is looked
// up and loaded.
#include "fuzz/fuzz_input.h"

#include "engine/catalog/catalog.h"
#include "engine/engine.h"

#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const CorvaneTest::GameFolder& folder = CorvaneFuzz::Folders().shipped;
    folder.WritePng("Assets/Res/icon.png", 2, 2, engine::Color32(1, 2, 3, 255));
    folder.Write("Assets/Res/text.txt", "text");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const CorvaneTest::GameFolder& folder = CorvaneFuzz::Folders().shipped;
    const std::string_view text = CorvaneFuzz::AsText(data, size);
    folder.Write("Assets/catalog.json", text);
    engine::Catalog::Open(folder.Path().string());
    const nlohmann::json manifest = nlohmann::json::parse(text, nullptr, false);
    if (!manifest.is_object())
        return 0;
    for (auto it = manifest.begin(); it != manifest.end(); ++it) {
        engine::Catalog::KeyForGuid(it.key());
        engine::CatalogHandle handle = engine::Catalog::LoadAssetByGuidAsync<engine::Object>(it.key());
        handle.WaitForCompletion();
        handle.Release();
    }
    engine::Engine::Step(1.0f / 60.0f);
    return 0;
}
