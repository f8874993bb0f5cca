/*
 * Hands failure texts to DebugOut and returns to the caller, except for AbortMissingPart, which
 * also writes to stderr and aborts; gFailure points at one default reporter in static storage.
 */
#include "core/base/failure.h"

#include <cstdio>
#include <cstdlib>

#include "core/base/debuglog.h"
#include "core/base/tstring.h"

namespace TS50 {

void TFailure::Report(const char* message, int line, const char* file) {
    DebugOut(TString::Format("%s(%d): %s", file, line, message));
}

// As an argument, not the format, the message keeps its percent signs.
void TFailure::ReportMessage(const char* message) { DebugOut(TString::Format("%s", message)); }

void AbortMissingPart(const char* message) {
    DebugOut(TString::Format("%s", message));
    std::fprintf(stderr, "%s\n", message);
    std::abort();
}

namespace {

// Constant-initialised and never destroyed, so reports from static constructors and destructors are safe.
union TDefaultFailure {
    constexpr TDefaultFailure() : failure() {}
    ~TDefaultFailure() {}
    TFailure failure;
};
TDefaultFailure gDefaultFailure;

}  // namespace

TFailure* const gFailure = &gDefaultFailure.failure;

}  // namespace TS50
