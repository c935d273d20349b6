// Internal to engine/catalog: the kinds of files the catalogue loads, chosen by extension.
#pragma once

#include "engine/catalog/load_context.h"

#include <string_view>
#include <typeindex>
#include <vector>

namespace engine::detail {

struct AssetKind {
    // The classes a file of this kind can be loaded as, bases included; empty when the file itself says (.asset).
    std::vector<std::type_index> produces;
    // Makes the asset (owned through the context) for the requested type; throws for a failure.
    Object* (*load)(LoadContext& context);
    bool scene = false;
};

// By the key's extension, case-insensitively; null for a kind the catalogue does not load.
const AssetKind* FindAssetKind(std::string_view key);

// Whether a file of the kind can be loaded as `type`, reading the file only for .asset documents.
bool KindCanProduce(const AssetKind& kind, const AssetType& type, const std::string& path);

} // namespace engine::detail
