#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

namespace host {

// An allocator whose blocks come zeroed from calloc and whose elements are left as allocated when made without a
// value. A large block then is fresh pages the system has zeroed already, so a frame-sized buffer costs no pass
// writing every byte before its real contents are written.
template <class T>
struct ZeroedAllocator {
    using value_type = T;

    ZeroedAllocator() = default;
    template <class U>
    ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        void* block = std::calloc(count, sizeof(T));
        if (!block) throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, std::size_t) noexcept { std::free(block); }

    template <class U>
    void construct(U* at) noexcept {
        ::new (static_cast<void*>(at)) U;
    }
    template <class U, class... Args>
    void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }

    template <class U>
    bool operator==(const ZeroedAllocator<U>&) const noexcept {
        return true;
    }
    template <class U>
    bool operator!=(const ZeroedAllocator<U>&) const noexcept {
        return false;
    }
};

// Bytes that start as zeros. Only a freshly made buffer is sure to be zero: growing one with resize after it shrank
// leaves the old bytes, so a buffer is zeroed by making a new one ("bytes = ZeroedBytes(size)").
using ZeroedBytes = std::vector<unsigned char, ZeroedAllocator<unsigned char>>;

}  // namespace host
