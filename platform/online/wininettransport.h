#pragma once

#include "core/online/httptransport.h"
#include "host/net/wininet.h"

namespace TS50 {

// The HTTP exchange over the internet layer: https (GET or POST) and plain POSTs through a connection and a
// request, plain GETs opened straight from their address. All requests share one internet session (agent
// "vtlib", the system's proxy configuration), opened on first use and reopened by a worker that finds it
// invalid. Runs on the request's worker thread; the shared session is guarded by its own lock.
class TWinInetHttpTransport final : public THttpTransport {
public:
    THttpOutcome Perform(const THttpExchange& exchange, THttpReplySink& sink,
                         const std::atomic<bool>& cancelled) override;
};

// Makes TSimpleHttp run its requests through TWinInetHttpTransport (the platform's start-up).
void InstallWinInetHttpTransport();

// The shared session as it stands (null before the first request), for tests that spoil it.
host::HINTERNET GetSharedInternetSession();

}  // namespace TS50
