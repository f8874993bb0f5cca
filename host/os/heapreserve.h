#pragma once

#include <cstddef>
#include <cstdint>

namespace host {

// Fresh heap memory is faulted in a page at a time as it is first written, tens of microseconds a page under a
// hypervisor. A thread about to allocate a lot (a scene's device storage, the renderer's working memory for its
// first frames) can warm the heap where it has time to spare, waiting for a file, and give the pages back for those
// allocations: the reserve takes a block from the heap, writes one byte of each page a step at a time, and frees it
// warm. Where the heap had the pages in memory already the steps cost next to nothing, and once a whole block has
// been given back warm the reserve does nothing more until the heap has grown past where it then ended. One
// thread's: not thread-safe.
class HeapReserve {
public:
    // The end of the heap, from which the reserve tells whether it has grown.
    using HeapEnd = std::uintptr_t (*)();
    static constexpr std::size_t kStepBytes = std::size_t{16} << 10;

    explicit HeapReserve(std::size_t bytes, HeapEnd heapEnd = ProcessHeapEnd) : bytes_(bytes), heapEnd_(heapEnd) {}
    ~HeapReserve() { Release(); }
    HeapReserve(const HeapReserve&) = delete;
    HeapReserve& operator=(const HeapReserve&) = delete;

    // Warms the next step of the block, taken from the heap at the first step; true while some of it is left,
    // false when there is nothing to do.
    bool Step();
    // Gives the block back to the heap.
    void Release();

    // The program break: where the main heap ends.
    static std::uintptr_t ProcessHeapEnd();

private:
    std::size_t bytes_;
    HeapEnd heapEnd_;
    unsigned char* block_ = nullptr;
    std::size_t warmed_ = 0;
    bool releasedWarm_ = false;
    std::uintptr_t endWhenReleased_ = 0;
};

}  // namespace host
