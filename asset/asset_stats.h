// Statistics counters of the asset layer, changed only while a statistics service is registered.
#pragma once

#include "core/stat_service.h"

#include <cstdint>

namespace Corvane::Asset::Detail {

// Silent without a statistics service: entries and instances also go away during the teardown at quit.
void AddStat(Common::StatService::StatName name, std::int64_t delta);

} // namespace Corvane::Asset::Detail
