// The device report that start-up logs: engine, application, device, battery, processor, graphics and OS lines.
#pragma once

#include "engine/device_info.h"

#include <string>
#include <string_view>

namespace Game {

// Nine lines, each ended by a line feed except the last; enumerations by name, flags as "True"/"False".
std::string BuildDeviceReport(const engine::DeviceInfo& device, std::string_view identifier, std::string_view version,
                              std::string_view platformName);

// The report of the device record and the application identity in force.
std::string BuildDeviceReport();

} // namespace Game
