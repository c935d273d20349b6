// Statistics counters of the asset layer.
#include "asset/asset_stats.h"

#include "core/host_service_manager.h"

namespace Corvane::Asset::Detail {

// Looks the service up by its slot on each call, keeping no pointer that could outlive it, and
// drops the change when there is none.
void AddStat(Common::StatService::StatName name, std::int64_t delta)
{
    using Common::HostServiceManager;
    auto* stats = HostServiceManager::TryGetAtIndex<Common::StatService>(
        static_cast<int>(HostServiceManager::ServiceType::STAT));
    if (stats != nullptr)
        stats->Increase(name, delta);
}

} // namespace Corvane::Asset::Detail
