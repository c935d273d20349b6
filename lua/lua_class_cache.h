// The registry of the classes the Lua program declares, with their direct children and cached method lookups.
#pragma once

#include "engine_lua/lua_call_failure.h"

#include "lua_interop/error.h"
#include "lua_interop/handle.h"

#include <any>
#include <string>
#include <unordered_map>
#include <vector>

namespace Corvane::LuaUtil {

// Main thread only. Records are never removed: they live as long as the Lua environment.
class LuaClassCache {
public:
    class LuaClass {
    public:
        explicit LuaClass(interop::Table classMeta) : ClassMetaTable(std::move(classMeta)) {}

        // The class's method at the dotted path `methodName`, read as Lua indexing reads it (inherited methods
        // included), as a T (a interop::Function or a std::function over one); empty when there is none. The
        // first lookup of a name is kept, misses included, and fixes the type for that name: a later lookup with
        // another T gives an empty T. The reference stays valid as long as the record: callers on hot paths call
        // through it without copying the handle.
        template <class T>
        const T& GetLuaMethod(const std::string& methodName)
        {
            auto found = m_cachedMethods.find(methodName);
            if (found == m_cachedMethods.end())
                found = m_cachedMethods.emplace(methodName, std::any(Lookup<T>(methodName))).first;
            if (const T* method = std::any_cast<T>(&found->second))
                return *method;
            return NoMethod<T>();
        }

        // The empty T that stands for a missing method.
        template <class T>
        static const T& NoMethod()
        {
            static const T none{};
            return none;
        }

        interop::Table ClassMetaTable;
        std::vector<interop::Table> ChildClasses;

    private:
        template <class T>
        T Lookup(const std::string& methodName) const
        {
            try {
                return ClassMetaTable.GetPath<T>(methodName);
            } catch (const interop::TypeError&) {
                return T{}; // something that is not a function is no method
            } catch (const interop::LuaError&) {
                // A path through a value that cannot be indexed, or a failing __index: logged, and a miss.
                LogLuaFailure();
                return T{};
            }
        }

        std::unordered_map<std::string, std::any> m_cachedMethods;
    };

    LuaClassCache();

    // Records a declared class under the identity of its table. Throws KeyNotFoundException for a parent that was
    // never declared (nothing recorded) and ArgumentException for a class declared twice (its parent already
    // lists it once more).
    void Register(const interop::Table& classMeta, const interop::Table& parentClassMeta);
    // The record of a class table; null when it was never declared.
    LuaClass* TryGetClass(const interop::Table& classMeta);
    // True when `classMeta` is a direct child of `classToCheck`.
    bool IsSubClassOf(const interop::Table& classMeta, const interop::Table& classToCheck);

private:
    std::unordered_map<interop::Table, LuaClass> m_cachedClasses;
};

} // namespace Corvane::LuaUtil
