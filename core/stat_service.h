// Ten running counters for diagnostics, and the tab-separated stat log that diagnostic dumps append to.
#pragma once

#include "core/host_service_manager.h"
#include "core/i_service.h"

#include <fmt/format.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace Corvane::Common {

// Main thread only; the counters are plain integers, cheap enough to change per instance and per network read.
class StatService : public IService {
public:
    enum class StatName : int {
        TCP_RECEIVED = 0,
        TCP_SENT,
        ASSET_BUNDLE_COUNT,
        ASSET_COUNT,
        IN_USE_GO,
        IN_POOL_GO,
        ACTIVE_TWEEN,
        MVVM_DISPATCH,
        CULL_PROCESS,
        TOTAL_RENDERERS_TO_CULL,
        COUNT
    };

    static constexpr std::array<std::string_view, static_cast<std::size_t>(StatName::COUNT)> STAT_DESCRIPTIONS{
        "Tcp Received", "Tcp Sent",           "Asset Bundle", "Asset",             "In Used GO",
        "In Pool GO",   "Active Tween Count", "Mvvm Change",  "Static Cull Count", "Total Renderers To Cull"};

    // The registered service, or null (with the registry's error log).
    static StatService* Get();

    int ServiceType() const override { return static_cast<int>(HostServiceManager::ServiceType::STAT); }
    // Creates or empties "stat.log" in the persistent data folder; throws when it cannot be opened.
    void Initialize() override;
    // Closes the stat log, writing out what is buffered.
    void Destroy() override;

    // All three throw IndexOutOfRangeException for a name outside the ten counters (COUNT included).
    void Increase(StatName name, std::int64_t value);
    void Set(StatName name, std::int64_t value);
    std::int64_t Value(StatName name) const;

    // Appends "frame\tcategory\tkey\tvalue" to the stat log; nothing when it is not open. A null value (nullptr, an
    // empty optional) is written as the empty string. Buffered: records reach the file when the buffer fills and at
    // Destroy.
    template <typename T>
    void LogStat(std::string_view category, std::string_view key, const T& value)
    {
        WriteRecord(category, key, TextOf(value));
    }

    // Appends one line per counter, "label : value", after refreshing the active tween count.
    void Output(std::string& builder);

private:
    template <typename T>
    static std::string TextOf(const T& value)
    {
        return fmt::format("{}", value);
    }
    template <typename T>
    static std::string TextOf(const std::optional<T>& value)
    {
        return value ? TextOf(*value) : std::string();
    }
    static std::string TextOf(std::nullptr_t) { return {}; }
    static std::string TextOf(const char* value) { return value != nullptr ? std::string(value) : std::string(); }

    void WriteRecord(std::string_view category, std::string_view key, std::string_view value);
    static std::size_t IndexOf(StatName name);

    std::array<std::int64_t, static_cast<std::size_t>(StatName::COUNT)> m_stats{};
    std::optional<std::ofstream> m_writer;
};

} // namespace Corvane::Common
