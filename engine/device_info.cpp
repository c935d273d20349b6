// The device record: enumeration names and the headless defaults read from this machine.
#include "engine/device_info.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <thread>

#include <sys/utsname.h>
#include <unistd.h>

namespace engine {

namespace {

// The value of the first "key : value" line of /proc/cpuinfo whose key is `key`.
std::string CpuInfoValue(std::string_view key)
{
    // Lines without a colon are skipped, and the first matching key ends the search, so on a
    // machine with several processors the first one listed gives the value. A file that cannot be
    // opened or a missing key yields an empty string.
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string_view name(line.data(), colon);
        // Keys are padded before the colon: "cpu MHz\t\t: 2400.000" must be cut back to "cpu MHz"
        // before it can equal the key.
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
            name.remove_suffix(1);
        if (name != key)
            continue;
        std::string_view value(line);
        // Skips the colon and the space after it. The minimum covers a line that ends at its
        // colon: with "flags:" the colon is at 5 and the size is 6, so 6 characters go instead of
        // 7 and the value is empty.
        value.remove_prefix(std::min(colon + 2, line.size()));
        return std::string(value);
    }
    return {};
}

int ProcessorMegahertz()
{
    // Text that is empty or does not start with a number leaves megahertz at 0.0, so the result is
    // 0; "2399.998" rounds to 2400.
    const std::string text = CpuInfoValue("cpu MHz");
    double megahertz = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), megahertz);
    return static_cast<int>(std::lround(megahertz));
}

int SystemMegabytes()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    // sysconf returns -1 for a value it cannot tell, which is reported here as 0 MB.
    if (pages <= 0 || pageSize <= 0)
        return 0;
    // Widened before multiplying, so the byte count does not overflow where long has 32 bits. For
    // example, 4194304 pages of 4096 bytes make 16384 MB.
    return static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
}

} // namespace

std::string_view ToString(DeviceType value)
{
    switch (value) {
    case DeviceType::Unknown: return "Unknown";
    case DeviceType::Handheld: return "Handheld";
    case DeviceType::Console: return "Console";
    case DeviceType::Desktop: return "Desktop";
    }
    // Reached only by a value outside the enumeration, such as one cast from an integer. The views
    // returned here point to string literals, so they stay valid for the whole run.
    return "Unknown";
}

std::string_view ToString(BatteryStatus value)
{
    switch (value) {
    case BatteryStatus::Unknown: return "Unknown";
    case BatteryStatus::Charging: return "Charging";
    case BatteryStatus::Discharging: return "Discharging";
    case BatteryStatus::NotCharging: return "NotCharging";
    case BatteryStatus::Full: return "Full";
    }
    return "Unknown";
}

std::string_view ToString(GraphicsDeviceType value)
{
    switch (value) {
    case GraphicsDeviceType::Null: return "Null";
    case GraphicsDeviceType::OpenGLES2: return "OpenGLES2";
    case GraphicsDeviceType::OpenGLES3: return "OpenGLES3";
    case GraphicsDeviceType::OpenGLCore: return "OpenGLCore";
    case GraphicsDeviceType::Vulkan: return "Vulkan";
    case GraphicsDeviceType::Metal: return "Metal";
    case GraphicsDeviceType::Direct3D11: return "Direct3D11";
    case GraphicsDeviceType::Direct3D12: return "Direct3D12";
    }
    return "Unknown";
}

std::string_view ToString(OperatingSystemFamily value)
{
    switch (value) {
    case OperatingSystemFamily::Other: return "Other";
    case OperatingSystemFamily::MacOSX: return "MacOSX";
    case OperatingSystemFamily::Windows: return "Windows";
    case OperatingSystemFamily::Linux: return "Linux";
    }
    return "Unknown";
}

std::string_view ToString(NPOTSupport value)
{
    switch (value) {
    case NPOTSupport::None: return "None";
    case NPOTSupport::Restricted: return "Restricted";
    case NPOTSupport::Full: return "Full";
    }
    return "Unknown";
}

DeviceInfo& DeviceInfo::Current()
{
    // Built on the first call and shared from then on: callers get a reference to the one record,
    // so what one of them changes is what later callers read.
    static DeviceInfo current = Headless();
    return current;
}

DeviceInfo DeviceInfo::Headless()
{
    // Members not assigned below, such as deviceType and maxTextureSize, keep the initialisers of
    // the struct.
    DeviceInfo info;
    info.engineVersion = "1.0.0-headless";
    info.deviceModel = "Headless PC";
    char host[256] = {};
    // The buffer is zeroed and its last byte is withheld from gethostname, so even a cut-off name
    // ends in a null. A failed call or an empty name gives "localhost".
    info.deviceName = ::gethostname(host, sizeof host - 1) == 0 && host[0] ? host : "localhost";
    info.processorType = CpuInfoValue("model name");
    if (info.processorType.empty())
        info.processorType = "Unknown processor";
    // hardware_concurrency may return 0 when the count is unknown; the record then says 1.
    info.processorCount = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    info.processorFrequency = ProcessorMegahertz();
    info.graphicsDeviceName = "Null Device";
    info.graphicsDeviceVendor = "None";
    info.graphicsDeviceVersion = "Null 1.0";
    info.graphicsMemorySize = 0;
    info.graphicsShaderLevel = 50;
    struct utsname system {};
    info.operatingSystem = ::uname(&system) == 0 ? fmt::format("{0} {1}", system.sysname, system.release) : "Linux";
    info.systemMemorySize = SystemMegabytes();
    return info;
}

} // namespace engine
