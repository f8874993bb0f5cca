#pragma once

#include <cstddef>
#include <cstdint>

#include "core/base/tstring.h"

namespace TS50 {

// The engine's one diagnostic sink: "logfile.txt" in the log folder, one time-stamped entry per DebugOut.
// The file is deleted when the log is set up and kept near 100 KB: once the write offset has passed 102400
// bytes, writing jumps back to byte 51200 behind a wrap banner. Entries from several threads never interleave.

// Entries written before the first InitDebugLog (the settings are read before the log folder is known) are kept
// in memory, up to 64 KB: the first log folder gets them at its start; switching logging off first, or ending
// the process without ever setting a log up, writes them to stderr.

// Null switches logging off. "__MEMORYMAX__=<n>" records the memory ceiling and leaves the log alone. Anything
// else names the log folder (created when missing; empty means the current folder): the log restarts there.
void InitDebugLog(const char* folderOrOption);

// A log file that cannot be opened or written (at set-up or later) is not left silent: one line on stderr names it
// and says why, and the entries go to stderr from then on, until the log is set up again.

// Appends "<Www Mmm dd hh:mm:ss yyyy>: <message>\n". Never fails towards the caller; with logging off the entry is
// lost.
void DebugOut(const TString& message);

// Hears every message given to DebugOut (without its time stamp), on the thread that gave it, whether or not it
// reaches a file; it must not call DebugOut itself. Null: none. Answers the previous listener.
using TDebugOutListener = void (*)(const TString& message);
TDebugOutListener SetDebugOutListener(TDebugOutListener listener);

// Bytes from outside (file names inside archives, server text) made safe for one log line: printable ASCII and
// well-formed UTF-8 stay, a backslash and a double quote get a backslash, anything else becomes \xHH.
TString EscapeForLog(const char* bytes, std::size_t size);
TString EscapeForLog(const TString& text);

// Full name of the log file; empty while logging is off or goes to stderr.
TString GetLogFileName();

// The memory counters shown by the statistics overlay, in bytes. Nothing in this system counts memory: both
// stay 0.
int GetLogStatA();
int GetLogStatB();
// The ceiling last given with "__MEMORYMAX__=<n>" (0 before).
int GetLogMemoryMax();

// Sends the host layer's diagnostic lines (host/os/log.h) into this log.
void RouteHostLogToDebugOut();

}  // namespace TS50
