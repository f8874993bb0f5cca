#include <cstdint>
#include <string>

#include "core/base/debuglog.h"
#include "core/file/cipher.h"
#include "core/online/hiscorefile.h"

// The high-score file reader on the fuzzer's bytes: as a whole file (first byte even), and as the plain text inside
// a file whose check value holds (first byte odd), so that the XML reader is reached past the check.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace TS50;
    static const bool logOff = (InitDebugLog(nullptr), true);
    (void)logOff;
    static TCipher cipher(TString("brassmoorKEY"));
    HiscoreStore store;
    if (size > 0 && (data[0] & 1)) {
        const TString text(reinterpret_cast<const char*>(data + 1), static_cast<std::int32_t>(size - 1));
        const std::string file = EncodeHiscoreText(text, cipher);
        DecodeHiscoreFile(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), cipher, store);
    } else {
        DecodeHiscoreFile(data, size, cipher, store);
    }
    // What was read must write out again.
    WriteHiscoreXml(store);
    return 0;
}
