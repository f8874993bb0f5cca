#include "host/os/heapreserve.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace host {

namespace {
// Pages are at least this large: writing a byte this far apart touches every page.
constexpr std::size_t kPageStride = 4096;
}  // namespace

std::uintptr_t HeapReserve::ProcessHeapEnd() { return reinterpret_cast<std::uintptr_t>(sbrk(0)); }

bool HeapReserve::Step() {
    if (!block_) {
        if (releasedWarm_ && heapEnd_() <= endWhenReleased_) return false;
        block_ = static_cast<unsigned char*>(std::malloc(bytes_));
        if (!block_) return false;
        warmed_ = 0;
    }
    const std::size_t end = std::min(bytes_, warmed_ + kStepBytes);
    for (std::size_t at = warmed_; at < end; at += kPageStride) static_cast<volatile unsigned char*>(block_)[at] = 0;
    warmed_ = end;
    return warmed_ < bytes_;
}

void HeapReserve::Release() {
    if (!block_) return;
    std::free(block_);
    block_ = nullptr;
    // A block given back before it was all warm is taken and warmed on from where it was next time.
    if (warmed_ < bytes_) return;
    releasedWarm_ = true;
    endWhenReleased_ = heapEnd_();
}

}  // namespace host
