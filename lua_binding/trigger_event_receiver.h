// TriggerEventReceiver: the object's trigger enters and exits as event assets for the receiver's Lua callbacks.
#pragma once

#include "lua_binding/event_callback_receiver.h"

#include "core/event_instance.h"

#include "engine/documents/field_list.h"
#include "engine/object.h"
#include "engine/physics/collider.h"

#include <memory>

namespace Corvane::LuaBindingEvent::AnimationEvent {

// Two events of its own, made at wake and named "enter" and "leave", each carrying the other collider of the last
// trigger contact. No configured entry can name them, so they reach the Lua callbacks only. Documents:
// {"type": "TriggerEventReceiver"} (with the receiver's "callbacks").
class TriggerEventReceiver final : public EventCallbackReceiver {
public:
    class ColliderTriggerEvent;

    TriggerEventReceiver();
    ~TriggerEventReceiver() override;

    // The receiver's fields. Registered as "TriggerEventReceiver".
    static void Reflect(engine::FieldList<TriggerEventReceiver>& fields);

protected:
    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    void Raise(ColliderTriggerEvent* event, engine::Collider& other);

    std::unique_ptr<ColliderTriggerEvent> m_enterEvent;
    std::unique_ptr<ColliderTriggerEvent> m_leaveEvent;
};

// An event asset made at run time that names the collider a trigger met.
class TriggerEventReceiver::ColliderTriggerEvent final : public EventAsset::EventInstance {
public:
    // Null once that collider is destroyed.
    engine::Collider* GetOther() const { return m_other.Get(); }
    void SetOther(engine::Collider* other) { m_other = engine::Ref<engine::Collider>(other); }

private:
    engine::Ref<engine::Collider> m_other;
};

} // namespace Corvane::LuaBindingEvent::AnimationEvent
