#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/base/tstring.h"

namespace TS50 {

// The Blowfish block cipher: 16 rounds, tables from the digits of pi, the standard key schedule. Blocks are two
// 32-bit halves; callers read and write each half big-endian.
class TBlowfish {
public:
    // An empty key leaves the pi tables unmixed by key bytes (the zero-block passes still run).
    TBlowfish(const std::uint8_t* key, std::size_t keyLength);

    void Encipher(std::uint32_t& left, std::uint32_t& right) const;
    void Decipher(std::uint32_t& left, std::uint32_t& right) const;

private:
    std::uint32_t F(std::uint32_t x) const;

    std::uint32_t mP[18];
    std::uint32_t mS[4][256];
};

// The engine's data cipher: Blowfish in ECB mode over 8-byte blocks, padded with p bytes of value p (1 to 8), and
// optionally carried as base64 text. The key is the text of a setting, read as base64 and, unless the setting
// "encryption" is "morethan12", normalised to its first 9 characters plus fixed filler first.
//
// Encrypt and Decrypt follow a two-call protocol: they answer 0 once the result is in out, else the size out
// needs (also when out is null). Decrypt answers kFailed for input that cannot be ciphertext under this key:
// bad base64, a length that is not whole blocks, or padding that does not check out (most wrong keys).
class TCipher {
public:
    static constexpr std::int32_t kFailed = -1;

    explicit TCipher(const TString& key);
    ~TCipher();
    TCipher(const TCipher&) = delete;
    TCipher& operator=(const TCipher&) = delete;

    // asText: the result is base64 text followed by a NUL, which the size counts.
    std::int32_t Encrypt(const void* data, std::int32_t length, void* out, std::int32_t outSize, bool asText);
    // fromText: data is base64 text (length bytes, no terminator needed).
    std::int32_t Decrypt(const void* data, std::int32_t length, void* out, std::int32_t outSize, bool fromText);
    // Bytes delivered by the last call that wrote its result (a text result counts its NUL); 0 after a failure.
    std::int32_t GetLastLength() const { return mLastLength; }

    // The text with its terminating NUL, enciphered, as base64; empty when nothing could be produced.
    TString EncryptString(const TString& text);
    // The plain text up to its first NUL; empty when the input does not decipher (see TryDecryptString).
    TString DecryptString(const TString& text);
    // As DecryptString, but tells a failed decipher (false) from an empty text.
    bool TryDecryptString(const TString& text, TString& out);

    // The 12-character key text the cipher is keyed with under the normal key rule.
    static TString NormaliseKey(const TString& key);

private:
    std::unique_ptr<TBlowfish> mState;
    std::int32_t mLastLength = 0;
};

}  // namespace TS50
