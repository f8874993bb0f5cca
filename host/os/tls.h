#pragma once

#include <cstdint>

namespace host {

// A thread-local slot: one pointer-sized value per thread, null until the thread stores one.
using TlsIndex = std::uint32_t;
constexpr TlsIndex kTlsOutOfIndexes = 0xFFFFFFFFu;

TlsIndex TlsAlloc();
bool TlsFree(TlsIndex index);
bool TlsSetValue(TlsIndex index, void* value);
void* TlsGetValue(TlsIndex index);

}  // namespace host
