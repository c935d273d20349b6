// The device-information record the host reports at start-up: settable, with plausible headless values.
#pragma once

#include <string>
#include <string_view>

namespace engine {

enum class DeviceType { Unknown, Handheld, Console, Desktop };
enum class BatteryStatus { Unknown, Charging, Discharging, NotCharging, Full };
enum class GraphicsDeviceType { Null, OpenGLES2, OpenGLES3, OpenGLCore, Vulkan, Metal, Direct3D11, Direct3D12 };
enum class OperatingSystemFamily { Other, MacOSX, Windows, Linux };
enum class NPOTSupport { None, Restricted, Full };

// Each enumeration's value written by its name ("Handheld", "OpenGLES3", ...).
std::string_view ToString(DeviceType value);
std::string_view ToString(BatteryStatus value);
std::string_view ToString(GraphicsDeviceType value);
std::string_view ToString(OperatingSystemFamily value);
std::string_view ToString(NPOTSupport value);

struct DeviceInfo {
    std::string engineVersion;
    std::string deviceModel;
    std::string deviceName;
    DeviceType deviceType = DeviceType::Desktop;
    BatteryStatus batteryStatus = BatteryStatus::Unknown;
    float batteryLevel = -1.0f; // 0..1, -1 when unknown
    std::string processorType;
    int processorCount = 0;
    int processorFrequency = 0; // MHz
    std::string graphicsDeviceName;
    GraphicsDeviceType graphicsDeviceType = GraphicsDeviceType::Null;
    std::string graphicsDeviceVendor;
    std::string graphicsDeviceVersion;
    int graphicsMemorySize = 0; // MB
    int graphicsShaderLevel = 0; // 45 for shader model 4.5
    std::string operatingSystem;
    int systemMemorySize = 0; // MB
    OperatingSystemFamily operatingSystemFamily = OperatingSystemFamily::Linux;
    bool usesReversedZBuffer = true;
    NPOTSupport npotSupport = NPOTSupport::Full;
    bool supportsInstancing = true;
    int maxTextureSize = 16384;
    bool supportsComputeShaders = true;

    // The record in force; starts as Headless().
    static DeviceInfo& Current();
    // What this machine can tell about itself (processor count, memory, kernel), the rest fixed.
    static DeviceInfo Headless();
};

} // namespace engine
