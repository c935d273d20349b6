// LuaBinding: the engine component that gives an engine object its Lua instance and forwards its life cycle.
#pragma once

#include "lua_binding/lua_binding_data.h"

#include "asset/i_recyclable.h"
#include "lua/lua_class_cache.h"

#include "lua_interop/handle.h"

#include "engine/behaviour.h"
#include "engine/documents/field_list.h"

#include <memory>
#include <string>
#include <vector>

namespace Corvane {

// Main thread only. Documents: {"type": "LuaBinding", "fields": {"luaFile": "ui.shop.ShopItem", "luaData": [...]}}.
class LuaBinding final : public engine::Behaviour, public Asset::IRecyclable {
public:
    LuaBinding();
    ~LuaBinding() override;

    // Module name of the Lua class, dotted (ui.shop.ShopItem); empty leaves the binding for the Lua program to bind.
    std::string LuaFile;
    // Values written into the instance at Bind and Sync, in this order.
    std::vector<std::unique_ptr<LuaBindingData::LuaBindingDataBase>> LuaData;

    const interop::Table& LuaClass() const { return m_luaClass; }
    // Also sets CachedClass to the class's record (null for a table that was never declared).
    void SetLuaClass(interop::Table luaClass);
    const interop::Table& LuaInstance() const { return m_luaInstance; }
    void SetLuaInstance(interop::Table instance) { m_luaInstance = std::move(instance); }
    LuaUtil::LuaClassCache::LuaClass* CachedClass() const { return m_cachedClass; }

    // Makes `instance` this binding's: writes "__HostBinding" and applies LuaData. Throws ArgumentException
    // for a nil instance.
    void Bind(interop::Table instance);
    // While playing: LuaData applied again to the current instance.
    void Sync();
    // "start"(instance); the engine calls it once, Lua may call it again.
    void Start() override;
    // "recycle"(instance), before the asset service pools or destroys the object; the instance stays.
    void OnRecycle() override;

    // The class's method by name as T; empty without a class record or without the method. Valid as long as the Lua
    // environment.
    template <class T>
    const T& GetLuaMethod(const std::string& name) const
    {
        using LuaClass = LuaUtil::LuaClassCache::LuaClass;
        return m_cachedClass ? m_cachedClass->GetLuaMethod<T>(name) : LuaClass::NoMethod<T>();
    }

    // "luaFile", "luaData". Registered as "LuaBinding".
    static void Reflect(engine::FieldList<LuaBinding>& fields);

    // "name" of the instance for a LuaFile: the last dotted segment, without a path before a last '/'.
    static std::string ShortName(const std::string& luaFile);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // Calls the method `name` with the instance, when both exist; a Lua error is logged.
    void CallMethod(const char* name) const;
    void CreateInstance();

    interop::Table m_luaClass;
    interop::Table m_luaInstance;
    LuaUtil::LuaClassCache::LuaClass* m_cachedClass = nullptr;
};

} // namespace Corvane
