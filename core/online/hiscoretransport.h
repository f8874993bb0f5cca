#pragma once

#include "core/online/hiscoreprotocol.h"

namespace TS50 {

// The transport that sends high-score requests over the engine's HTTP client.
THiscoreTransport MakeHiscoreHttpTransport();

// Whether a request this transport started still runs. Main thread only. The walk waits for them between frames,
// so that a reply's wall time moves no frame.
bool HiscoreHttpRequestsRunning();

}  // namespace TS50
