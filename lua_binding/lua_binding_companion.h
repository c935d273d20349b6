// The base of the components that forward further engine callbacks of an object to its LuaBinding's instance.
#pragma once

#include "lua_binding/lua_binding.h"

#include "engine_lua/lua_call_failure.h"

#include "engine/behaviour.h"
#include "engine/documents/field_list.h"
#include "engine/object.h"

#include <utility>

namespace Corvane {

// The binding is held weakly and its instance read at each call, so a destroyed binding, or one without an
// instance, receives nothing. Wake takes the object's LuaBinding unless one is set already (by a document's
// "binding" or AssignLuaBinding); start looks its methods up, so the class the binding set up at its wake is found.
class LuaBindingCompanion : public engine::Behaviour {
public:
    // Stores the binding whose instance receives the calls and looks its methods up again (none for null).
    void AssignLuaBinding(LuaBinding* binding);
    LuaBinding* GetLuaBinding() const { return m_binding.Get(); }

    // "binding".
    static void Reflect(engine::FieldList<LuaBindingCompanion>& fields);

protected:
    void Awake() override;
    void Start() override;

    // Takes the methods of `binding`, or clears them all for null.
    virtual void LookUpMethods(const LuaBinding* binding) = 0;

    template <class Method>
    static Method MethodOf(const LuaBinding* binding, const char* name)
    {
        return binding ? binding->GetLuaMethod<Method>(name) : Method{};
    }

    // method(instance, args...) when the binding lives, has an instance and the class has the method; a Lua error is
    // logged with its traceback and the frame goes on.
    template <class Method, class... Args>
    void Forward(const Method& method, Args&&... args) const
    {
        const LuaBinding* binding = m_binding.Get();
        if (!method || binding == nullptr || !binding->LuaInstance())
            return;
        CallLuaLogged([&] { method(binding->LuaInstance(), std::forward<Args>(args)...); });
    }

private:
    engine::Ref<LuaBinding> m_binding;
};

} // namespace Corvane
