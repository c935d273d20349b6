// The counters, the stat log's writer and the text output of the counters.
#include "core/stat_service.h"

#include "core/errors.h"

#include "engine/application.h"
#include "engine/time.h"
#include "engine/tween_engine.h"

#include <filesystem>
#include <iterator>

namespace Corvane::Common {

// Looks up the same STAT id that ServiceType returns, so the two must change together.
StatService* StatService::Get() { return HostServiceManager::Get<StatService>(HostServiceManager::ServiceType::STAT); }

void StatService::Initialize()
{
    const std::filesystem::path path = std::filesystem::path(engine::Application::GetPersistentDataPath()) / "stat.log";
    // Truncation drops the records of an earlier run; binary mode keeps each "\n" a single byte on
    // every platform.
    std::ofstream writer(path, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!writer)
        throw InvalidOperationException(fmt::format("The stat log {0} cannot be opened for writing.", path.string()));
    // Moved in only once open, so a failed opening leaves m_writer as it was.
    m_writer = std::move(writer);
}

// Destroying the stream flushes and closes it; later records are dropped by WriteRecord, while the
// counters keep their values.
void StatService::Destroy() { m_writer.reset(); }

std::size_t StatService::IndexOf(StatName name)
{
    // Compared as a signed int, so negative values are caught too: 0 to 9 pass, COUNT (10) throws.
    const int index = static_cast<int>(name);
    if (index < 0 || index >= static_cast<int>(StatName::COUNT))
        throw IndexOutOfRangeException(fmt::format("Stat {0} is outside 0 to {1}.", index,
                                                   static_cast<int>(StatName::COUNT) - 1));
    return static_cast<std::size_t>(index);
}

void StatService::Increase(StatName name, std::int64_t value) { m_stats[IndexOf(name)] += value; }

void StatService::Set(StatName name, std::int64_t value) { m_stats[IndexOf(name)] = value; }

std::int64_t StatService::Value(StatName name) const { return m_stats[IndexOf(name)]; }

void StatService::WriteRecord(std::string_view category, std::string_view key, std::string_view value)
{
    if (!m_writer)
        return;
    *m_writer << fmt::format("{0}\t{1}\t{2}\t{3}\n", engine::Time::GetFrameCount(), category, key, value);
}

void StatService::Output(std::string& builder)
{
    engine::TweenEngine::ClearCachedTweens();
    // Must precede the loop, which would otherwise print the count stored earlier.
    Set(StatName::ACTIVE_TWEEN, engine::TweenEngine::TotalPlayingTweens());
    auto out = std::back_inserter(builder);
    // Labels and counters pair by index, so a new StatName needs its label at the same position.
    for (std::size_t i = 0; i < m_stats.size(); ++i)
        fmt::format_to(out, "{0} : {1}\n", STAT_DESCRIPTIONS[i], m_stats[i]);
}

} // namespace Corvane::Common
