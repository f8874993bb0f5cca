#pragma once

#include "core/online/hiscoreprotocol.h"

namespace TS50 {

// The transport that sends high-score requests over the engine's HTTP client.
THiscoreTransport MakeHiscoreHttpTransport();

}  // namespace TS50
