// AssetRefObject: a counted cache entry with a load status and the moment its count last fell to zero.
#pragma once

#include "engine/event.h"

#include <cstdint>
#include <string>

namespace Corvane::Asset {

class AssetRefObject {
public:
    enum class AssetStatus : std::uint8_t { NONE = 0, ASYNC_LOADING = 1, DONE = 2, FAIL = 3, DESTROYED = 4 };

    AssetRefObject() = default;
    AssetRefObject(const AssetRefObject&) = delete;
    AssetRefObject& operator=(const AssetRefObject&) = delete;
    virtual ~AssetRefObject() = default;

    AssetStatus Status() const { return m_status; }
    // Raises OnStatusChanged, also when the status does not change.
    void SetStatus(AssetStatus status);
    bool IsFinished() const { return m_status == AssetStatus::DONE || m_status == AssetStatus::FAIL; }

    void IncRef() { ++m_refCount; }
    // Returns the new count; a count at zero or below stamps the current game time.
    int Release();
    int GetRefCount() const { return m_refCount; }

    virtual void Destroy() = 0;
    virtual std::string ToString() const = 0;

    engine::Event<AssetRefObject&> OnStatusChanged;
    // Game time at which the count last fell to zero or below; 0 until then.
    float ZeroRefTimeStart = 0.0f;

private:
    AssetStatus m_status = AssetStatus::NONE;
    std::int32_t m_refCount = 0;
};

} // namespace Corvane::Asset
