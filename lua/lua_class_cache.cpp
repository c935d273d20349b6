// The registry of the classes the Lua program declares, with their direct children and cached method lookups.
#include "lua/lua_class_cache.h"

#include "core/errors.h"

#include <algorithm>

namespace Corvane::LuaUtil {

LuaClassCache::LuaClassCache()
{
    // Room for 256 classes before the map has to rehash.
    m_cachedClasses.reserve(256);
}

void LuaClassCache::Register(const interop::Table& classMeta, const interop::Table& parentClassMeta)
{
    if (!classMeta)
        throw ArgumentException("The class table is missing.");
    if (parentClassMeta) {
        // A parent must be registered before its children. Map nodes do not move on a rehash, so
        // record pointers stay valid as more classes are added.
        LuaClass* parent = TryGetClass(parentClassMeta);
        if (parent == nullptr)
            throw KeyNotFoundException("The parent class was not declared before its child.");
        parent->ChildClasses.push_back(classMeta);
    }
    // A class already present keeps its record, with its children and cached methods, untouched.
    if (!m_cachedClasses.try_emplace(classMeta, classMeta).second)
        throw ArgumentException("The class was declared already.");
}

LuaClassCache::LuaClass* LuaClassCache::TryGetClass(const interop::Table& classMeta)
{
    const auto found = m_cachedClasses.find(classMeta);
    return found == m_cachedClasses.end() ? nullptr : &found->second;
}

// Looks one level down: with A the parent of B and B the parent of C, C is not reported under A.
// An undeclared classToCheck gives false.
bool LuaClassCache::IsSubClassOf(const interop::Table& classMeta, const interop::Table& classToCheck)
{
    const LuaClass* parent = TryGetClass(classToCheck);
    return parent != nullptr &&
           std::ranges::find(parent->ChildClasses, classMeta) != parent->ChildClasses.end();
}

} // namespace Corvane::LuaUtil
