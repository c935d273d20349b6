// CatalogHandle: a copyable handle of one catalogue load operation, with completion, blocking wait and references.
#pragma once

#include "engine/event.h"
#include "engine/object.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {

namespace detail {
class CatalogOperation;
}

enum class CatalogStatus { None, Succeeded, Failed };

// Copies name the same operation and share its reference count; a copy takes no reference of its own.
class CatalogHandle {
public:
    using CompletedCallback = std::function<void(const CatalogHandle&)>;

    // An invalid handle: it names no operation.
    CatalogHandle() = default;

    // True while the operation is referenced; false for an empty handle and once its last reference is released.
    bool IsValid() const;
    // Completed (succeeded or failed), or released.
    bool IsDone() const;
    CatalogStatus Status() const;
    // The loaded object (for a scene load, the Scene); null until it succeeded and after the release.
    Object* Result() const;
    template <typename T>
    T* Result() const
    {
        return dynamic_cast<T*>(Result());
    }
    // 0 until done, then 1.
    float PercentComplete() const;
    // "<Type> <key>", e.g. "Texture2D Assets/Res/UI/a.png"; empty for an invalid handle.
    const std::string& DebugName() const;
    // Why it failed; empty otherwise.
    const std::string& Error() const;

    // Runs on the main thread in a later frame's pump, never inside this call, in subscription order; subscribed
    // after completion, it runs in the next pump. Callbacks of a released operation never run. Returns 0 (and does
    // nothing) for an invalid handle.
    CallbackToken Completed(CompletedCallback callback);
    bool RemoveCompleted(CallbackToken token);

    // Completes the operation now, running the callbacks subscribed so far before it returns.
    void WaitForCompletion();

    // One reference more or less on the operation. The load that created it holds one; at 0 the operation leaves
    // the catalogue and what it loaded is destroyed. Either on an invalid handle logs an error and does nothing.
    void Acquire();
    void Release();
    int ReferenceCount() const;

    // Equal for handles of one operation; never reused by another operation while this one exists.
    std::int32_t IdentityHash() const;
    // Unique for the process and never reused (0 for an empty handle).
    std::uint64_t OperationId() const;
    friend bool operator==(const CatalogHandle& a, const CatalogHandle& b) { return a.m_operation == b.m_operation; }

private:
    friend class Catalog;
    friend class detail::CatalogOperation;

    explicit CatalogHandle(std::shared_ptr<detail::CatalogOperation> operation) : m_operation(std::move(operation))
    {
    }

    std::shared_ptr<detail::CatalogOperation> m_operation;
};

} // namespace engine

template <>
struct std::hash<engine::CatalogHandle> {
    std::size_t operator()(const engine::CatalogHandle& handle) const noexcept
    {
        return std::hash<std::uint64_t>()(handle.OperationId());
    }
};
