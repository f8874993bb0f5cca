/*
 * Formats each line into a 1024-byte stack buffer, cutting it at 1023 characters, and passes it to
 * a replaceable sink, which must copy what it keeps.
 */
#include "host/os/log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace host {
namespace {

void StderrSink(const char* line) { std::fprintf(stderr, "%s\n", line); }

std::atomic<LogSink> gSink{&StderrSink};

}  // namespace

void SetLogSink(LogSink sink) { gSink.store(sink ? sink : &StderrSink); }

void Log(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    gSink.load()(line);
}

}  // namespace host
