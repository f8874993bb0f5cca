#pragma once

#include <cstdint>

namespace TS50 {

// One thread-local slot of pointer-sized values. Not copyable.
class TVtTLS {
public:
    TVtTLS();
    virtual ~TVtTLS();
    TVtTLS(const TVtTLS&) = delete;
    TVtTLS& operator=(const TVtTLS&) = delete;

    void Set(std::intptr_t value);
    // The calling thread's value; 0 when it never stored one or the slot could not be made.
    std::intptr_t Get() const;

private:
    std::uint32_t* mIndex;  // null when the system had no slot left
};

// Engine thread numbers: small numbers that tell threads apart (locks, string index caches, the loader).
// The main thread takes 0 at start-up and every engine thread the next one. A thread that never took a
// number gets its own on first use, so no two live threads share one.
// Gives the calling thread the next number; a thread that already holds one keeps it.
void AssignThreadNumber();
std::int32_t GetThreadNumber();
TVtTLS& GetThreadNumberSlot();

}  // namespace TS50
