#pragma once

#include <functional>
#include <string>

namespace host {

// Where the device layer's log lines go: standard error until the engine installs its own sink.
void SetDeviceLogSink(std::function<void(const std::string& line)> sink);

// One printf-style log line (no trailing line break needed).
void DeviceLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace host
