#include <cstdint>
#include <vector>

#include "core/file/cipher.h"

// A stored preference value deciphered as the preferences database reads it (length first, then the bytes), and
// the same bytes taken as the base64 text form that settings and install keys use.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace TS50;
    static TCipher cipher(TString("Br4ssm00rKey"));
    const auto length = static_cast<std::int32_t>(size);
    const std::int32_t plain = cipher.Decrypt(data, length, nullptr, 0, false);
    if (plain > 0) {
        std::vector<char> text(static_cast<std::size_t>(plain));
        cipher.Decrypt(data, length, text.data(), plain, false);
    }
    TString out;
    cipher.TryDecryptString(TString(reinterpret_cast<const char*>(data), length), out);
    return 0;
}
