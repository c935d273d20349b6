// Object identity and the destroy entry points.
#include "engine/object.h"

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/transform.h"

#include <fmt/format.h>

#include <atomic>

namespace engine {

namespace {

// Gives objects their identity and carries out the destroy requests made on them. Both destroy
// entry points skip null and already destroyed objects, then leave the work to the virtual
// OnDestroyRequested. Its base version only marks the object: the flag is set and the lifetime
// token dropped, so weak handles read null while the memory still stands.
std::atomic<std::int64_t> g_nextInstanceId{1};

// A shared pointer that owns nothing: its only job is to expire its weak copies when reset.
std::shared_ptr<const void> NewLifetime(const Object* object)
{
    return std::shared_ptr<const void>(static_cast<const void*>(object), [](const void*) {});
}

} // namespace

// Relaxed ordering is enough, since the atomic add alone makes ids unique and no other data is
// published through the counter.
Object::Object(std::string name)
    : m_name(std::move(name)), m_instanceId(g_nextInstanceId.fetch_add(1, std::memory_order_relaxed)),
      m_lifetime(NewLifetime(this))
{
}

Object::~Object() = default;

void Object::MarkDestroyed()
{
    m_destroyed = true;
    m_lifetime.reset();
}

void Object::OnDestroyRequested(bool) { MarkDestroyed(); }

void Object::Destroy(Object* object)
{
    if (object && !object->IsDestroyed())
        object->OnDestroyRequested(false);
}

void Object::DestroyImmediate(Object* object)
{
    if (object && !object->IsDestroyed())
        object->OnDestroyRequested(true);
}

void Object::DontDestroyOnLoad(Object* object)
{
    // A null argument casts to null both times and ends in the error below.
    GameObject* target = dynamic_cast<GameObject*>(object);
    if (auto* component = dynamic_cast<Component*>(object))
        target = component->GetGameObject();
    if (!target || target->IsDestroyed()) {
        Log::Error("DontDestroyOnLoad needs a live game object or component.");
        return;
    }
    if (target->GetTransform()->GetParent()) {
        Log::Warning(fmt::format("DontDestroyOnLoad: '{0}' is not a root object; it is left where it is.",
                                 target->GetName()));
        return;
    }
    SceneManager::MoveToSurvivors(*target);
}

} // namespace engine
