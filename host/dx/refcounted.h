#pragma once

#include <atomic>
#include <cstdint>

namespace host {

// The reference count of the device and sound stand-ins' objects: a new object carries one reference, and the
// last Release deletes it.
template <class Interface>
class RefCounted : public Interface {
public:
    std::uint32_t AddRef() override { return ++refs_; }
    std::uint32_t Release() override {
        std::uint32_t left = --refs_;
        if (left == 0) delete this;
        return left;
    }

protected:
    std::atomic<std::uint32_t> refs_{1};
};

}  // namespace host
