#include "core/model/p3dfile.h"
#include "fuzz/containerwalk.h"

// A ".p3d" model file of the fuzzer's bytes loaded and used. Seeds: fuzz_seeds.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return TS50::FuzzContainer<TS50::TP3dFile>("models/fuzz.p3d", data, size);
}
