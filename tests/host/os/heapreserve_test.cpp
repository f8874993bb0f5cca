#include "host/os/heapreserve.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

std::uintptr_t gHeapEnd = 0;
std::uintptr_t FakeHeapEnd() { return gHeapEnd; }

// The block is warmed a step at a time to its end; given back warm, the reserve rests until the heap has grown
// past where it ended then, while a block given back before it was warm is taken up again at the next step.
TEST(HeapReserve, WarmsInStepsAndRestsUntilTheHeapGrows) {
    constexpr int kSteps = 4;
    gHeapEnd = 0x100000;
    host::HeapReserve reserve(kSteps * host::HeapReserve::kStepBytes, FakeHeapEnd);
    int steps = 1;
    while (reserve.Step()) ++steps;
    EXPECT_EQ(steps, kSteps);
    EXPECT_FALSE(reserve.Step()) << "warm: nothing is left to do";
    reserve.Release();
    EXPECT_FALSE(reserve.Step()) << "the heap has not grown since the warm block went back";
    gHeapEnd -= 0x1000;
    EXPECT_FALSE(reserve.Step()) << "nor when it shrank";

    gHeapEnd += 0x2000;
    EXPECT_TRUE(reserve.Step()) << "the heap grew: a new block";
    reserve.Release();
    EXPECT_TRUE(reserve.Step()) << "given back after one step of four, it is taken up again";
    reserve.Release();
}

}  // namespace
