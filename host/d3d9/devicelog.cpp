/*
 * Formats one printf-style message into a stack buffer and hands it to the installed sink, or to
 * standard error when there is none.
 */
#include "host/d3d9/devicelog.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace host {
namespace {

std::mutex& SinkMutex() {
    static std::mutex mutex;
    return mutex;
}

std::function<void(const std::string&)>& Sink() {
    static std::function<void(const std::string&)> sink;
    return sink;
}

}  // namespace

void SetDeviceLogSink(std::function<void(const std::string& line)> sink) {
    std::lock_guard<std::mutex> lock(SinkMutex());
    Sink() = std::move(sink);
}

void DeviceLog(const char* format, ...) {
    // Longer messages are cut to 1023 characters, as vsnprintf keeps room for the terminator.
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    std::lock_guard<std::mutex> lock(SinkMutex());
    if (Sink()) {
        Sink()(buffer);
    } else {
        std::fprintf(stderr, "%s\n", buffer);
    }
}

}  // namespace host
