// The device report that start-up logs: engine, application, device, battery, processor, graphics and OS lines.
#include "core/start_up/device_report.h"

#include "engine/application.h"

#include <fmt/format.h>

#include <iterator>

namespace Game {

namespace {

// Formats a fixed sequence of labelled lines about the engine, application and hardware into one
// string. The longer BuildDeviceReport takes all its data as arguments, so its text depends on
// nothing else; the one without arguments feeds it the current device and application.
std::string_view Flag(bool value)
{
    // Spelled out because fmt would print a bool in lower case.
    return value ? "True" : "False";
}

} // namespace

std::string BuildDeviceReport(const engine::DeviceInfo& device, std::string_view identifier, std::string_view version,
                              std::string_view platformName)
{
    using engine::ToString;
    std::string report;
    // Each call below appends to the same string through this iterator, so the order of the calls
    // is the order of the lines.
    auto out = std::back_inserter(report);
    fmt::format_to(out, "Engine: {0}\n", device.engineVersion);
    fmt::format_to(out, "App : {0}:{1} {2}\n", identifier, version, platformName);
    fmt::format_to(out, "Device : {0}, {1}, {2}\n", device.deviceModel, device.deviceName, ToString(device.deviceType));
    // Two decimals are kept: a level of 0.756 prints as 0.76.
    fmt::format_to(out, "Battery : {0}, {1:.2f}\n", ToString(device.batteryStatus), device.batteryLevel);
    fmt::format_to(out, "Processor : {0}, {1}, {2}\n", device.processorType, device.processorCount,
                   device.processorFrequency);
    // The shader level follows "SM" directly, so 45 reads "SM45".
    fmt::format_to(out, "Graphics : {0}, {1}, {2}, {3}, GMEM : {4}, SM{5}\n", device.graphicsDeviceName,
                   ToString(device.graphicsDeviceType), device.graphicsDeviceVendor, device.graphicsDeviceVersion,
                   device.graphicsMemorySize, device.graphicsShaderLevel);
    fmt::format_to(out, "OS : {0}, MEM : {1}, {2}\n", device.operatingSystem, device.systemMemorySize,
                   ToString(device.operatingSystemFamily));
    fmt::format_to(out, "UsesReversedZBuffer : {0}\n", Flag(device.usesReversedZBuffer));
    // The last line has no line break, so the report ends without an empty line.
    fmt::format_to(out, "NPOT support : {0}, Instancing support : {1}, Texture Size : {2}, Compute : {3}",
                   ToString(device.npotSupport), Flag(device.supportsInstancing), device.maxTextureSize,
                   Flag(device.supportsComputeShaders));
    return report;
}

std::string BuildDeviceReport()
{
    using engine::Application;
    return BuildDeviceReport(engine::DeviceInfo::Current(), Application::GetIdentifier(), Application::GetVersion(),
                             engine::PlatformName(Application::GetPlatform()));
}

} // namespace Game
