#pragma once

#include <cstdint>
#include <memory>

#include "core/base/tstring.h"

namespace TS50 {

struct TSimpleHttpRequest;

// Request status, as GetStatus reports it.
constexpr int kHttpRunning = 0;
constexpr int kHttpDone = 1;          // a 2xx reply arrived whole
constexpr int kHttpFailed = 2;        // no request, no connection, an error reply (not 2xx), a broken transfer
constexpr int kHttpNoOutputFile = 3;  // the output file could not be opened: nothing was transferred
constexpr int kHttpTooLarge = 4;      // the reply passed the size limit and was cut off

// The engine's one HTTP client: a GET with a query or a form-encoded POST, run on a worker thread of its own,
// with the reply kept in memory or written to a file (through the engine's file layer).
//
// Use, on one thread (the main thread):
//     TSimpleHttp http;                        // the caller owns the object, and through it the request
//     http.Setup(url, isPost, outputFile);     // outputFile empty: keep the reply in memory
//     http.AddField("game", name);             // values are escaped; names go as given
//     http.Start(1);
//     ... poll GetStatus() (each frame, or sleeping between polls) until it is not kHttpRunning ...
//     if (http.GetStatus() == kHttpDone) text = http.GetResult();
// The reply stays readable until the next Setup, Start or the object's destruction, each of which abandons the
// request: its worker stops at once and frees what it holds. The worker shares the request record with the
// object (shared ownership), so abandoning never waits and never leaves the worker with freed memory.
// A reply whose HTTP status is not 2xx ends with kHttpFailed; GetHttpCode tells which it was.
class TSimpleHttp {
public:
    TSimpleHttp();
    virtual ~TSimpleHttp();
    TSimpleHttp(const TSimpleHttp&) = delete;
    TSimpleHttp& operator=(const TSimpleHttp&) = delete;

    // Starts afresh: abandons any earlier request, stores the address, the verb and the output file (a virtual
    // file name; empty keeps the reply in memory) and clears the fields.
    void Setup(const TString& url, bool isPost, const TString& outputFile);
    // Appends name=UrlEscape(value): to the form of a POST, to the query of a GET ("?" first, then "&").
    void AddField(const TString& name, const TString& value);
    void AddIntField(const TString& name, int value);
    // Starts the request on a new worker thread (abandoning an earlier one). Flags bit 0: keep the reply out of
    // any cache.
    void Start(int flags);

    // kHttpRunning while the worker runs; kHttpFailed when nothing was started.
    int GetStatus() const;
    // The reply (NUL-terminated) once the status is kHttpDone and the reply was kept in memory; else null.
    const char* GetResult() const;
    // Reply bytes so far (any thread may ask; it grows while the worker runs).
    std::uint64_t GetReceived() const;
    // The reply's HTTP status code once the status line has come; 0 before and without one.
    int GetHttpCode() const;

private:
    void Abandon();

    TString url;
    TString outputFile;
    TString form;
    bool firstField = true;
    bool isPost = false;
    std::shared_ptr<TSimpleHttpRequest> request;
};

// Form-value escaping: every byte outside the unreserved set (ASCII letters, digits, "-", ".", "_", "~")
// becomes "%" and two upper-case hexadecimal digits, so a value never ends a field or a line early.
TString UrlEscape(const TString& text);

// Limits every request started from then on is held to.
struct TSimpleHttpLimits {
    std::uint32_t connectTimeoutMs = 15000;
    std::uint32_t totalTimeoutMs = 60000;
    std::uint64_t maxReplyBytes = 16u << 20;  // in memory or in the output file
    TString trustedCertificates;              // a PEM file of the only trusted certificates; empty: the system's
};
void SetSimpleHttpLimits(const TSimpleHttpLimits& limits);
TSimpleHttpLimits GetSimpleHttpLimits();

// Abandons every request still running and waits up to budgetMs for their workers to end. True when all have
// ended; workers still busy after the budget are left to end by themselves (they own all they touch).
bool ShutdownSimpleHttp(std::uint32_t budgetMs);

}  // namespace TS50
