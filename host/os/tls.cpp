/*
 * Hands out thread-local slots that are pthread keys themselves, so no table or lock stands
 * between a slot index and its value.
 */
#include "host/os/tls.h"

#include <pthread.h>

namespace host {

static_assert(sizeof(pthread_key_t) <= sizeof(TlsIndex), "pthread keys must fit a slot index");

TlsIndex TlsAlloc() {
    pthread_key_t key;
    // No destructor is registered, so a value still stored when its thread ends is not freed.
    if (pthread_key_create(&key, nullptr) != 0) return kTlsOutOfIndexes;
    return static_cast<TlsIndex>(key);
}

bool TlsFree(TlsIndex index) { return pthread_key_delete(static_cast<pthread_key_t>(index)) == 0; }

bool TlsSetValue(TlsIndex index, void* value) {
    return pthread_setspecific(static_cast<pthread_key_t>(index), value) == 0;
}

void* TlsGetValue(TlsIndex index) { return pthread_getspecific(static_cast<pthread_key_t>(index)); }

}  // namespace host
