#pragma once

#include <cstdint>

#include "core/base/tstring.h"

// The machine id and the exit statistics: whether play statistics may be posted, and posting them at the end of
// a run. Main thread only; the posting operations block until their transfer has ended (within a time budget).
namespace TS50 {

// 16 letters 'A'..'Z' made from the first hardware address of the machine's network interfaces (sorted,
// loopback and all-zero ones left out); the same on every call. Without a readable address the letters come
// from a fresh random id instead, so they then change from run to run.
TString MakeComputerId();
// The 16-letter form of 8 bytes: two letters per byte, each pair made from that byte and the next one (the last
// byte pairs with the first).
TString EncodeIdLetters(const std::uint8_t bytes[8]);
// What the statistics send in place of a machine id: a salted one-way hash of it in the same 16-letter form, so
// the server never learns the id itself. Empty for an empty id.
TString MakePostedMachineId(const TString& computerId);

// "user:postsettings.xml" forbids posting: its root's first "disablepostmetrics" child has an "until" below 0
// (for ever) or above today's local date as yyyymmdd. A missing or damaged file forbids nothing.
bool IsMetricsPostDisabled();
// "postmetrics" is on and the post settings do not forbid posting. With refresh, fresh post settings are fetched
// first; they replace the stored file only when the server answered 2xx with a whole body that parses as XML.
bool IsMetricsPostAllowed(bool refresh);
// Posts the newest whole lines of the metrics file that fit in 65536 bytes, with the game's identity, to the
// statistics server and waits for the transfer. Once the server has taken them they are cut off the file; older
// lines stay for a later run. A newest line longer than the limit can never be sent and is dropped (logged). An
// absent or empty metrics file sends nothing.
void PostExitStats();

// The disk path of the metrics file the statistics handler writes; PostExitStats posts that file. Empty returns
// to "user:metrics.txt".
void SetPostedMetricsFile(const TString& diskPath);

}  // namespace TS50
