// The base of everything the engine can destroy, and Ref<T>, the weak handle that reads null once it is destroyed.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace engine {

namespace detail {
struct ObjectAccess;
}

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    virtual const std::string& GetName() const { return m_name; }
    virtual void SetName(std::string name) { m_name = std::move(name); }

    // Unique in the process and never reused, not even after the object is gone.
    std::int64_t GetInstanceID() const { return m_instanceId; }

    // True from the moment Destroy or DestroyImmediate is called on it (or on what owns it).
    bool IsDestroyed() const { return m_destroyed; }

    // Expires exactly when the object reads as destroyed.
    std::weak_ptr<const void> LifetimeToken() const { return m_lifetime; }

    // Game objects and components: gone at once for lookups and handles; the teardown callbacks and the memory follow
    // at the end of the frame. Other objects are only marked destroyed; their owner frees them.
    static void Destroy(Object* object);
    // The same, with the teardown carried out before returning.
    static void DestroyImmediate(Object* object);
    // Moves a root game object (or the root object of a component) to the scene that survives scene loads.
    static void DontDestroyOnLoad(Object* object);

protected:
    explicit Object(std::string name);

    // What Destroy (immediate false) and DestroyImmediate (true) do for this kind of object.
    virtual void OnDestroyRequested(bool immediate);
    // Sets the destroyed flag and expires every handle.
    void MarkDestroyed();
    // The end-of-frame part of a deferred destroy: teardown callbacks, before the memory goes.
    virtual void OnTearDown() {}

private:
    friend struct detail::ObjectAccess;

    std::string m_name;
    std::int64_t m_instanceId;
    bool m_destroyed = false;
    std::shared_ptr<const void> m_lifetime;
};

namespace detail {

template <typename T>
const Object* AsObject(const T* pointer)
{
    if constexpr (std::is_base_of_v<Object, T>)
        return pointer;
    else
        return dynamic_cast<const Object*>(pointer);
}

} // namespace detail

// A weak handle to an engine object (or to an interface an object implements). Holding one keeps nothing alive.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* pointer) : m_pointer(pointer)
    {
        if (const Object* object = pointer ? detail::AsObject(pointer) : nullptr)
            m_lifetime = object->LifetimeToken();
    }
    template <typename U>
        requires std::convertible_to<U*, T*>
    Ref(const Ref<U>& other) : m_pointer(other.m_pointer), m_lifetime(other.m_lifetime)
    {
    }

    // Null once the object is destroyed.
    T* Get() const { return m_lifetime.expired() ? nullptr : m_pointer; }
    // It was given an object, and that object has been destroyed since (unlike a handle that was never set).
    bool IsDestroyed() const { return m_pointer != nullptr && m_lifetime.expired(); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    void Reset()
    {
        m_pointer = nullptr;
        m_lifetime.reset();
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

private:
    template <typename U>
    friend class Ref;

    T* m_pointer = nullptr;
    std::weak_ptr<const void> m_lifetime;
};

// A handle to the same object as another type, or null when the object is not one (or is gone).
template <typename T, typename U>
Ref<T> RefCast(const Ref<U>& ref)
{
    return Ref<T>(dynamic_cast<T*>(ref.Get()));
}

} // namespace engine
