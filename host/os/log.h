#pragma once

namespace host {

// The host layer's diagnostic lines. They go to stderr until the engine installs its own sink (its debug log).
using LogSink = void (*)(const char* line);

void SetLogSink(LogSink sink);
// printf-style; the line needs no trailing line feed.
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace host
