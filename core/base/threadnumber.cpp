#include "core/base/threadnumber.h"

#include <atomic>

#include "host/os/tls.h"

namespace TS50 {

TVtTLS::TVtTLS() : mIndex(nullptr) {
    host::TlsIndex index = host::TlsAlloc();
    if (index != host::kTlsOutOfIndexes) mIndex = new std::uint32_t(index);
}

TVtTLS::~TVtTLS() {
    if (mIndex) {
        host::TlsFree(*mIndex);
        delete mIndex;
    }
}

void TVtTLS::Set(std::intptr_t value) {
    if (mIndex) host::TlsSetValue(*mIndex, reinterpret_cast<void*>(value));
}

std::intptr_t TVtTLS::Get() const { return mIndex ? reinterpret_cast<std::intptr_t>(host::TlsGetValue(*mIndex)) : 0; }

namespace {

std::atomic<std::int32_t> gNextThreadNumber{0};

// The slot stores number + 1, so that "never assigned" (null) differs from number 0.
void StoreNumber(std::int32_t number) { GetThreadNumberSlot().Set(static_cast<std::intptr_t>(number) + 1); }

}  // namespace

TVtTLS& GetThreadNumberSlot() {
    static TVtTLS slot;
    return slot;
}

// A thread keeps the number it holds: the main thread's 0 must survive every start-up step that asks for one.
void AssignThreadNumber() {
    if (GetThreadNumberSlot().Get() == 0) StoreNumber(gNextThreadNumber.fetch_add(1));
}

std::int32_t GetThreadNumber() {
    std::intptr_t stored = GetThreadNumberSlot().Get();
    if (stored == 0) {
        AssignThreadNumber();
        stored = GetThreadNumberSlot().Get();
        if (stored == 0) return 0;  // no slot: every thread reads 0
    }
    return static_cast<std::int32_t>(stored - 1);
}

}  // namespace TS50
