// Names a requested asset type at run time, so a load can check what it produced against what was asked for.
#pragma once

#include "engine/object.h"

#include <concepts>
#include <string>
#include <typeindex>
#include <typeinfo>

namespace engine {

class AssetType {
public:
    template <typename T>
        requires std::derived_from<T, Object>
    static AssetType Of()
    {
        return AssetType(typeid(T), [](Object* object) -> Object* { return dynamic_cast<T*>(object); });
    }

    std::type_index Index() const { return m_index; }
    // Object itself: whatever the file holds.
    bool IsAny() const { return m_index == std::type_index(typeid(Object)); }
    // The object when it is of this type, else null.
    Object* Cast(Object* object) const { return object ? m_cast(object) : nullptr; }
    bool Accepts(Object* object) const { return Cast(object) != nullptr; }
    // The class name without namespace ("Texture2D"), for messages.
    std::string Name() const;

    friend bool operator==(const AssetType& a, const AssetType& b) { return a.m_index == b.m_index; }

private:
    using CastFunction = Object* (*)(Object*);

    AssetType(const std::type_info& type, CastFunction cast) : m_index(type), m_info(&type), m_cast(cast) {}

    std::type_index m_index;
    const std::type_info* m_info;
    CastFunction m_cast;
};

// "Texture2D" for engine::Texture2D; names outside namespace engine stay whole ("Corvane::Asset::Foo").
std::string ReadableTypeName(const std::type_info& type);

} // namespace engine
