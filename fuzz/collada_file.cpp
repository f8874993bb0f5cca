#include <memory>

#include "core/model/daefile.h"
#include "core/model/daereader.h"
#include "fuzz/containerwalk.h"
#include "tests/support/stubtexture.h"

// A Collada document of the fuzzer's bytes loaded and used. Pictures the materials name become stand-in textures,
// as no device is there to load them. Seeds: fuzz_seeds; dictionary: collada_file.dict.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace TS50;
    static const bool ready = [] {
        SetColladaImageLoader([](const TString& path) -> std::shared_ptr<TTexture> {
            return std::make_shared<testing::StubTexture>(4, 4, path.CStr());
        });
        return true;
    }();
    (void)ready;
    return FuzzContainer<TDaeFile>("models/fuzz.dae", data, size);
}
