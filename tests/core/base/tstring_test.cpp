/*
 * Checks the UTF-8 helpers and TString, a string indexed by character over a UTF-8 buffer that
 * copies share. The string keeps its byte and character counts and a cached pair of character
 * index and byte position, so many tests first read a character to fill the cache, then edit and
 * read again. Tables of cases cover negative and too large indexes, refused characters and flags.
 * The last tests compare random edits with a plain vector of code points and read shared buffers
 * from several threads.
 */
#include "core/base/tstring.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace TS50 {
namespace {

// a, e-acute, euro sign, musical G clef: 1 + 2 + 3 + 4 bytes.
const char kMixed[] = "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E";

// Takes the length from ByteLength rather than from the terminator, so a wrong cached length shows
// up in comparisons.
std::string ByteString(const TString& s) { return std::string(s.CStr(), static_cast<std::size_t>(s.ByteLength())); }

// The cached counts must always agree with the text itself.
void ExpectConsistent(const TString& s) {
    EXPECT_EQ(s.ByteLength(), static_cast<std::int32_t>(std::strlen(s.CStr())));
    EXPECT_EQ(s.Length(), Utf8CharCount(s.CStr()));
}

TEST(Utf8, EncodeAndTheCodePointConstructor) {
    struct Case {
        std::uint32_t c;
        const char* bytes;
    };
    // 0x20AC splits into the bits 0010, 000010 and 101100, which give E2 82 AC. The surrogate
    // 0xD800 is encoded like any three-byte value, while zero, 0xFEFF, 0xFFFE, 0xFFFF and anything
    // above 0x10FFFF yield an empty string.
    const Case cases[] = {
        {0x41, "A"},
        {0xE9, "\xC3\xA9"},
        {0x20AC, "\xE2\x82\xAC"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0xD800, "\xED\xA0\x80"},
        {0xFEFF, ""},
        {0xFFFE, ""},
        {0xFFFF, ""},
        {0x110000, ""},
        {0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.c);
        TString s(c.c);
        EXPECT_EQ(ByteString(s), c.bytes);
        const bool refused = c.bytes[0] == 0;
        EXPECT_EQ(s.Length(), refused ? 0 : 1);
        EXPECT_EQ(s.IsEmpty(), refused);
    }
}

TEST(Utf8, DecodeAndCount) {
    struct Decode {
        const char* bytes;
        std::uint32_t c;
    };
    // Zero stands for failure: a lead byte with a wrong follower, a lone continuation byte and the
    // overlong form C0 80 all decode to 0, and so does the empty string.
    const Decode decodes[] = {
        {"\xC3\x41", 0}, {"\x80", 0}, {"\xC0\x80", 0}, {"\xC3\xA9", 0xE9}, {"\xF0\x9D\x84\x9E", 0x1D11E},
        {"\xE2\x82", 0},  // cut short by the terminator
        {"", 0},
    };
    for (const Decode& d : decodes) EXPECT_EQ(Utf8Decode(d.bytes), d.c) << d.bytes;

    // Each stray continuation byte counts as a character, so these four bytes give four.
    EXPECT_EQ(Utf8CharCount("\x41\x80\x80\x42"), 4);
    // The cut sequence is one character, and nothing behind the terminator is read (ASan checks the heap copy).
    char* cut = new char[4]{'\x41', '\xE2', '\x82', 0};
    EXPECT_EQ(Utf8CharCount(cut), 2);
    // Asked for five characters, it stops at the terminator after three bytes.
    EXPECT_EQ(Utf8AdvanceChars(cut, 5), 3u);
    delete[] cut;
    // The first three characters take 1 + 2 + 3 bytes.
    EXPECT_EQ(Utf8AdvanceChars(kMixed, 3), 6u);
}

TEST(Utf8, CharacterClasses) {
    EXPECT_TRUE(IsSpaceChar(0xFEFF));
    EXPECT_TRUE(IsSpaceChar('\t'));
    EXPECT_FALSE(IsSpaceChar(0xA0));
    EXPECT_EQ(ToLowerChar('Q'), static_cast<std::uint32_t>('q'));
    // Only ASCII letters are lowered here; for a capital E-acute the result is 0, not the
    // character itself, so a caller must handle 0.
    EXPECT_EQ(ToLowerChar(0xC9), 0u);
    EXPECT_TRUE(IsDigitChar('7'));
    EXPECT_FALSE(IsDigitChar(0x663));  // an Arabic-Indic digit
}

TEST(TString, EmptyFormsAreEqual) {
    // The cast selects the const char* constructor, for which a null pointer means the empty
    // string.
    const TString forms[] = {TString(), TString(static_cast<const char*>(nullptr)), TString("")};
    for (const TString& a : forms) {
        EXPECT_EQ(a.Length(), 0);
        EXPECT_EQ(a.ByteLength(), 0);
        EXPECT_STREQ(a.CStr(), "");
        EXPECT_TRUE(a.IsEmpty());
        EXPECT_TRUE(a.IsAscii());
        for (const TString& b : forms) {
            EXPECT_TRUE(a == b);
            EXPECT_EQ(a.Compare(b), 0);
        }
    }
}

TEST(TString, IndexingMixedText) {
    const TString s(kMixed);
    EXPECT_EQ(s.Length(), 4);
    EXPECT_EQ(s.ByteLength(), 10);
    EXPECT_FALSE(s.IsAscii());
    // A negative index counts from the end, so -1 is the last character. One that reaches before
    // the start, like -9, is held at the first, while an index past the end gives 0.
    EXPECT_EQ(s.GetChar(-1), 0x1D11Eu);
    EXPECT_EQ(s.GetChar(4), 0u);
    EXPECT_EQ(s.GetChar(-9), static_cast<std::uint32_t>('a'));

    // Walking backward from the cache, and from the start, agrees with fresh reads.
    TString walked(kMixed);
    // One string serves all reads and starts each from where the last one left its cache; the
    // temporary has no earlier read to lean on.
    for (std::int32_t i : {3, 2, 1, 3, 0, 2}) EXPECT_EQ(walked.GetChar(i), TString(kMixed).GetChar(i)) << i;
}

TEST(TString, CopiesShareUntilChanged) {
    const TString original("shared text");
    using Change = void (*)(TString&);
    // Each entry is an operation that must detach from the shared buffer before it writes, even
    // Reserve, which leaves the text as it is.
    const Change changes[] = {
        [](TString& s) { s += "!"; },          [](TString& s) { s.Append("xy", 2); },
        [](TString& s) { s.AppendChar('z'); }, [](TString& s) { s.Insert(2, "--"); },
        [](TString& s) { s.Erase(0, 3); },     [](TString& s) { s.Replace("text", "words"); },
        [](TString& s) { s.ToLower(); },       [](TString& s) { s.Reserve(64); },
    };
    for (Change change : changes) {
        TString copy(original);
        EXPECT_EQ(copy.CStr(), original.CStr());  // one buffer
        change(copy);
        EXPECT_STREQ(original.CStr(), "shared text");
        ExpectConsistent(copy);
    }
    TString self("ab");
    // Source and target are one string here, so growing the buffer must not lose the text still to
    // be copied.
    self += self;
    EXPECT_STREQ(self.CStr(), "abab");
    const TString& alias = self;
    self = alias;
    EXPECT_STREQ(self.CStr(), "abab");
}

TEST(TString, AppendingKeepsCountsExact) {
    TString s("ab");
    // Refused characters append nothing and must not raise the character count either.
    s.AppendChar(0xFEFF);
    s.AppendChar(0);
    EXPECT_STREQ(s.CStr(), "ab");
    EXPECT_EQ(s.Length(), 2);
    s.AppendChar(0x20AC);
    s += TString(kMixed);
    // 2 + 1 + 4 characters, and 2 + 3 + 10 bytes.
    EXPECT_EQ(s.Length(), 7);
    EXPECT_EQ(s.ByteLength(), 15);
    EXPECT_EQ(ByteString(s + 0x41u), ByteString(s) + "A");
    EXPECT_EQ((TString("x") + TString(kMixed)).Length(), 5);
    ExpectConsistent(s);
}

TEST(TString, Substring) {
    const TString hello("hello");
    struct Case {
        std::int32_t start, count;
        const char* result;
    };
    // A count of -1 means up to the end, while -2 selects nothing. The start -3 is index 2 in
    // "hello", so two characters from there are "ll". Counts beyond the end are cut short.
    const Case cases[] = {{1, -1, "ello"}, {-3, 2, "ll"}, {2, 100, "llo"}, {5, 1, ""}, {1, -2, ""}, {0, 0, ""}};
    for (const Case& c : cases) EXPECT_STREQ(hello.Substring(c.start, c.count).CStr(), c.result) << c.start;
    const TString mixed(kMixed);
    EXPECT_EQ(ByteString(mixed.Substring(1, 2)), "\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(mixed.Substring(2).Length(), 2);
    EXPECT_STREQ(TString().Substring(0, 3).CStr(), "");
}

TEST(TString, Erase) {
    struct Case {
        std::int32_t start, count;
        const char* result;
    };
    // Start -2 is index 3 and count -1 runs to the end, leaving "hel". Start -10 is held at 0, and
    // 7 lies past the end, so nothing is erased.
    const Case cases[] = {{1, 2, "hlo"}, {-2, -1, "hel"}, {-10, 1, "ello"}, {7, 1, "hello"}, {0, 5, ""}};
    for (const Case& c : cases) {
        TString s("hello");
        s.Erase(c.start, c.count);
        EXPECT_STREQ(s.CStr(), c.result) << c.start << "," << c.count;
        ExpectConsistent(s);
    }
    TString mixed(kMixed);
    EXPECT_EQ(mixed.GetChar(3), 0x1D11Eu);  // cache beyond the erased part
    mixed.Erase(1, 1);
    // Erasing the two-byte e-acute moves the clef from index 3, byte 6, to index 2, byte 4; a
    // cache kept from the read above would point past the right place.
    EXPECT_EQ(mixed.GetChar(2), 0x1D11Eu);
    EXPECT_EQ(mixed.GetChar(1), 0x20ACu);
    ExpectConsistent(mixed);
}

TEST(TString, Insert) {
    struct Case {
        std::int32_t index;
        const char* text;
        const char* result;
    };
    // An index past the end appends. Index -1 names the last character, so the text goes before it
    // and "abc" becomes "abxc".
    const Case cases[] = {{0, "x", "xabc"}, {10, "x", "abcx"}, {-1, "x", "abxc"}, {1, "xyz", "axyzbc"}, {1, "", "abc"}};
    for (const Case& c : cases) {
        TString s("abc");
        s.Insert(c.index, c.text);
        EXPECT_STREQ(s.CStr(), c.result) << c.index;
        ExpectConsistent(s);
    }
    TString mixed(kMixed);
    EXPECT_EQ(mixed.GetChar(3), 0x1D11Eu);
    mixed.Insert(1, TString("\xC3\xA9"));
    // The cached clef sat at index 3; one inserted character in front of it makes that 4.
    EXPECT_EQ(mixed.GetChar(4), 0x1D11Eu);
    EXPECT_EQ(mixed.Length(), 5);
    TString empty;
    empty.Insert(3, "q");
    EXPECT_STREQ(empty.CStr(), "q");
}

TEST(TString, Find) {
    const TString hello("hello");
    struct Case {
        const char* needle;
        TStringFlags flags;
        std::int32_t start;
        std::int32_t result;
    };
    // Results are character indexes. kPositionAfter adds the length of the needle, so "LO" found
    // at 3 gives 5. kAtStartOnly tests the start position alone: "el" matches at 1, "he" does not.
    // With kBackwards the search goes down from the start, so "h" is found from 2.
    const Case cases[] = {
        {"l", {}, TString::kDefaultPos, 2},
        {"l", TStringFlags::kBackwards, TString::kDefaultPos, 3},
        {"l", TStringFlags::kPositionAfter, TString::kDefaultPos, 3},
        {"L", TStringFlags::kIgnoreCase, TString::kDefaultPos, 2},
        {"LO", TStringFlags(TStringFlags::kIgnoreCase, TStringFlags::kPositionAfter), TString::kDefaultPos, 5},
        {"he", TStringFlags::kAtStartOnly, 1, -1},
        {"el", TStringFlags::kAtStartOnly, 1, 1},
        {"", {}, TString::kDefaultPos, 0},
        {"lo", {}, -2, 3},
        {"hello!", {}, TString::kDefaultPos, -1},
        {"h", TStringFlags::kBackwards, 2, 0},
        {"x", {}, TString::kDefaultPos, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(hello.Find(c.needle, c.flags, c.start), c.result) << c.needle;
    EXPECT_EQ(TString().Find("a"), TString::kNotFound);
    // An empty needle is found at 0 in "hello", but an empty text holds no match at all, not even
    // an empty one.
    EXPECT_EQ(TString("").Find(""), TString::kNotFound);
    // The euro sign is character 2 although it begins at byte 3.
    EXPECT_EQ(TString(kMixed).Find("\xE2\x82\xAC"), 2);

    // A start past the end finds nothing going forward, but going backwards it is brought back to
    // the last character.
    EXPECT_EQ(hello.FindChar('o', {}, 10), TString::kNotFound);
    EXPECT_EQ(hello.FindChar('o', TStringFlags::kBackwards, 10), 4);
    EXPECT_EQ(hello.FindChar('L', TStringFlags::kIgnoreCase), 2);
    EXPECT_EQ(hello.FindChar('l', TStringFlags(TStringFlags::kBackwards, TStringFlags::kPositionAfter)), 4);
    EXPECT_EQ(TString(kMixed).FindChar(0x1D11E), 3);
    EXPECT_EQ(TString().FindChar('a'), TString::kNotFound);
}

TEST(TString, Replace) {
    struct Case {
        const char* text;
        const char* find;
        const char* replacement;
        TStringFlags flags;
        const char* result;
    };
    // The search goes on behind the inserted text, so four percent signs become two and not one,
    // and "aaa" with "a" turned into "aa" ends at six letters. An empty search text without kAll
    // inserts at the front.
    const Case cases[] = {
        {"a%%%%b", "%%", "%", TStringFlags::kAll, "a%%b"},
        {"aaa", "a", "aa", TStringFlags::kAll, "aaaaaa"},
        {"abc", "", "x", {}, "xabc"},
        {"abc", "", "x", TStringFlags::kAll, "abc"},  // would never end: text unchanged
        {"one two one", "one", "1", {}, "1 two one"},
        {"one two one", "ONE", "1", TStringFlags(TStringFlags::kAll, TStringFlags::kIgnoreCase), "1 two 1"},
        {"one two one", "one", "1", TStringFlags::kBackwards, "one two 1"},
        {"aXa", "a", "aa", TStringFlags(TStringFlags::kAll, TStringFlags::kBackwards), "aaXaa"},
        {"abcabc", "abc", "", TStringFlags::kAll, ""},
        {"", "a", "b", TStringFlags::kAll, ""},
    };
    for (const Case& c : cases) {
        TString s(c.text);
        s.Replace(c.find, c.replacement, c.flags);
        EXPECT_STREQ(s.CStr(), c.result) << c.text << " / " << c.find;
        ExpectConsistent(s);
    }
    TString mixed(kMixed);
    EXPECT_EQ(mixed.GetChar(3), 0x1D11Eu);
    // A two-byte character gives way to two one-byte ones: the byte length stays at 10 while the
    // character count rises to 5, so the two counts must be updated separately.
    mixed.Replace("\xC3\xA9", "ee");
    EXPECT_EQ(mixed.GetChar(4), 0x1D11Eu);
    ExpectConsistent(mixed);
}

TEST(TString, EndsWithComparesTheLastBytes) {
    EXPECT_TRUE(TString("fx/fountain.lua").EndsWith(".lua"));
    EXPECT_TRUE(TString("a.anm").EndsWith(""));
    EXPECT_FALSE(TString("a.ANM").EndsWith(".anm"));
    // A suffix longer than the text must be refused before any bytes are compared.
    EXPECT_FALSE(TString("lua").EndsWith(".lua"));
    EXPECT_FALSE(TString().EndsWith(".xml"));
    EXPECT_TRUE(TString("caf\xc3\xa9").EndsWith("\xc3\xa9"));
}

TEST(TString, FindFirstOfAndNotOf) {
    EXPECT_EQ(TString("  x").FindFirstNotOf(" \t"), 2);
    EXPECT_EQ(TString("   ").FindFirstNotOf(" \t"), TString::kNotFound);
    // No character is in an empty set, so FindFirstOf finds nothing and FindFirstNotOf below
    // returns its start index.
    EXPECT_EQ(TString("abc").FindFirstOf(""), TString::kNotFound);
    EXPECT_EQ(TString("abc").FindFirstNotOf("", 1), 1);
    EXPECT_EQ(TString("key = value").FindFirstOf("=:"), 4);
    // The literal is split because a hex escape takes in all hex digits that follow, and the
    // letter a would become part of \xAC. Starting at 1 skips the matching "a" at 0, so the euro
    // sign at 2 is the answer.
    EXPECT_EQ(TString(kMixed).FindFirstOf("\xE2\x82\xAC"
                                          "a",
                                          1),
              2);
    EXPECT_EQ(TString("abc").FindFirstOf("c", 5), TString::kNotFound);
}

TEST(TString, Compare) {
    struct Case {
        TString a, b;
        TStringFlags flags;
        int result;
    };
    // The result is exactly -1, 0 or 1. A text that is a prefix of the other comes first, and "B"
    // (0x42) sorts before "a" (0x61) unless case is ignored.
    const Case cases[] = {
        {TString(), TString(""), {}, 0},
        {TString(""), TString("a"), {}, -1},
        {TString("a"), TString(), {}, 1},
        {TString("ab"), TString("abc"), {}, -1},
        {TString("B"), TString("a"), {}, -1},
        {TString("B"), TString("a"), TStringFlags::kIgnoreCase, 1},
        {TString("ABC"), TString("abc"), TStringFlags::kIgnoreCase, 0},
        {TString("\xC3\xA9"), TString("z"), {}, 1},  // bytes compare unsigned
    };
    for (const Case& c : cases) EXPECT_EQ(c.a.Compare(c.b, c.flags), c.result) << c.a.CStr() << " " << c.b.CStr();
    EXPECT_TRUE(TString("abc") != TString("abd"));
    EXPECT_FALSE(TString("abc") == TString("abcd"));
    EXPECT_TRUE(TString("abc") < TString("abd"));
    EXPECT_FALSE(TString("abd") < TString("abc"));
}

TEST(TString, NumberConversions) {
    const TString s("ab12");
    // The argument is the character index where parsing begins; one past the end reads nothing and
    // gives 0.
    EXPECT_EQ(s.ToInt(2), 12);
    EXPECT_EQ(s.ToInt(9), 0);
    EXPECT_EQ(TString().ToInt(), 0);
    EXPECT_EQ(TString("0.1").ToFloat(0), 0.1f);
    EXPECT_EQ(TString("x ff").ToULong(1, 16), 0xFFu);
    // Values too large for 32 bits stop at the limit instead of wrapping, also where long has 64
    // bits. A negative text read as unsigned does wrap, so "-1" gives the maximum.
    EXPECT_EQ(TString("99999999999").ToInt(), INT32_MAX);
    EXPECT_EQ(TString("99999999999").ToULong(), UINT32_MAX);
    EXPECT_EQ(TString("-1").ToULong(), UINT32_MAX);
    EXPECT_EQ(TString(kMixed).ToInt(-1), 0);
}

TEST(TString, PrintfBeyondTheStackBuffer) {
    const std::string big(5000, 'q');
    const TString s = TString::Printf("%s", big.c_str());
    EXPECT_EQ(s.ByteLength(), 5000);
    EXPECT_EQ(ByteString(s), big);
    EXPECT_STREQ(TString::Printf("%d-%s", 7, "x").CStr(), "7-x");
}

// A random mix of changes on non-ASCII text must keep the cached counts and index pair true.
TEST(TString, RandomEditsKeepCountsAndCacheTrue) {
    // The fixed seed makes each run repeat the same edits, so a reported step can be reproduced.
    std::mt19937 random(1234);
    // One to four bytes per character, so that index and byte position drift apart in changing
    // ways.
    const std::uint32_t alphabet[] = {'a', 'Z', 0xE9, 0x20AC, 0x1D11E};
    TString s;
    std::vector<std::uint32_t> model;
    auto pick = [&](int n) { return static_cast<std::int32_t>(random() % static_cast<unsigned>(n)); };
    for (int step = 0; step < 2000; ++step) {
        const std::uint32_t c = alphabet[pick(5)];
        const std::int32_t size = static_cast<std::int32_t>(model.size());
        switch (pick(5)) {
            case 0:
                s.AppendChar(c);
                model.push_back(c);
                break;
            case 1: {
                // size itself is a valid position here and inserts at the end.
                const std::int32_t at = pick(size + 1);
                s.Insert(at, TString(c));
                model.insert(model.begin() + std::min(at, size), c);
                break;
            }
            case 2:
                if (size > 0) {
                    const std::int32_t at = pick(size);
                    // The count may run past the end. The model cuts it off with std::min, and
                    // Erase has to do the same by itself.
                    const std::int32_t n = 1 + pick(3);
                    s.Erase(at, n);
                    model.erase(model.begin() + at, model.begin() + std::min(size, at + n));
                }
                break;
            case 3:
                if (size > 0) {
                    const std::int32_t at = pick(size);
                    // Besides checking the value, this read moves the cache to a random place,
                    // which the next edit then has to correct.
                    EXPECT_EQ(s.GetChar(at), model[static_cast<std::size_t>(at)]);
                }
                break;
            case 4:
                if (size > 0) {
                    const std::int32_t at = pick(size);
                    // The search begins at a position that already holds the searched character,
                    // so the match is at that very index and the model can simply overwrite it.
                    s.Replace(TString(model[static_cast<std::size_t>(at)]), TString(c), {}, at);
                    model[static_cast<std::size_t>(at)] = c;
                }
                break;
        }
        ASSERT_EQ(s.Length(), static_cast<std::int32_t>(model.size())) << step;
    }
    ExpectConsistent(s);
    for (std::size_t i = 0; i < model.size(); ++i) ASSERT_EQ(s.GetChar(static_cast<std::int32_t>(i)), model[i]);
}

// Copies of one buffer are read by index on several threads at once, the creator among them: each thread reads
// through a cache of its own (the creator the shared one, the others a private copy), so no read disturbs
// another. Run under ThreadSanitizer as well.
TEST(TString, SharedBufferReadByIndexOnSeveralThreads) {
    std::vector<std::uint32_t> expected;
    TString text;
    for (int i = 0; i < 3000; ++i) {
        const std::uint32_t c = i % 3 == 0 ? 0x20AC : i % 3 == 1 ? 0xE9 : 'a' + i % 26;
        text.AppendChar(c);
        expected.push_back(c);
    }
    // The characters before it include no digits, so "42" occurs once, at index 3000, for the Find
    // and ToInt checks below.
    text += "42";
    const std::int32_t length = text.Length();

    // The string is taken by value, so each walker has its own handle on the same buffer.
    auto walk = [&](TString s, int direction, int* errors) {
        for (int round = 0; round < 5; ++round) {
            for (std::int32_t k = 0; k < length - 2; ++k) {
                // The last two characters are the digits, so going backward k = 0 reads length -
                // 3, which is 2999, and expected is never indexed past its end.
                const std::int32_t i = direction > 0 ? k : length - 3 - k;
                if (s.GetChar(i) != expected[static_cast<std::size_t>(i)]) ++*errors;
                if (k % 500 == 0) {
                    const TString copy(s);  // handles come and go while others read
                    if (copy.Substring(i, 1).GetChar(0) != expected[static_cast<std::size_t>(i)]) ++*errors;
                }
            }
            if (s.ToInt(length - 2) != 42) ++*errors;
            if (s.Find("42") != length - 2) ++*errors;
        }
    };

    // Each walker counts into an element of its own and the vector keeps its size, so the pointers
    // stay valid and no lock is needed.
    std::vector<int> errors(5, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(walk, text, t % 2 == 0 ? 1 : -1, &errors[static_cast<std::size_t>(t)]);
    walk(text, -1, &errors[4]);  // the creator reads through the shared cache meanwhile
    for (auto& t : threads) t.join();
    for (int e : errors) EXPECT_EQ(e, 0);

    // A buffer made on a worker, read by index there (its creator) and here at the same time.
    std::atomic<bool> shared{false};
    TString made;
    int workerErrors = 0;
    std::thread maker([&] {
        const TString own(text.CStr());
        made = own;
        // The release store comes after the assignment to made, and the acquire load in the
        // waiting loop pairs with it; without the pair this thread could read made while it is
        // still being written.
        shared.store(true, std::memory_order_release);
        walk(own, 1, &workerErrors);
    });
    while (!shared.load(std::memory_order_acquire)) std::this_thread::yield();
    int readerErrors = 0;
    walk(made, -1, &readerErrors);
    // Must come before the checks, since the worker writes workerErrors until its walk ends.
    maker.join();
    EXPECT_EQ(workerErrors, 0);
    EXPECT_EQ(readerErrors, 0);
}

}  // namespace
}  // namespace TS50
