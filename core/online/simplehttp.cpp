/*
 * Runs HTTP requests on worker threads, one thread per request, while the owner polls for the
 * outcome. Start fills a record shared by owner and worker, so either side may drop its reference
 * first. On the worker the transport feeds the reply to a sink, which stores it in memory or in
 * the output file, and the outcome is turned into a final status that is published last. The owner
 * may read the reply only after seeing that status. A process-wide list holds the threads, which
 * are joined when a later request starts or at shutdown.
 */
#include "core/online/simplehttp.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/base/debuglog.h"
#include "core/file/file.h"
#include "core/online/httptransport.h"

namespace TS50 {

// The record the owner and the worker share. The worker alone writes the reply, the file and the code; status
// is written last (release), so whoever reads a final status (acquire) may read the reply.
struct TSimpleHttpRequest {
    // Start fills this and the next three fields before the thread exists; creating the thread
    // makes them visible to the worker without a lock.
    THttpExchange exchange;
    std::string outputFile;
    std::uint64_t maxReplyBytes = 0;
    std::unique_ptr<THttpTransport> transport;

    // Set by the owner or by the shutdown and never cleared; the transport holds a reference to it
    // during the transfer.
    std::atomic<bool> abandoned{false};
    std::atomic<int> status{kHttpRunning};
    std::atomic<std::uint64_t> received{0};
    std::atomic<int> httpCode{0};
    // The single starting NUL gives Write a valid place to insert before, even for the first
    // bytes.
    std::vector<char> reply{0};  // always NUL-terminated
};

namespace {

THttpTransportFactory gTransportFactory = nullptr;

// The limits contain a string, so they are copied in and out whole under this lock.
std::mutex gLimitsLock;
TSimpleHttpLimits& Limits() {
    static TSimpleHttpLimits limits;
    return limits;
}

// Every worker started and not yet joined. Never destroyed: a worker that outlives the shutdown budget may
// still report its end here while the process exits.
struct TWorkers {
    std::mutex lock;
    std::condition_variable ended;
    struct TWorker {
        std::thread thread;
        std::shared_ptr<TSimpleHttpRequest> request;
        bool finished = false;
    };
    std::list<TWorker> running;

    // Joins the workers that have ended. Caller holds lock.
    void ReapFinished() {
        for (auto it = running.begin(); it != running.end();) {
            if (it->finished) {
                // Joining under the lock cannot deadlock: finished is set with the lock held, so
                // whoever sees it knows the worker has already let the lock go.
                it->thread.join();
                it = running.erase(it);
            } else {
                ++it;
            }
        }
    }
};

TWorkers& Workers() {
    static auto* workers = new TWorkers();
    return *workers;
}

// Receives the reply for one request on its worker: into memory or into the output file, within the size limit.
class TRequestSink final : public THttpReplySink {
public:
    explicit TRequestSink(TSimpleHttpRequest& request) : mRequest(request) {}
    ~TRequestSink() override { FileClose(mFile); }

    // The file is opened only when a reply begins, so a request that never gets one leaves an
    // existing file untouched.
    bool Begin(int httpCode) override {
        mRequest.httpCode.store(httpCode, std::memory_order_relaxed);
        if (mRequest.outputFile.empty()) return true;
        mFile = FileOpen(mRequest.outputFile.c_str(), kFileWrite);
        if (!mFile) mFileFailed = true;
        return mFile != nullptr;
    }

    bool Write(const char* bytes, std::size_t count) override {
        const std::uint64_t received = mRequest.received.load(std::memory_order_relaxed);
        // Subtracting from the limit avoids the overflow that received + count could have. With a
        // limit of 100 and 90 bytes received, 10 more fit and 11 are refused whole.
        if (count > mRequest.maxReplyBytes - std::min(received, mRequest.maxReplyBytes)) {
            mTooLarge = true;
            return false;
        }
        if (mFile) {
            if (FileWrite(mFile, bytes, static_cast<std::uint32_t>(count)) != count) {
                mWriteFailed = true;
                return false;
            }
        } else {
            std::vector<char>& reply = mRequest.reply;
            reply.insert(reply.end() - 1, bytes, bytes + count);
        }
        mRequest.received.store(received + count, std::memory_order_relaxed);
        return true;
    }

    void CloseFile() {
        FileClose(mFile);
        // Cleared so that the destructor does not close the same handle again.
        mFile = nullptr;
    }

    // Begin and Write can only answer false; these flags keep the reason for FinalStatus.
    bool mFileFailed = false;
    bool mWriteFailed = false;
    bool mTooLarge = false;

private:
    TSimpleHttpRequest& mRequest;
    TFile* mFile = nullptr;
};

// The sink's own failures are judged before the transfer's outcome and the HTTP code. A 404 whose
// body passes the limit therefore ends as kHttpTooLarge, not as kHttpFailed.
int FinalStatus(const TSimpleHttpRequest& request, THttpOutcome outcome, const TRequestSink& sink) {
    const int code = request.httpCode.load(std::memory_order_relaxed);
    // An abandoned request gets its status like the others but logs nothing here, since its owner
    // has stopped waiting.
    const bool quiet = request.abandoned.load(std::memory_order_acquire);
    if (sink.mFileFailed) {
        if (!quiet) DebugOut(TString::Format("HTTP reply file %s could not be opened.", request.outputFile.c_str()));
        return kHttpNoOutputFile;
    }
    if (sink.mTooLarge) {
        if (!quiet)
            DebugOut(TString::Format("HTTP reply from %s passed the limit of %llu bytes and was cut off.",
                                     EscapeForLog(request.exchange.url.c_str(), request.exchange.url.size()),
                                     static_cast<unsigned long long>(request.maxReplyBytes)));
        return kHttpTooLarge;
    }
    if (outcome != THttpOutcome::kComplete || sink.mWriteFailed) return kHttpFailed;
    // Code 0, which stands when no reply began, fails this test as well.
    if (code < 200 || code > 299) {
        if (!quiet)
            DebugOut(TString::Format("HTTP status %d from %s: the reply is not used.", code,
                                     EscapeForLog(request.exchange.url.c_str(), request.exchange.url.size())));
        return kHttpFailed;
    }
    return kHttpDone;
}

void RunRequest(TSimpleHttpRequest& request) {
    if (!request.transport) {
        DebugOut("HTTP request not sent: no transport is installed.");
        request.status.store(kHttpFailed, std::memory_order_release);
        return;
    }
    TRequestSink sink(request);
    const THttpOutcome outcome = request.transport->Perform(request.exchange, sink, request.abandoned);
    // Closed before the status is published, so an owner who sees kHttpDone no longer shares the
    // file with the worker.
    sink.CloseFile();
    // Dropped here so that the transport is torn down on the worker, not on whichever thread
    // releases the record last.
    request.transport.reset();
    request.status.store(FinalStatus(request, outcome, sink), std::memory_order_release);
}

// The by-value pointer keeps the record alive after the owner has abandoned it. The status is
// final before the list entry is marked, so an owner can see kHttpDone while the worker is still
// listed.
void WorkerMain(std::shared_ptr<TSimpleHttpRequest> request) {
    RunRequest(*request);
    TWorkers& workers = Workers();
    std::lock_guard<std::mutex> lock(workers.lock);
    // Start holds the lock until the entry is in the list, so even a very quick worker finds
    // itself here. After a shutdown that gave up waiting, no entry matches.
    for (TWorkers::TWorker& worker : workers.running) {
        if (worker.request == request) worker.finished = true;
    }
    workers.ended.notify_all();
}

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

}  // namespace

void SetHttpTransportFactory(THttpTransportFactory factory) { gTransportFactory = factory; }

std::unique_ptr<THttpTransport> NewHttpTransport() { return gTransportFactory ? gTransportFactory() : nullptr; }

TString UrlEscape(const TString& text) {
    static const char kHex[] = "0123456789ABCDEF";
    const char* bytes = text.CStr();
    const std::int32_t length = text.ByteLength();
    std::string escaped;
    // The worst case: three characters for each byte.
    escaped.reserve(static_cast<std::size_t>(length) * 3);
    for (std::int32_t i = 0; i < length; ++i) {
        // Unsigned, so that bytes from 0x80 up give table indexes 8 to 15 rather than negative
        // ones. 0xE9 becomes "%E9".
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (IsUnreserved(c)) {
            escaped.push_back(static_cast<char>(c));
        } else {
            escaped.push_back('%');
            escaped.push_back(kHex[c >> 4]);
            escaped.push_back(kHex[c & 15]);
        }
    }
    return TString(escaped.data(), static_cast<std::int32_t>(escaped.size()));
}

void SetSimpleHttpLimits(const TSimpleHttpLimits& limits) {
    std::lock_guard<std::mutex> lock(gLimitsLock);
    Limits() = limits;
}

TSimpleHttpLimits GetSimpleHttpLimits() {
    std::lock_guard<std::mutex> lock(gLimitsLock);
    return Limits();
}

bool ShutdownSimpleHttp(std::uint32_t budgetMs) {
    TWorkers& workers = Workers();
    std::unique_lock<std::mutex> lock(workers.lock);
    for (TWorkers::TWorker& worker : workers.running) worker.request->abandoned.store(true, std::memory_order_release);
    // The wait releases the lock, which the workers need to mark themselves finished. With no
    // workers the condition holds at once.
    const bool allEnded = workers.ended.wait_for(lock, std::chrono::milliseconds(budgetMs), [&] {
        return std::all_of(workers.running.begin(), workers.running.end(),
                           [](const TWorkers::TWorker& worker) { return worker.finished; });
    });
    workers.ReapFinished();
    if (!allEnded) {
        DebugOut(TString::Format("HTTP: %d request(s) still running after %u ms; left to end by themselves.",
                                 static_cast<int>(workers.running.size()), budgetMs));
        // Destroying a std::thread that is neither joined nor detached ends the program, so the
        // detach has to come before the clear.
        for (TWorkers::TWorker& worker : workers.running) worker.thread.detach();
        workers.running.clear();
    }
    return allEnded;
}

TSimpleHttp::TSimpleHttp() = default;

TSimpleHttp::~TSimpleHttp() { Abandon(); }

void TSimpleHttp::Abandon() {
    if (request) request->abandoned.store(true, std::memory_order_release);
    request.reset();
}

void TSimpleHttp::Setup(const TString& url, bool isPost, const TString& outputFile) {
    Abandon();
    // For a GET, AddField grows this address, so a request with other fields needs a new Setup.
    this->url = url;
    this->isPost = isPost;
    this->outputFile = outputFile;
    form = TString();
    firstField = true;
}

// The fields q = "a b" and n = 5 give "?q=a%20b&n=5" on a GET's address and "q=a%20b&n=5" in a
// POST's form. The address given to Setup is expected to have no query yet.
void TSimpleHttp::AddField(const TString& name, const TString& value) {
    const TString field = name + "=" + UrlEscape(value);
    if (isPost) {
        if (!firstField) form += "&";
        form += field;
    } else {
        url += firstField ? "?" : "&";
        url += field;
    }
    firstField = false;
}

void TSimpleHttp::AddIntField(const TString& name, int value) { AddField(name, TString::Format("%d", value)); }

void TSimpleHttp::Start(int flags) {
    Abandon();
    const TSimpleHttpLimits limits = GetSimpleHttpLimits();
    auto started = std::make_shared<TSimpleHttpRequest>();
    started->exchange.url = url.CStr();
    started->exchange.isPost = isPost;
    if (isPost) started->exchange.body.assign(form.CStr(), static_cast<std::size_t>(form.ByteLength()));
    started->exchange.flags = flags;
    started->exchange.connectTimeoutMs = limits.connectTimeoutMs;
    started->exchange.totalTimeoutMs = limits.totalTimeoutMs;
    started->exchange.trustedCertificates = limits.trustedCertificates.CStr();
    started->outputFile = outputFile.CStr();
    started->maxReplyBytes = limits.maxReplyBytes;
    // Made on the calling thread; a null transport is reported by the worker as kHttpFailed.
    started->transport = NewHttpTransport();

    TWorkers& workers = Workers();
    std::lock_guard<std::mutex> lock(workers.lock);
    // Joining the ended workers at each start keeps the list from growing over a long run.
    workers.ReapFinished();
    workers.running.push_back({std::thread(WorkerMain, started), started, false});
    request = std::move(started);
}

int TSimpleHttp::GetStatus() const { return request ? request->status.load(std::memory_order_acquire) : kHttpFailed; }

const char* TSimpleHttp::GetResult() const {
    // The acquire load makes the worker's plain writes to the reply visible. A reply sent to a
    // file left the vector without content, hence null.
    if (!request || request->status.load(std::memory_order_acquire) != kHttpDone || !request->outputFile.empty())
        return nullptr;
    return request->reply.data();
}

std::uint64_t TSimpleHttp::GetReceived() const {
    return request ? request->received.load(std::memory_order_relaxed) : 0;
}

int TSimpleHttp::GetHttpCode() const { return request ? request->httpCode.load(std::memory_order_relaxed) : 0; }

}  // namespace TS50
