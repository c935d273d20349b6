// The loaders of each kind of file: images, sprites, documents, materials, text, sound and data assets.
#include "engine/catalog/asset_kinds.h"

#include "engine/assets/animation_assets.h"
#include "engine/assets/audio_clip.h"
#include "engine/documents/document_reader.h"
#include "engine/assets/material.h"
#include "engine/assets/mesh.h"
#include "engine/documents/scriptable_object.h"
#include "engine/assets/sprite.h"
#include "engine/assets/text_asset.h"
#include "engine/assets/texture.h"
#include "engine/log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>

namespace engine::detail {

namespace {

// Maps a key's extension to an AssetKind, which pairs the classes a file can be loaded as with the
// function that loads it. The catalogue first calls FindAssetKind, then KindCanProduce for the
// requested type, and only then the kind's load function. A loader reads its input through the
// LoadContext, builds the asset in a unique_ptr and hands it to context.Own, which keeps it and
// gives back the plain pointer to return. Failures leave as exceptions: FieldError for a document
// of the wrong shape, which LoadInto turns into a message with the key, and runtime_error for the
// rest.
template <typename... T>
std::vector<std::type_index> Types()
{
    return {std::type_index(typeid(T))...};
}

// Gives back a texture only when its pixels decoded. On failure the exception destroys the
// half-made texture, because it has not reached the context yet.
std::unique_ptr<Texture2D> DecodeTexture(LoadContext& context)
{
    const std::string bytes = context.ReadText();
    auto texture = std::make_unique<Texture2D>(0, 0);
    texture->SetName(context.Stem());
    // The string is only a container of raw bytes here, so its full size is passed and zero bytes
    // inside the image do not cut it short.
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (!texture->LoadImage(std::span<const std::uint8_t>(data, bytes.size())))
        throw std::runtime_error(fmt::format("The image '{0}' does not decode.", context.Key()));
    return texture;
}

// The requested type decides the result: a request for Sprite gets a sprite made around the
// texture, and the other types of this kind get the texture itself.
Object* LoadImageFile(LoadContext& context)
{
    // The context takes the texture in both cases, since the sprite made below refers to it by
    // plain pointer.
    Texture2D* texture = context.Own(DecodeTexture(context));
    if (context.RequestedType().Index() != std::type_index(typeid(Sprite)))
        return texture;
    // An image loaded as a sprite: the whole picture, pivot in the centre.
    const Rect whole(0.0f, 0.0f, static_cast<float>(texture->GetWidth()), static_cast<float>(texture->GetHeight()));
    std::unique_ptr<Sprite> sprite = Sprite::Create(texture, whole, Vector2(0.5f, 0.5f));
    if (!sprite)
        throw std::runtime_error(fmt::format("The image '{0}' cannot be made a sprite.", context.Key()));
    sprite->SetName(context.Stem());
    return context.Own(std::move(sprite));
}

// {"texture": {"guid": ...} | {"key": ...}, "rect": [x, y, w, h], "pivot": [x, y], "pixelsPerUnit": n}
Object* LoadSpriteFile(LoadContext& context)
{
    const nlohmann::json document = context.ReadJson();
    if (!document.is_object())
        throw FieldError("a sprite document must be a JSON object");
    Ref<Texture2D> texture;
    if (!document.contains("texture"))
        throw FieldError("a sprite document names its \"texture\"");
    // The texture is read before the other members because the default rectangle needs its size.
    // The explicit check above keeps a missing member apart from one that is present but null, so
    // each gets its own message.
    ReadMember(document, "texture", texture, context);
    if (!texture)
        throw FieldError("the sprite's \"texture\" is null");
    // These values stand when the document leaves the members out. For a 64 x 32 texture the
    // rectangle is (0, 0, 64, 32), the whole picture, with the pivot in its centre.
    Rect rect(0.0f, 0.0f, static_cast<float>(texture->GetWidth()), static_cast<float>(texture->GetHeight()));
    Vector2 pivot(0.5f, 0.5f);
    float pixelsPerUnit = 100.0f;
    ReadMember(document, "rect", rect, context);
    ReadMember(document, "pivot", pivot, context);
    ReadMember(document, "pixelsPerUnit", pixelsPerUnit, context);
    std::unique_ptr<Sprite> sprite = Sprite::Create(texture.Get(), rect, pivot, pixelsPerUnit);
    if (!sprite)
        throw std::runtime_error(fmt::format("The sprite '{0}' does not fit its texture.", context.Key()));
    sprite->SetName(context.Stem());
    return context.Own(std::move(sprite));
}

// Fields at the top level of the document, with an optional "name".
template <typename T>
Object* LoadReflected(LoadContext& context)
{
    // Not const, unlike in most loaders here, because the name is taken out before the field table
    // sees the document.
    nlohmann::json document = context.ReadJson();
    if (!document.is_object())
        throw FieldError("the document must be a JSON object");
    auto asset = std::make_unique<T>();
    // The file's stem is the name unless the document gives another.
    std::string name = context.Stem();
    ReadMember(document, "name", name, context);
    // The name has been dealt with, so it is removed to keep it from being reported as an unknown
    // field of T. Erasing a member that is absent does nothing.
    document.erase("name");
    asset->SetName(name);
    // Unknown fields are collected and only warned about, so a document with extra members still
    // loads.
    std::vector<std::string> unknown;
    FieldsOf<T>().Read(*asset, document, context, &unknown);
    detail::WarnUnknownFields(context, ReadableTypeName(typeid(T)), unknown);
    return context.Own(std::move(asset));
}

// Reads one optional group of material properties and passes each name and value to `set`. An
// absent group means no properties; a group that is not an object is an error.
template <typename V, typename Set>
void ReadProperties(const nlohmann::json& document, const char* member, LoadContext& context, Set set)
{
    const auto it = document.find(member);
    if (it == document.end())
        return;
    if (!it->is_object())
        throw FieldError(fmt::format("\"{0}\" must be an object of properties", member));
    for (auto property = it->begin(); property != it->end(); ++property) {
        // A fresh value for each property, so nothing carries over from the one before.
        V value{};
        try {
            FieldTraits<V>::Read(property.value(), value, context);
        } catch (const FieldError& error) {
            // Adds the path to the message, for example "floats"."_Cutoff": followed by the
            // reason. The call to `set` stands outside the try block, so its exceptions are not
            // rewritten.
            throw FieldError(fmt::format("\"{0}\".\"{1}\": {2}", member, property.key(), error.what()));
        }
        set(property.key(), value);
    }
}

// {"shader": s, "renderQueue": n, "enableInstancing": b, "floats": {...}, "ints": {...}, "colors": {...},
//  "textures": {"_MainTex": {"guid": ...}}, "tags": {"RenderType": "Opaque"}}
Object* LoadMaterialFile(LoadContext& context)
{
    const nlohmann::json document = context.ReadJson();
    if (!document.is_object())
        throw FieldError("a material document must be a JSON object");
    auto material = std::make_unique<Material>();
    material->SetName(context.Stem());
    std::string shader;
    ReadMember(document, "shader", shader, context);
    material->SetShaderName(shader);
    // The queue and the instancing flag start from the new material's own values, so writing them
    // back changes nothing when the document does not mention them.
    int queue = material->GetRawRenderQueue();
    ReadMember(document, "renderQueue", queue, context);
    material->SetRenderQueue(queue);
    bool instancing = material->GetEnableInstancing();
    ReadMember(document, "enableInstancing", instancing, context);
    material->SetEnableInstancing(instancing);
    // The setters below capture this reference. They run inside ReadProperties, before the
    // material is moved into the context.
    Material& target = *material;
    ReadProperties<float>(document, "floats", context, [&](const std::string& n, float v) { target.SetFloat(n, v); });
    ReadProperties<int>(document, "ints", context, [&](const std::string& n, int v) { target.SetInt(n, v); });
    ReadProperties<Color>(document, "colors", context,
                          [&](const std::string& n, const Color& v) { target.SetColor(n, v); });
    ReadProperties<Ref<Texture>>(document, "textures", context,
                                 [&](const std::string& n, const Ref<Texture>& v) { target.SetTexture(n, v.Get()); });
    ReadProperties<std::string>(document, "tags", context,
                                [&](const std::string& n, const std::string& v) { target.SetOverrideTag(n, v); });
    return context.Own(std::move(material));
}

// The controller document is checked as a whole (AnimatorController::FromDocument), with an optional "name".
Object* LoadControllerFile(LoadContext& context)
{
    const nlohmann::json document = context.ReadJson();
    // The controller is built first, so a document that FromDocument rejects fails before its name
    // is looked at. The name read below replaces the stem only when it is present.
    std::unique_ptr<AnimatorController> controller = AnimatorController::FromDocument(document, context);
    std::string name = context.Stem();
    if (const auto it = document.find("name"); it != document.end())
        FieldTraits<std::string>::Read(*it, name, context);
    controller->SetName(name);
    return context.Own(std::move(controller));
}

Object* LoadTemplateFile(LoadContext& context)
{
    const nlohmann::json document = context.ReadJson();
    DocumentReader reader(context);
    return context.Own(reader.ReadRoot(document, context.Stem()));
}

// Reached when a .scene key is requested as an ordinary asset: LoadChecked builds scenes itself
// and does not call this function. The Scene entry in the kind's type list lets such a request
// come this far, so the caller gets this message.
Object* LoadSceneAsAsset(LoadContext& context)
{
    throw std::runtime_error(fmt::format("'{0}' is a scene; it is loaded as a scene, not as an asset.", context.Key()));
}

Object* LoadTextFile(LoadContext& context)
{
    return context.Own(std::make_unique<TextAsset>(context.Stem(), context.ReadText()));
}

// The clip receives the file's bytes as they are; nothing is decoded at this point.
Object* LoadAudioFile(LoadContext& context)
{
    const std::string bytes = context.ReadText();
    return context.Own(std::make_unique<AudioClip>(context.Stem(), std::vector<std::uint8_t>(bytes.begin(), bytes.end())));
}

// The shader is made from the file's stem alone and the contents are not read. LoadChecked has
// already made sure that the file exists.
Object* LoadShaderFile(LoadContext& context)
{
    return context.Own(std::make_unique<Shader>(context.Stem()));
}

// {"width": n, "height": n, "depth": n}
Object* LoadVolumeFile(LoadContext& context)
{
    const nlohmann::json document = context.ReadJson();
    if (!document.is_object())
        throw FieldError("a volume texture document must be a JSON object");
    int size[3] = {0, 0, 0};
    const char* names[3] = {"width", "height", "depth"};
    for (int i = 0; i < 3; ++i)
        ReadMember(document, names[i], size[i], context);
    auto texture = std::make_unique<Texture3D>(size[0], size[1], size[2]);
    texture->SetName(context.Stem());
    return context.Own(std::move(texture));
}

// The "type" member of a data asset document, when it has a string one.
std::optional<std::string> DataAssetTypeName(const nlohmann::json& document)
{
    if (!document.is_object())
        return std::nullopt;
    const auto it = document.find("type");
    if (it == document.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

// The strict form of DataAssetTypeName for loading. KindCanProduce uses the optional form, where a
// missing type simply means "no".
std::string ReadAssetTypeName(const nlohmann::json& document, const std::string& key)
{
    std::optional<std::string> name = DataAssetTypeName(document);
    if (!name)
        throw FieldError(fmt::format("the data asset '{0}' has no \"type\" member", key));
    return std::move(*name);
}

// {"type": "Name", "name": s, <fields>...}
Object* LoadDataAsset(LoadContext& context)
{
    nlohmann::json document = context.ReadJson();
    const std::string typeName = ReadAssetTypeName(document, context.Key());
    const ScriptableObjectType* type = ScriptableObjectTypes::Find(typeName);
    if (!type)
        throw std::runtime_error(fmt::format("The data asset '{0}' names the type \"{1}\", which is not registered.",
                                             context.Key(), typeName));
    std::unique_ptr<ScriptableObject> asset = type->Create();
    std::string name = context.Stem();
    ReadMember(document, "name", name, context);
    asset->SetName(name);
    // Both members have been used by now and are not fields of the asset, so ReadFields does not
    // get to see them.
    document.erase("type");
    document.erase("name");
    // The next statement empties `asset`, so the fields are read through this reference. The
    // context already owns the object at that point, and if ReadFields throws, the object stays
    // with the context.
    ScriptableObject& target = *asset;
    context.Own(std::move(asset));
    type->ReadFields(target, document, context);
    return &target;
}

// Built on first use and not changed afterwards. FindAssetKind can therefore hand out pointers to
// its entries.
const std::map<std::string, AssetKind, std::less<>>& Kinds()
{
    static const std::map<std::string, AssetKind, std::less<>> kinds = [] {
        std::map<std::string, AssetKind, std::less<>> map;
        // The lists are compared by exact type and know nothing of inheritance, so bases have to
        // be written out. Without Texture here, a .png could not be requested as a Texture.
        const AssetKind image{Types<Texture2D, Texture, Sprite, Object>(), &LoadImageFile};
        const AssetKind text{Types<TextAsset, Object>(), &LoadTextFile};
        const AssetKind audio{Types<AudioClip, Object>(), &LoadAudioFile};
        map.emplace(".png", image);
        for (const char* extension : {".txt", ".tsv", ".json", ".xml", ".csv", ".bytes", ".lua", ".ini"})
            map.emplace(extension, text);
        for (const char* extension : {".wav", ".ogg", ".mp3"})
            map.emplace(extension, audio);
        map.emplace(".template", AssetKind{Types<GameObject, Object>(), &LoadTemplateFile});
        // The third value marks the kind as a scene, which LoadChecked demands of scene
        // operations.
        map.emplace(".scene", AssetKind{Types<Scene, Object>(), &LoadSceneAsAsset, true});
        map.emplace(".sprite", AssetKind{Types<Sprite, Object>(), &LoadSpriteFile});
        map.emplace(".spriteatlas", AssetKind{Types<SpriteAtlas, Object>(), &LoadReflected<SpriteAtlas>});
        map.emplace(".mat", AssetKind{Types<Material, Object>(), &LoadMaterialFile});
        map.emplace(".shader", AssetKind{Types<Shader, Object>(), &LoadShaderFile});
        map.emplace(".mesh", AssetKind{Types<Mesh, Object>(), &LoadReflected<Mesh>});
        map.emplace(".anim", AssetKind{Types<AnimationClip, Object>(), &LoadReflected<AnimationClip>});
        map.emplace(".controller", AssetKind{Types<AnimatorController, RuntimeAnimatorController, Object>(),
                                             &LoadControllerFile});
        // Keys are lower case: extensions match case-insensitively (".overrideController").
        map.emplace(".overridecontroller",
                    AssetKind{Types<AnimatorOverrideController, RuntimeAnimatorController, Object>(),
                              &LoadReflected<AnimatorOverrideController>});
        map.emplace(".tex3d", AssetKind{Types<Texture3D, Texture, Object>(), &LoadVolumeFile});
        // The empty list sends KindCanProduce to the document's own "type" member.
        map.emplace(".asset", AssetKind{{}, &LoadDataAsset});
        return map;
    }();
    return kinds;
}

} // namespace

const AssetKind* FindAssetKind(std::string_view key)
{
    const std::size_t slash = key.rfind('/');
    const std::size_t dot = key.rfind('.');
    // A dot before the last slash belongs to a folder: "Assets/v1.2/readme" has its last dot at 9
    // and its last slash at 11, so it has no extension. Only '/' is looked for, which suits keys
    // from NormaliseKey.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return nullptr;
    std::string extension(key.substr(dot));
    // "Hero.PNG" is found as ".png". The parameter is unsigned char because tolower is undefined
    // for negative values, which a plain char can hold.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto& kinds = Kinds();
    const auto found = kinds.find(extension);
    return found == kinds.end() ? nullptr : &found->second;
}

// The cheap answers come first; the file is opened only when the kind has no type list and the
// request names something more specific than ScriptableObject.
bool KindCanProduce(const AssetKind& kind, const AssetType& type, const std::string& path)
{
    if (type.IsAny())
        return true;
    if (!kind.produces.empty())
        return std::find(kind.produces.begin(), kind.produces.end(), type.Index()) != kind.produces.end();
    if (type.Index() == std::type_index(typeid(ScriptableObject)))
        return true;
    std::ifstream file(path, std::ios::binary);
    // With exceptions turned off, text that does not parse gives a discarded value. That is not an
    // object, so DataAssetTypeName returns nothing and the answer is false.
    const std::optional<std::string> typeName = DataAssetTypeName(nlohmann::json::parse(file, nullptr, false));
    if (!typeName)
        return false;
    const ScriptableObjectType* registered = ScriptableObjectTypes::Find(*typeName);
    // The match is exact: the registered class itself must be the one requested. A type name that
    // is not registered gives false.
    return registered && registered->Type() == type.Index();
}

} // namespace engine::detail
