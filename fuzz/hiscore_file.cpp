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
        const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
        const std::int32_t length = static_cast<std::int32_t>(text.size() + 1);
        std::string body(static_cast<std::size_t>(cipher.Encrypt(text.c_str(), length, nullptr, 0, false)), '\0');
        cipher.Encrypt(text.c_str(), length, body.data(), static_cast<std::int32_t>(body.size()), false);
        const std::uint32_t check = HiscoreChecksum(reinterpret_cast<const std::uint8_t*>(body.data()), body.size());
        const std::uint8_t value[4] = {static_cast<std::uint8_t>(check), static_cast<std::uint8_t>(check >> 8),
                                       static_cast<std::uint8_t>(check >> 16), static_cast<std::uint8_t>(check >> 24)};
        std::string trailer(8, '\0');
        cipher.Encrypt(value, 4, trailer.data(), 8, false);
        const std::string file = body + trailer;
        DecodeHiscoreFile(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), cipher, store);
    } else {
        DecodeHiscoreFile(data, size, cipher, store);
    }
    // What was read must write out again.
    WriteHiscoreXml(store);
    return 0;
}
