/*
 * Tests the Blowfish block cipher on its own, then TCipher, which adds key handling, padding and
 * base64 text around it. Encrypt and Decrypt share one protocol: a null or too small buffer makes
 * them return the size needed, 0 means the output was written, and kFailed marks input that cannot
 * be decrypted. The "encryption" setting changes how much of a key counts, so tests that need the
 * longer rule set it before they build a cipher.
 */
#include "core/file/cipher.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/settings.h"

namespace TS50 {
namespace {

// Takes two digits per byte, so "4E" gives 78. A single digit left at the end is ignored, and text
// that is not hex makes std::stoul throw.
std::vector<std::uint8_t> FromHex(const std::string& hex) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

std::string ToHex(const std::uint8_t* bytes, std::size_t count) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (std::size_t i = 0; i < count; ++i) {
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 15];
    }
    return hex;
}

class CipherTest : public ::testing::Test {
protected:
    // Settings outlive a single test. Without clearing them, "morethan12" set in one test would
    // change the keys of the next.
    void SetUp() override { ClearSettings(); }
    void TearDown() override { ClearSettings(); }

    // Asks for the size with a null buffer, then encrypts into a buffer of just that size. It uses
    // EXPECT_EQ because the ASSERT macros cannot be used in a function that returns a value.
    static std::vector<std::uint8_t> EncryptRaw(TCipher& cipher, const void* data, std::int32_t length) {
        const std::int32_t size = cipher.Encrypt(data, length, nullptr, 0, false);
        std::vector<std::uint8_t> out(static_cast<std::size_t>(size));
        EXPECT_EQ(0, cipher.Encrypt(data, length, out.data(), size, false));
        return out;
    }
};

struct BlowfishVector {
    const char* key;
    const char* plain;
    const char* cipher;
};

// Published Blowfish test vectors (8-byte keys).
const BlowfishVector kVectors[] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
    {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
    {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
    {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
};

TEST_F(CipherTest, BlowfishMatchesPublishedVectorsBothWays) {
    for (const BlowfishVector& v : kVectors) {
        const std::vector<std::uint8_t> key = FromHex(v.key);
        const TBlowfish blowfish(key.data(), key.size());
        // The high half goes to l and the low half to r: 0123456789ABCDEF becomes 01234567 and
        // 89ABCDEF.
        const std::uint64_t plain = std::stoull(v.plain, nullptr, 16);
        std::uint32_t l = static_cast<std::uint32_t>(plain >> 32);
        std::uint32_t r = static_cast<std::uint32_t>(plain);
        blowfish.Encipher(l, r);
        char text[17];
        // The fixed width keeps leading zeros, which the result 0ACEAB0FC6A0A28D needs. Sixteen
        // digits and the NUL fill the 17 characters.
        std::snprintf(text, sizeof text, "%08X%08X", l, r);
        EXPECT_STREQ(v.cipher, text) << "key " << v.key;
        // Encipher worked in place, so l and r now hold the enciphered block and Decipher has to
        // bring back the plain one.
        blowfish.Decipher(l, r);
        EXPECT_EQ(plain, (std::uint64_t{l} << 32) | r) << "key " << v.key;
    }
}

// The full path: key text decoded from base64, blocks read big-endian. A 24-byte key made of an 8-byte key three
// times runs the same schedule as the 8-byte key (the schedule cycles through 72 key bytes).
TEST_F(CipherTest, KeyTextIsBase64AndBlocksAreBigEndian) {
    // Must come before the ciphers are built: under the normal rule only 9 characters of these
    // 32-character keys would count.
    SetSetting("encryption", "morethan12");
    struct Case {
        const char* keyText;
        const char* plain;
        const char* firstBlock;
    };
    const Case cases[] = {
        {"AAAAAAAAAAAA", "0000000000000000", "4EF997456198DD78"},                      // 9 zero bytes
        {"////////////////////////////////", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},  // 24 x 0xFF
        {"ASNFZ4mrze8BI0VniavN7wEjRWeJq83v", "1111111111111111", "61F9C3802281B096"},  // 0123456789ABCDEF x 3
        // A published variable-length-key vector with a 24-byte key.
        {"8OHSw7Sllod4aVpLPC0eDwARIjNEVWZ3", "FEDCBA9876543210", "05044B62FA52D080"},
    };
    for (const Case& c : cases) {
        TCipher cipher(c.keyText);
        const std::vector<std::uint8_t> plain = FromHex(c.plain);
        const std::vector<std::uint8_t> out = EncryptRaw(cipher, plain.data(), 8);
        // Eight bytes fill a block, so the padding takes a second one. Only the first can be
        // compared with a vector for a bare block.
        ASSERT_EQ(16u, out.size());
        EXPECT_EQ(c.firstBlock, ToHex(out.data(), 8)) << c.keyText;
    }
}

TEST_F(CipherTest, PaddingAndSizes) {
    TCipher cipher("k3yText12345");
    const char data[17] = "0123456789abcdef";
    struct Case {
        std::int32_t length;
        std::int32_t raw;
        std::int32_t text;
    };
    // Always 1 to 8 bytes of padding; text is 4 characters per 3 bytes or part, plus the NUL.
    const Case cases[] = {{0, 8, 13}, {1, 8, 13}, {7, 8, 13}, {8, 16, 25}, {9, 16, 25}, {16, 24, 33}};
    // For 9 bytes, padding makes 16; these form 6 base64 groups, the last one partial, so 24
    // characters and the NUL make 25.
    for (const Case& c : cases) {
        EXPECT_EQ(c.raw, cipher.Encrypt(data, c.length, nullptr, 0, false)) << c.length;
        EXPECT_EQ(c.text, cipher.Encrypt(data, c.length, nullptr, 0, true)) << c.length;
        // Too small a buffer is a size answer, not a write.
        std::vector<char> small(static_cast<std::size_t>(c.text - 1), 'x');
        EXPECT_EQ(c.text, cipher.Encrypt(data, c.length, small.data(), c.text - 1, true));
        std::vector<char> text(static_cast<std::size_t>(c.text));
        ASSERT_EQ(0, cipher.Encrypt(data, c.length, text.data(), c.text, true));
        // Success returns 0, so the number of bytes written has to come from GetLastLength. For
        // text it includes the NUL, which strlen leaves out.
        EXPECT_EQ(c.text, cipher.GetLastLength());
        EXPECT_EQ(static_cast<std::size_t>(c.text - 1), std::strlen(text.data()));
    }

    // The padding block of an empty input is eight bytes of value 8.
    SetSetting("encryption", "morethan12");
    TCipher zero("AAAAAAAAAAAA");
    const std::vector<std::uint8_t> out = EncryptRaw(zero, nullptr, 0);
    ASSERT_EQ(8u, out.size());
    const std::uint8_t keyBytes[9] = {};
    const TBlowfish blowfish(keyBytes, sizeof keyBytes);
    // Puts the words together with the highest byte first. The top byte is widened to unsigned
    // before the shift, since moving it by 24 as an int could reach the sign bit.
    std::uint32_t l = (std::uint32_t{out[0]} << 24) | (out[1] << 16) | (out[2] << 8) | out[3];
    std::uint32_t r = (std::uint32_t{out[4]} << 24) | (out[5] << 16) | (out[6] << 8) | out[7];
    blowfish.Decipher(l, r);
    EXPECT_EQ(0x08080808u, l);
    EXPECT_EQ(0x08080808u, r);
}

TEST_F(CipherTest, RoundTripsRawAndText) {
    TCipher cipher("Br4ssm00rKey");
    // The lengths are 0, 1, 8, 17 and 15: empty, part of a block, exactly one, and more than two.
    // The last string is given its length so that its zero bytes count as data.
    for (const std::string& plain : {std::string(), std::string("a"), std::string("exactly8"),
                                     std::string("seventeen bytes!!"), std::string("\0\1\2zero inside", 15)}) {
        const auto length = static_cast<std::int32_t>(plain.size());
        const std::vector<std::uint8_t> raw = EncryptRaw(cipher, plain.data(), length);
        const auto rawSize = static_cast<std::int32_t>(raw.size());
        ASSERT_EQ(length, cipher.Decrypt(raw.data(), rawSize, nullptr, 0, false));
        // The spare byte matters for the empty string: the data pointer of an empty vector may be
        // null, and a null buffer asks for the size instead of decrypting.
        std::vector<char> back(plain.size() + 1);
        ASSERT_EQ(0, cipher.Decrypt(raw.data(), rawSize, back.data(), length, false));
        EXPECT_EQ(length, cipher.GetLastLength());
        EXPECT_EQ(plain, std::string(back.data(), plain.size()));

        const std::int32_t textSize = cipher.Encrypt(plain.data(), length, nullptr, 0, true);
        std::vector<char> text(static_cast<std::size_t>(textSize));
        ASSERT_EQ(0, cipher.Encrypt(plain.data(), length, text.data(), textSize, true));
        // textSize counts the NUL, which is not part of the base64 text, so it is left out here.
        ASSERT_EQ(0, cipher.Decrypt(text.data(), textSize - 1, back.data(), length, true));
        EXPECT_EQ(plain, std::string(back.data(), plain.size()));
    }

    // Even "" gives text that is not empty, because its terminator is enciphered as one byte.
    for (const char* text : {"", "x", "computer-id-1234", "Grüße, 世界"}) {
        const TString enciphered = cipher.EncryptString(text);
        EXPECT_FALSE(enciphered.IsEmpty());
        EXPECT_EQ(TString(text), cipher.DecryptString(enciphered));
    }
    // The terminator travels with the text: "abc" is 4 bytes, one block, 12 base64 characters.
    EXPECT_EQ(12, cipher.EncryptString("abc").ByteLength());
    EXPECT_EQ(TString(), cipher.DecryptString(""));
}

TEST_F(CipherTest, KeyRule) {
    // Only the first 9 characters of the key count under the normal rule.
    const TString twenty("abcdefghiJKLMNOPQRST");
    EXPECT_EQ(TCipher("abcdefghi").EncryptString("probe"), TCipher(twenty).EncryptString("probe"));
    // The keys differ in the ninth character, the last one that counts, so the results must
    // differ.
    EXPECT_NE(TCipher("abcdefghi").EncryptString("probe"), TCipher("abcdefghX").EncryptString("probe"));
    EXPECT_EQ(TCipher::NormaliseKey("abc").Substring(0, 3), TString("abc"));
    EXPECT_EQ(12, TCipher::NormaliseKey("").ByteLength());
    EXPECT_EQ(TCipher::NormaliseKey("abcdefghi"), TCipher::NormaliseKey(twenty));
    EXPECT_EQ(TCipher::NormaliseKey(""), TCipher::NormaliseKey("Grüße"));  // not ASCII: the filler alone
    EXPECT_EQ(TCipher::NormaliseKey(""), TCipher::NormaliseKey(TCipher::NormaliseKey("")));

    // "morethan12" uses the whole key text.
    SetSetting("encryption", "morethan12");
    EXPECT_NE(TCipher("abcdefghi").EncryptString("probe"), TCipher(twenty).EncryptString("probe"));
    // Enciphered by one object and deciphered by another: the key text and the setting are enough,
    // and nothing else has to be passed along.
    const TString enciphered = TCipher(twenty).EncryptString("probe");
    EXPECT_EQ(TString("probe"), TCipher(twenty).DecryptString(enciphered));
}

TEST_F(CipherTest, DamagedInputOrWrongKeyFails) {
    TCipher cipher("Br4ssm00rKey");
    const TString good = cipher.EncryptString("some preference value");
    TString out = "unchanged";
    // Success fills out, so the first failure below has a value to clear.
    ASSERT_TRUE(cipher.TryDecryptString(good, out));

    // The 21 characters and their NUL are padded to 24 bytes, which make 32 base64 characters
    // without any "=". Dropping 4 leaves 21 bytes, not a multiple of 8; dropping 1 leaves an
    // incomplete group.
    const TString damaged[] = {
        good.Substring(0, good.Length() - 4),            // a whole block short of base64 groups: partial block
        good.Substring(0, good.Length() - 1),            // a dangling character
        TString("!") + good.Substring(1),                // outside the alphabet
        good.Substring(0, 8) + "=" + good.Substring(9),  // "=" inside the text
        TString("AAAAAAAAAAA"),                          // 8 bytes that do not end in valid padding
    };
    for (const TString& text : damaged) {
        EXPECT_FALSE(cipher.TryDecryptString(text, out)) << text.CStr();
        EXPECT_TRUE(out.IsEmpty());
        EXPECT_EQ(TCipher::kFailed, cipher.Decrypt(text.CStr(), text.ByteLength(), nullptr, 0, true));
        // The same failure shows in three ways: false with out emptied, kFailed, and an empty
        // string. From DecryptString alone a caller cannot tell it from an empty text.
        EXPECT_EQ(TString(), cipher.DecryptString(text));
    }

    // Partial raw blocks.
    const std::vector<std::uint8_t> raw = EncryptRaw(cipher, "12345678", 8);
    // The full output is 16 bytes. Lengths 1 and 7 cut into the first block, 9 and 15 into the
    // second.
    for (std::int32_t n : {1, 7, 9, 15}) EXPECT_EQ(TCipher::kFailed, cipher.Decrypt(raw.data(), n, nullptr, 0, false));
    // A block whose last plain byte is 0 or above 8 is not padding (the first block holds the data itself).
    const std::vector<std::uint8_t> zeros = EncryptRaw(cipher, "\0\0\0\0\0\0\0\0", 8);
    EXPECT_EQ(TCipher::kFailed, cipher.Decrypt(zeros.data(), 8, nullptr, 0, false));
    const std::vector<std::uint8_t> nines = EncryptRaw(cipher, "\t\t\t\t\t\t\t\t", 8);
    EXPECT_EQ(TCipher::kFailed, cipher.Decrypt(nines.data(), 8, nullptr, 0, false));
    // Padding bytes that disagree with their count.
    const std::vector<std::uint8_t> mixed = EncryptRaw(cipher, "abcdef\1\2", 8);
    // The last byte, 2, claims two bytes of padding, but the one before it is 1.
    EXPECT_EQ(TCipher::kFailed, cipher.Decrypt(mixed.data(), 8, nullptr, 0, false));

    // Other keys.
    for (const char* key : {"Br4ssm0XrKey", "", "another-key"}) {
        // The first key changes the eighth character, within the 9 that count. A change from the
        // tenth on would give the same cipher and decrypt the text.
        TCipher other(key);
        EXPECT_FALSE(other.TryDecryptString(good, out)) << key;
    }
    // The last call on this cipher failed, and a failed call resets the length that the encryption
    // before it had set.
    EXPECT_EQ(0, cipher.GetLastLength());
}

}  // namespace
}  // namespace TS50
