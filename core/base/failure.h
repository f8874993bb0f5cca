#pragma once

namespace TS50 {

// The failure reporter: callers hand it a failure (with their source place, or just a text) and carry on.
// Reporting never throws, stops or returns a status; the text goes to the debug log.
class TFailure {
public:
    virtual ~TFailure() = default;
    // Logs "file(line): message".
    virtual void Report(const char* message, int line, const char* file);
    // Logs the message as it is.
    virtual void ReportMessage(const char* message);
};

// Logs the message (and writes it to standard error) and ends the program: for a program that runs without a part
// it cannot run without, such as the platform's implementation of a core interface.
[[noreturn]] void AbortMissingPart(const char* message);

// The engine's reporter; valid for the whole life of the process, from before the first static constructor.
extern TFailure* const gFailure;

}  // namespace TS50
