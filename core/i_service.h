// The contract of a host service, and the optional per-frame and late-frame parts of it.
#pragma once

#include <memory>

namespace Corvane::Common {

class IService : public std::enable_shared_from_this<IService> {
public:
    virtual ~IService() = default;
    // The slot the service lives in: a HostServiceManager::ServiceType value, constant per service.
    virtual int ServiceType() const = 0;
    // Called once by the registry, right after the service was put in its slot.
    virtual void Initialize() = 0;
    // Called once by the registry when the slot is emptied.
    virtual void Destroy() = 0;
};

class IServiceUpdate {
public:
    virtual ~IServiceUpdate() = default;
    virtual void Update() = 0;
};

class IServiceLateUpdate {
public:
    virtual ~IServiceLateUpdate() = default;
    virtual void LateUpdate() = 0;
};

} // namespace Corvane::Common
