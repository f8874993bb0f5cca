/*
 * Implements a reference-counted UTF-8 string: copies share one heap buffer, and an edit in place
 * first takes a private copy when others hold the same buffer. Callers address characters, storage
 * is bytes, so an index is turned into a byte offset by walking the text from a remembered
 * index/offset pair. Byte length and character count are kept beside the text, with -1 for "not
 * counted yet", and each edit must leave both and the remembered pair true for the new text.
 * Searches, substrings and number conversions are built on that index lookup; ordering goes
 * through one replaceable collation function.
 */
#include "core/base/tstring.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "core/base/clocale.h"
#include "core/base/threadnumber.h"

namespace TS50 {

namespace {

// Smallest capacity Create hands out. Capacities count bytes and include the terminating zero.
constexpr std::int32_t kMinCapacity = 16;

// Index and offset share one 64-bit word so that a single atomic load or store moves them
// together; a reader can't see the index of one walk with the offset of another.
inline std::uint64_t PackCache(std::uint32_t index, std::uint32_t offset) {
    return (static_cast<std::uint64_t>(index) << 32) | offset;
}

// UTF-8 bytes after the first of a character have the form 10xxxxxx; stepping back over them finds
// the start of a character.
inline bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Bytes from 128 up pass through unchanged, so multi-byte characters stay intact and the text
// keeps its length.
inline unsigned char LowerAscii(unsigned char b) { return (b >= 'A' && b <= 'Z') ? b + ('a' - 'A') : b; }

std::atomic<TCollateLoader> gCollateLoader{nullptr};

}  // namespace

// ---- TStringBuffer ----

TStringBuffer* TStringBuffer::Create(std::int32_t capacity) {
    // Header and text live in one block, the text right behind the header, so one free releases
    // both. The caller gets the buffer holding one reference, with an empty text and both lengths
    // unknown.
    if (capacity < kMinCapacity) capacity = kMinCapacity;
    void* block = std::malloc(sizeof(TStringBuffer) + static_cast<std::size_t>(capacity));
    if (!block) throw std::bad_alloc();
    auto* b = new (block) TStringBuffer;
    b->mText = reinterpret_cast<char*>(b + 1);
    b->mText[0] = 0;
    b->mRefCount.store(1, std::memory_order_relaxed);
    b->mCharCount.store(-1, std::memory_order_relaxed);
    b->mByteLength.store(-1, std::memory_order_relaxed);
    b->mCapacity = capacity;
    b->mCache.store(0, std::memory_order_relaxed);
    // PrepareIndexedRead compares this number with the reading thread to decide who may use the
    // offset cache of a shared buffer.
    b->mCreator = GetThreadNumber();
    return b;
}

TStringBuffer* TStringBuffer::FromText(const char* text, std::int32_t byteLength) {
    // Allocates exactly the text and its terminator, without the minimum of Create, so the next
    // append to such a buffer has to reallocate.
    void* block = std::malloc(sizeof(TStringBuffer) + static_cast<std::size_t>(byteLength) + 1);
    if (!block) throw std::bad_alloc();
    auto* b = new (block) TStringBuffer;
    b->mText = reinterpret_cast<char*>(b + 1);
    std::memcpy(b->mText, text, static_cast<std::size_t>(byteLength));
    b->mText[byteLength] = 0;
    b->mRefCount.store(1, std::memory_order_relaxed);
    // Zero bytes are zero characters and one byte is one character; anything longer stays
    // uncounted until CharCount is asked.
    b->mCharCount.store(byteLength == 0 ? 0 : byteLength == 1 ? 1 : -1, std::memory_order_relaxed);
    b->mByteLength.store(byteLength, std::memory_order_relaxed);
    b->mCapacity = byteLength + 1;
    b->mCache.store(0, std::memory_order_relaxed);
    b->mCreator = GetThreadNumber();
    return b;
}

void TStringBuffer::Release() {
    // The thread that drops the last reference must see what the other holders wrote before it
    // frees the block, hence acquire-release. The block came from malloc with placement new, so
    // destructor and free are called separately.
    if (mRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        this->~TStringBuffer();
        std::free(this);
    }
}

std::int32_t TStringBuffer::ByteLength() {
    // Counted on first demand. Threads that get here together scan the same text and store the
    // same number, so relaxed order is enough.
    std::int32_t n = mByteLength.load(std::memory_order_relaxed);
    if (n < 0) {
        n = static_cast<std::int32_t>(std::strlen(mText));
        mByteLength.store(n, std::memory_order_relaxed);
    }
    return n;
}

std::int32_t TStringBuffer::CharCount() {
    std::int32_t n = mCharCount.load(std::memory_order_relaxed);
    if (n < 0) {
        n = Utf8CharCount(mText);
        mCharCount.store(n, std::memory_order_relaxed);
    }
    return n;
}

std::uint32_t TStringBuffer::ByteOffsetOf(std::int32_t index) {
    // Index 0 is answered without touching the cache, so after a call with 0 the cache may still
    // point further into the text. Erase and Replace reset it for that reason.
    if (index <= 0) return 0;
    const auto target = static_cast<std::uint32_t>(index);
    const std::uint64_t cache = mCache.load(std::memory_order_relaxed);
    const auto cachedIndex = static_cast<std::uint32_t>(cache >> 32);
    const auto cachedOffset = static_cast<std::uint32_t>(cache);
    std::uint32_t offset;
    // Walks from whichever known point is nearest. With index 100 cached, 130 walks 30 characters
    // on, 60 walks 40 back, and 40 starts again from the front because 40 is not above 100 / 2.
    if (target >= cachedIndex) {
        offset = cachedOffset + Utf8AdvanceChars(mText + cachedOffset, target - cachedIndex);
    } else if (target > cachedIndex / 2) {
        const auto* text = reinterpret_cast<const unsigned char*>(mText);
        offset = cachedOffset;
        // Each round steps back one whole character: one byte, then on over continuation bytes to
        // the lead byte.
        for (std::uint32_t i = cachedIndex; i > target && offset > 0; --i) {
            --offset;
            while (offset > 0 && IsContinuation(text[offset])) --offset;
        }
    } else {
        offset = Utf8AdvanceChars(mText, target);
    }
    // Remembering the result makes a loop over neighbouring indexes cost about one character per
    // step instead of a walk from the front.
    mCache.store(PackCache(target, offset), std::memory_order_relaxed);
    return offset;
}

// ---- construction and assignment ----

TString::TString(const char* text) {
    // A null text still gets a buffer of its own, with both lengths known to be 0.
    if (!text) {
        mBuffer = TStringBuffer::Create(kMinCapacity);
        mBuffer->mCharCount.store(0, std::memory_order_relaxed);
        mBuffer->mByteLength.store(0, std::memory_order_relaxed);
        return;
    }
    mBuffer = TStringBuffer::FromText(text, static_cast<std::int32_t>(std::strlen(text)));
}

TString::TString(std::uint32_t codePoint) : mBuffer(nullptr) {
    char bytes[4];
    const int n = codePoint == 0 ? 0 : Utf8Encode(codePoint, bytes);
    // Code point 0, or one that Utf8Encode turns into no bytes, leaves the string without a
    // buffer. The other methods must therefore accept a null mBuffer as empty text.
    if (n == 0) return;
    mBuffer = TStringBuffer::Create(n + 1);
    std::memcpy(mBuffer->mText, bytes, static_cast<std::size_t>(n));
    mBuffer->mText[n] = 0;
    mBuffer->mCharCount.store(1, std::memory_order_relaxed);
    mBuffer->mByteLength.store(n, std::memory_order_relaxed);
}

TString::TString(const char* bytes, std::int32_t count) {
    // A negative count or null bytes give an empty string. The character count stays unknown here,
    // because counting would cost a scan that many strings never need.
    if (count < 0 || !bytes) count = 0;
    mBuffer = TStringBuffer::Create(count + 1);
    if (count > 0) std::memcpy(mBuffer->mText, bytes, static_cast<std::size_t>(count));
    mBuffer->mText[count] = 0;
    mBuffer->mByteLength.store(count, std::memory_order_relaxed);
}

TString& TString::operator=(const TString& other) {
    // The new reference is taken before Adopt drops the old one; in a self-assignment the buffer
    // would otherwise be freed while still in use.
    if (other.mBuffer) other.mBuffer->mRefCount.fetch_add(1, std::memory_order_relaxed);
    Adopt(other.mBuffer);
    return *this;
}

TString& TString::operator=(TString&& other) noexcept {
    // Moving a string onto itself would release its buffer and then null it. The source of a real
    // move is left without a buffer, which reads as empty.
    if (this != &other) {
        if (mBuffer) mBuffer->Release();
        mBuffer = other.mBuffer;
        other.mBuffer = nullptr;
    }
    return *this;
}

// The temporary copies the text before the old buffer is released, so text may point into this
// very string. Assign relies on the same order.
TString& TString::operator=(const char* text) {
    *this = TString(text);
    return *this;
}

void TString::Assign(const char* bytes, std::int32_t count) { *this = TString(bytes, count); }

// Takes over a reference the caller already holds and does not add one.
void TString::Adopt(TStringBuffer* buffer) {
    TStringBuffer* old = mBuffer;
    mBuffer = buffer;
    if (old) old->Release();
}

void TString::MakePrivate() {
    // With a count of one or less nobody else can see the buffer and it is edited where it is.
    // Holding the result of an earlier mBuffer read across this call is wrong, as the buffer may
    // be exchanged.
    if (!mBuffer || mBuffer->mRefCount.load(std::memory_order_acquire) <= 1) return;
    TStringBuffer* copy = TStringBuffer::FromText(mBuffer->mText, mBuffer->ByteLength());
    const std::int32_t chars = mBuffer->mCharCount.load(std::memory_order_relaxed);
    // The copy has the same characters, so a count already made is carried over instead of being
    // repeated.
    if (chars >= 0) copy->mCharCount.store(chars, std::memory_order_relaxed);
    Adopt(copy);
}

// The cached pair of a shared buffer belongs to the thread that made it; any other thread reads by index from a
// private copy, so no two threads ever walk the same cache.
void TString::PrepareIndexedRead() const {
    // A sole holder needs no copy, whichever thread created the buffer.
    if (!mBuffer || mBuffer->mRefCount.load(std::memory_order_acquire) <= 1) return;
    if (mBuffer->mCreator == GetThreadNumber()) return;
    // The const_cast is for the buffer pointer only; the text the caller sees is the same before
    // and after.
    const_cast<TString*>(this)->MakePrivate();
}

// ---- access ----

bool TString::IsAscii() const {
    for (const char* p = CStr(); *p; ++p)
        if (static_cast<unsigned char>(*p) & 0x80) return false;
    return true;
}

std::uint32_t TString::GetChar(std::int32_t index) const {
    // Past the end the answer is 0, which the search loops take as the end of the text. Negative
    // indexes count from the end, so -1 is the last character.
    if (!mBuffer || index >= Length()) return 0;
    index = ResolveIndex(index);
    if (index == 0) return Utf8Decode(mBuffer->mText);
    // May exchange mBuffer, so the offset and the text pointer have to be read from mBuffer after
    // it.
    PrepareIndexedRead();
    return Utf8Decode(mBuffer->mText + mBuffer->ByteOffsetOf(index));
}

void TString::Reserve(std::int32_t capacity) {
    const std::int32_t bytes = ByteLength();
    // Too small a request is raised to hold the present text and its terminator, so Reserve never
    // cuts text. It allocates anew each time, which also ends any sharing, and the new buffer
    // starts with its cache at 0.
    if (capacity < bytes + 1) capacity = bytes + 1;
    TStringBuffer* b = TStringBuffer::Create(capacity);
    if (mBuffer) {
        std::memcpy(b->mText, mBuffer->mText, static_cast<std::size_t>(bytes) + 1);
        b->mCharCount.store(mBuffer->mCharCount.load(std::memory_order_relaxed), std::memory_order_relaxed);
        b->mByteLength.store(mBuffer->mByteLength.load(std::memory_order_relaxed), std::memory_order_relaxed);
    }
    Adopt(b);
}

std::int32_t TString::ResolveIndex(std::int32_t index) const {
    // With length 5, -2 becomes 3 and -9 is held at 0. A non-negative index is returned as it is,
    // even past the end, and callers check it against the length.
    if (index >= 0) return index;
    const std::int64_t i = static_cast<std::int64_t>(index) + Length();
    return i < 0 ? 0 : static_cast<std::int32_t>(i);
}

std::int32_t TString::ResolveStart(std::int32_t start, TStringFlags flags) const {
    // The default position is tested before negative indexes are resolved and means the last
    // character for a backward search, the first for a forward one. Other starts are capped at the
    // length, one past the last character.
    if (start == kDefaultPos) return flags.Has(TStringFlags::kBackwards) ? Length() - 1 : 0;
    return std::min(ResolveIndex(start), Length());
}

// ---- changing operations ----

void TString::EnsureCapacity(std::int32_t bytes) {
    if (!mBuffer || mBuffer->mCapacity < bytes) Reserve(bytes);
}

// The source bytes must not belong to this string's own buffer, since growing can free it. A chars
// of -1 means the caller doesn't know the count, and the total then becomes unknown too.
void TString::AppendBytes(const char* bytes, std::int32_t count, std::int32_t chars) {
    MakePrivate();
    const std::int32_t old = ByteLength();
    EnsureCapacity(old + count + 1);
    std::memcpy(mBuffer->mText + old, bytes, static_cast<std::size_t>(count));
    mBuffer->mText[old + count] = 0;
    mBuffer->mByteLength.store(old + count, std::memory_order_relaxed);
    const std::int32_t known = mBuffer->mCharCount.load(std::memory_order_relaxed);
    mBuffer->mCharCount.store(known >= 0 && chars >= 0 ? known + chars : -1, std::memory_order_relaxed);
}

TString& TString::operator+=(const TString& other) {
    if (other.IsEmpty()) return *this;
    const TString keep(other);  // keeps the source alive (and this one private) when both share a buffer
    AppendBytes(keep.mBuffer->mText, keep.ByteLength(), keep.mBuffer->mCharCount.load(std::memory_order_relaxed));
    return *this;
}

// The bytes are copied into a temporary first, so they may point into this string.
void TString::Append(const char* bytes, std::int32_t count) { *this += TString(bytes, count); }

void TString::AppendChar(std::uint32_t c) {
    if (c == 0) return;
    char bytes[4];
    const int n = Utf8Encode(c, bytes);
    if (n == 0) return;
    MakePrivate();
    const std::int32_t old = ByteLength();
    // Room for the longest UTF-8 character, 4 bytes, and the terminator.
    EnsureCapacity(old + 5);
    std::memcpy(mBuffer->mText + old, bytes, static_cast<std::size_t>(n));
    mBuffer->mText[old + n] = 0;
    mBuffer->mByteLength.store(old + n, std::memory_order_relaxed);
    const std::int32_t known = mBuffer->mCharCount.load(std::memory_order_relaxed);
    if (known >= 0) mBuffer->mCharCount.store(known + 1, std::memory_order_relaxed);
}

void TString::Insert(std::int32_t index, TString text) {
    if (text.IsEmpty()) return;
    const std::int32_t i = ResolveIndex(index);
    // At the front a new string is built; past the end, or without a buffer, the text is appended.
    // What remains below is a true insertion, with i above 0.
    if (i == 0) {
        *this = text + *this;
        return;
    }
    if (!mBuffer || i >= Length()) {
        *this += text;
        return;
    }
    MakePrivate();
    const std::int32_t old = ByteLength();
    const std::int32_t added = text.ByteLength();
    // Growing can exchange the buffer, so the pointer to the insertion point is taken only
    // afterwards.
    EnsureCapacity(old + added + 1);
    const std::uint32_t offset = mBuffer->ByteOffsetOf(i);
    char* at = mBuffer->mText + offset;
    // The tail moves with its terminator. Inserting "XY" at 1 in "abcd" moves 4 - 1 + 1 = 4 bytes
    // from offset 1 to 3, and the copy then gives "aXYbcd".
    std::memmove(at + added, at, static_cast<std::size_t>(old - static_cast<std::int32_t>(offset)) + 1);
    std::memcpy(at, text.CStr(), static_cast<std::size_t>(added));
    mBuffer->mByteLength.store(old + added, std::memory_order_relaxed);
    const std::int32_t known = mBuffer->mCharCount.load(std::memory_order_relaxed);
    const std::int32_t insertedChars = text.mBuffer->mCharCount.load(std::memory_order_relaxed);
    mBuffer->mCharCount.store(known >= 0 && insertedChars >= 0 ? known + insertedChars : -1, std::memory_order_relaxed);
    // The cache now points at i, the start of the inserted text; that pair is still true.
}

void TString::Erase(std::int32_t start, std::int32_t count) {
    if (IsEmpty()) return;
    const std::int32_t length = Length();
    if (start < 0) start = std::max(0, start + length);
    if (start >= length) return;
    MakePrivate();
    // A negative count means up to the end. The sum is made in 64 bits because start plus a very
    // large count would overflow 32.
    if (count < 0 || static_cast<std::int64_t>(start) + count >= length) {
        const std::uint32_t offset = mBuffer->ByteOffsetOf(start);
        mBuffer->mText[offset] = 0;
        mBuffer->mByteLength.store(static_cast<std::int32_t>(offset), std::memory_order_relaxed);
        mBuffer->mCharCount.store(start, std::memory_order_relaxed);
        // For a start above 0 the lookup has just put the cache at start. For start 0 it didn't,
        // and an old pair would point into text that is gone.
        if (mBuffer->CachedIndex() > static_cast<std::uint32_t>(start)) mBuffer->ResetCache();
        return;
    }
    if (count == 0) return;
    const std::int32_t bytes = ByteLength();
    const std::uint32_t from = mBuffer->ByteOffsetOf(start);
    const std::uint32_t removed = Utf8AdvanceChars(mBuffer->mText + from, static_cast<std::uint32_t>(count));
    char* at = mBuffer->mText + from;
    // Closes the gap, terminator included. Erasing 2 characters at 1 from "abcdef" moves 6 - 1 - 2
    // + 1 = 4 bytes and leaves "adef".
    std::memmove(at, at + removed, static_cast<std::size_t>(bytes) - from - removed + 1);
    mBuffer->mByteLength.store(bytes - static_cast<std::int32_t>(removed), std::memory_order_relaxed);
    mBuffer->mCharCount.store(length - count, std::memory_order_relaxed);
    if (mBuffer->CachedIndex() > static_cast<std::uint32_t>(start)) mBuffer->ResetCache();
}

void TString::Replace(TString find, TString replacement, TStringFlags flags, std::int32_t start) {
    MakePrivate();
    if (IsEmpty()) return;
    // An empty match never moves the scan on, so replacing "every" empty match would never end.
    if (find.IsEmpty() && flags.Has(TStringFlags::kAll)) return;
    // kPositionAfter is left out on purpose: the loop needs the position where the match begins,
    // not where it ends.
    const TStringFlags findFlags(flags.Value() &
                                 (TStringFlags::kIgnoreCase | TStringFlags::kBackwards | TStringFlags::kAtStartOnly));
    const bool backwards = flags.Has(TStringFlags::kBackwards);
    const std::int32_t findBytes = find.ByteLength();
    const std::int32_t findChars = find.Length();
    const std::int32_t replacementBytes = replacement.ByteLength();
    const std::int32_t replacementChars = replacement.Length();
    const std::int32_t d = replacementBytes - findBytes;
    for (;;) {
        const std::int32_t h = Find(find, findFlags, start);
        if (h == kNotFound) break;
        const std::uint32_t offset = mBuffer->ByteOffsetOf(h);
        const std::int32_t bytes = ByteLength();
        // Only a longer replacement needs room. The byte offset found above stays valid if the
        // buffer is exchanged, but a pointer would not, so it is formed after this.
        if (d > 0) EnsureCapacity(bytes + d + 1);
        char* at = mBuffer->mText + offset;
        // Shifts the tail by the difference in size. Replacing "one" by "three" in "one two" moves
        // 7 - 0 - 3 + 1 = 5 bytes from offset 3 to 5.
        if (d != 0)
            std::memmove(at + replacementBytes, at + findBytes,
                         static_cast<std::size_t>(bytes) - offset - static_cast<std::size_t>(findBytes) + 1);
        std::memcpy(at, replacement.CStr(), static_cast<std::size_t>(replacementBytes));
        mBuffer->mByteLength.store(bytes + d, std::memory_order_relaxed);
        const std::int32_t known = mBuffer->mCharCount.load(std::memory_order_relaxed);
        if (known >= 0) mBuffer->mCharCount.store(known + replacementChars - findChars, std::memory_order_relaxed);
        if (mBuffer->CachedIndex() > static_cast<std::uint32_t>(h)) mBuffer->ResetCache();
        if (!flags.Has(TStringFlags::kAll)) break;
        if (backwards) {
            if (h == 0) break;  // a start of -1 would count from the end again
            start = h - 1;
        } else {
            // Goes on behind the inserted text, so a replacement that contains the searched text
            // is not searched again: "a" to "aa" in "aba" ends as "aabaa".
            start = h + replacementChars;
        }
    }
}

void TString::ToLower() {
    MakePrivate();
    if (!mBuffer) return;
    // Only ASCII letters change, byte for byte, so both lengths and the offset cache remain true
    // and need no update.
    for (char* p = mBuffer->mText; *p; ++p) *p = static_cast<char>(LowerAscii(static_cast<unsigned char>(*p)));
}

// ---- new strings and values ----

bool TString::EndsWith(const char* tail) const {
    // Compares bytes, with case. The length test comes first so that the pointer can't start
    // before the text.
    const std::size_t n = std::strlen(tail), length = static_cast<std::size_t>(ByteLength());
    return length >= n && std::memcmp(CStr() + length - n, tail, n) == 0;
}

TString TString::Lowered() const {
    // The copy shares the buffer until ToLower makes it private, so this string keeps its case.
    TString lowered = *this;
    lowered.ToLower();
    return lowered;
}

TString TString::operator+(const TString& other) const {
    const std::int32_t a = ByteLength();
    const std::int32_t b = other.ByteLength();
    TStringBuffer* buffer = TStringBuffer::Create(a + b + 1);
    std::memcpy(buffer->mText, CStr(), static_cast<std::size_t>(a));
    std::memcpy(buffer->mText + a, other.CStr(), static_cast<std::size_t>(b) + 1);
    buffer->mByteLength.store(a + b, std::memory_order_relaxed);
    // A missing buffer counts as 0 characters; an uncounted one makes the sum unknown.
    const std::int32_t ca = mBuffer ? mBuffer->mCharCount.load(std::memory_order_relaxed) : 0;
    const std::int32_t cb = other.mBuffer ? other.mBuffer->mCharCount.load(std::memory_order_relaxed) : 0;
    buffer->mCharCount.store(ca >= 0 && cb >= 0 ? ca + cb : -1, std::memory_order_relaxed);
    return TString(buffer);
}

TString TString::operator+(std::uint32_t c) const {
    TString result(*this);
    result.AppendChar(c);
    return result;
}

TString TString::Substring(std::int32_t start, std::int32_t count) const {
    if (IsEmpty()) return TString();
    PrepareIndexedRead();
    const std::int32_t length = Length();
    const std::int32_t s = ResolveIndex(start);
    if (s >= length) return TString();
    // A count of -1 means the rest of the text. Comparing with length - s avoids adding s and
    // count, which could overflow.
    if (count == -1 || count > length - s) count = length - s;
    if (count <= 0) return TString();
    const std::uint32_t offset = mBuffer->ByteOffsetOf(s);
    // Characters are turned into bytes here: from "héllo", start 1 and count 3 give offset 1 and 4
    // bytes, "éll".
    const std::uint32_t bytes = Utf8AdvanceChars(mBuffer->mText + offset, static_cast<std::uint32_t>(count));
    TStringBuffer* buffer = TStringBuffer::Create(static_cast<std::int32_t>(bytes) + 1);
    std::memcpy(buffer->mText, mBuffer->mText + offset, bytes);
    buffer->mText[bytes] = 0;
    buffer->mCharCount.store(count, std::memory_order_relaxed);
    buffer->mByteLength.store(static_cast<std::int32_t>(bytes), std::memory_order_relaxed);
    return TString(buffer);
}

std::int32_t TString::FindChar(std::uint32_t c, TStringFlags flags, std::int32_t start) const {
    if (IsEmpty()) return kNotFound;
    const std::int32_t length = Length();
    const bool backwards = flags.Has(TStringFlags::kBackwards);
    std::int32_t n = ResolveStart(start, flags);
    // A start past the end finds nothing forwards, while a backward search begins at the last
    // character.
    if (n >= length) {
        if (!backwards) return kNotFound;
        n = length - 1;
    }
    const bool ignoreCase = flags.Has(TStringFlags::kIgnoreCase);
    if (ignoreCase && c < 128) c = ToLowerChar(c);
    const std::int32_t after = flags.Has(TStringFlags::kPositionAfter) ? 1 : 0;
    const std::int32_t step = backwards ? -1 : 1;
    for (std::int32_t pos = n; pos >= 0 && pos < length; pos += step) {
        std::uint32_t ch = GetChar(pos);
        if (ch == 0) break;
        if (ignoreCase && ch < 128) ch = ToLowerChar(ch);
        if (ch == c) return pos + after;
        if (flags.Has(TStringFlags::kAtStartOnly)) break;
    }
    return kNotFound;
}

// Expects a valid pos and, when case is ignored, a needle that Find has already lowered. The plain
// comparison stops at the terminator, so a needle reaching past the end doesn't match.
bool TString::MatchAt(std::int32_t pos, const TString& needle, std::int32_t needleChars, bool ignoreCase) const {
    if (!ignoreCase) {
        const std::uint32_t offset = mBuffer->ByteOffsetOf(pos);
        return std::strncmp(mBuffer->mText + offset, needle.CStr(), static_cast<std::size_t>(needle.ByteLength())) == 0;
    }
    for (std::int32_t k = 0; k < needleChars; ++k) {
        std::uint32_t ch = GetChar(pos + k);
        if (ch < 128) ch = ToLowerChar(ch);
        if (ch != needle.GetChar(k)) return false;
    }
    return true;
}

std::int32_t TString::Find(TString needle, TStringFlags flags, std::int32_t start) const {
    if (IsEmpty()) return kNotFound;
    PrepareIndexedRead();
    const std::int32_t length = Length();
    const bool backwards = flags.Has(TStringFlags::kBackwards);
    std::int32_t n = ResolveStart(start, flags);
    if (n >= length) {
        if (!backwards) return kNotFound;
        n = length - 1;
    }
    const std::int32_t needleChars = needle.Length();
    // One past the last position where the needle still fits: length 5 and a needle of 2 give 4,
    // so 0 to 3 are tried. A longer needle gives 0 or less and the forward loop doesn't run.
    const std::int32_t last = length - needleChars + 1;
    const std::int32_t after = flags.Has(TStringFlags::kPositionAfter) ? needleChars : 0;
    const bool ignoreCase = flags.Has(TStringFlags::kIgnoreCase);
    // The needle was passed by value, so lowering it leaves the caller's string alone.
    if (ignoreCase) needle.ToLower();
    const bool startOnly = flags.Has(TStringFlags::kAtStartOnly);
    if (backwards) {
        for (std::int32_t pos = n; pos >= 0; --pos) {
            if (GetChar(pos) == 0) break;
            if (MatchAt(pos, needle, needleChars, ignoreCase)) return pos + after;
            if (startOnly) break;
        }
    } else {
        for (std::int32_t pos = n; pos < last; ++pos) {
            if (GetChar(pos) == 0) break;
            if (MatchAt(pos, needle, needleChars, ignoreCase)) return pos + after;
            if (startOnly) break;
        }
    }
    return kNotFound;
}

namespace {

std::int32_t FindMembership(const TString& text, const TString& set, std::int32_t start, bool wantInSet) {
    if (text.IsEmpty()) return TString::kNotFound;
    const std::int32_t length = text.Length();
    const std::int32_t s = text.ResolveStart(start, TStringFlags());
    if (s >= length) return TString::kNotFound;
    // No character belongs to an empty set, so the first one outside it is the one at the start.
    if (set.IsEmpty()) return wantInSet ? TString::kNotFound : s;
    std::vector<std::uint32_t> members;
    members.reserve(static_cast<std::size_t>(set.ByteLength()));
    const char* p = set.CStr();
    // Steps through the set by pointer, which needs no index lookup. Sorting then allows a binary
    // search per text character; duplicates in the set do no harm.
    for (std::int32_t i = 0, n = set.Length(); i < n; ++i) {
        members.push_back(Utf8Decode(p));
        p += Utf8AdvanceChars(p, 1);
    }
    std::sort(members.begin(), members.end());
    for (std::int32_t i = s; i < length; ++i) {
        const bool inSet = std::binary_search(members.begin(), members.end(), text.GetChar(i));
        if (inSet == wantInSet) return i;
    }
    return TString::kNotFound;
}

}  // namespace

std::int32_t TString::FindFirstOf(const TString& set, std::int32_t start) const {
    return FindMembership(*this, set, start, true);
}

std::int32_t TString::FindFirstNotOf(const TString& set, std::int32_t start) const {
    return FindMembership(*this, set, start, false);
}

// Plain byte order, independent of the collation function that Compare may use.
bool TByteOrder::operator()(const TString& a, const TString& b) const { return std::strcmp(a.CStr(), b.CStr()) < 0; }

std::int8_t TString::Compare(const TString& other, TStringFlags flags) const {
    // One shared buffer, or none on either side, is equal without looking at the text. A missing
    // buffer also equals a buffer with empty text.
    if (mBuffer == other.mBuffer) return 0;
    if (!mBuffer) return other.IsEmpty() ? 0 : -1;
    if (!other.mBuffer) return IsEmpty() ? 0 : 1;
    const int r = CollateCompare(mBuffer->mText, other.mBuffer->mText, flags.Has(TStringFlags::kIgnoreCase));
    // Reduced to -1, 0 or 1 before narrowing: a collation result of 256 cast straight to 8 bits
    // would become 0, meaning equal.
    return static_cast<std::int8_t>(r < 0 ? -1 : r > 0 ? 1 : 0);
}

bool TString::operator==(const TString& other) const {
    // Different byte lengths settle the answer without a collation call.
    return ByteLength() == other.ByteLength() && Compare(other) == 0;
}

namespace {

// The text from the character at index, or null when the conversion gives 0.
const char* NumberText(const TString& s, TStringBuffer* buffer, std::int32_t index) {
    // Callers run PrepareIndexedRead before they pass the buffer, because that call may exchange
    // it and the offset lookup here uses its cache.
    if (!buffer) return nullptr;
    const std::int32_t i = s.ResolveIndex(index);
    if (i != 0 && i >= s.Length()) return nullptr;
    return buffer->mText + buffer->ByteOffsetOf(i);
}

}  // namespace

std::int32_t TString::ToInt(std::int32_t index) const {
    PrepareIndexedRead();
    const char* text = NumberText(*this, mBuffer, index);
    if (!text) return 0;
    // atoi saturates on overflow, as the engine's original C library did.
    const long long v = std::strtoll(text, nullptr, 10);
    // "3000000000" gives 2147483647.
    return static_cast<std::int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

std::uint32_t TString::ToULong(std::int32_t index, std::int32_t base) const {
    PrepareIndexedRead();
    const char* text = NumberText(*this, mBuffer, index);
    if (!text) return 0;
    // A 32-bit strtoul: out-of-range magnitudes give the maximum, negative ones wrap.
    const char* p = text;
    while (IsSpaceChar(static_cast<unsigned char>(*p))) ++p;
    // The sign is taken off by hand so that the range check sees the bare magnitude: "-5" becomes
    // 4294967291, while "-4294967296" is out of range and gives the maximum.
    const bool negative = *p == '-';
    if (negative || *p == '+') ++p;
    // strtoull sets errno on overflow but doesn't clear it on success, so an old ERANGE would be
    // mistaken for a new one.
    errno = 0;
    const unsigned long long magnitude = std::strtoull(p, nullptr, base);
    if (errno == ERANGE || magnitude > UINT32_MAX) return UINT32_MAX;
    const auto v = static_cast<std::uint32_t>(magnitude);
    return negative ? static_cast<std::uint32_t>(0u - v) : v;
}

float TString::ToFloat(std::int32_t index) const {
    PrepareIndexedRead();
    const char* text = NumberText(*this, mBuffer, index);
    if (!text) return 0.0f;
    // If CLocale gives no locale, strtod is used instead and the decimal point follows the current
    // locale.
    const locale_t c = CLocale();
    return static_cast<float>(c ? strtod_l(text, nullptr, c) : std::strtod(text, nullptr));
}

TString TString::Printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    TString result = VPrintf(format, args);
    va_end(args);
    return result;
}

TString TString::VPrintf(const char* format, va_list args) {
    // Held until the function returns, so both formatting passes run under the same locale and the
    // measured length fits the second.
    TCLocaleScope cLocale;
    char stack[4096];
    va_list again;
    // The first vsnprintf uses up args; a second pass needs its own copy, which each way out must
    // end.
    va_copy(again, args);
    const int n = std::vsnprintf(stack, sizeof stack, format, args);
    if (n < 0) {
        va_end(again);
        return TString();
    }
    // n leaves out the terminator, so 4095 bytes still fit the stack buffer and 4096 take the
    // second pass into a heap buffer of n + 1 bytes.
    if (n < static_cast<int>(sizeof stack)) {
        va_end(again);
        return TString(stack);
    }
    TString result;
    result.Reserve(n + 1);
    std::vsnprintf(result.mBuffer->mText, static_cast<std::size_t>(n) + 1, format, again);
    va_end(again);
    return result;
}

// ---- comparison ----

void SetCollateLoader(TCollateLoader loader) { gCollateLoader.store(loader, std::memory_order_release); }

// The loader is asked once, at the first comparison in the program, and its answer is kept. A
// loader set after that has no effect, so SetCollateLoader must come before any comparison.
int CollateCompare(const char* a, const char* b, bool ignoreCase) {
    static const TCollateFunction collate = [] {
        const TCollateLoader loader = gCollateLoader.load(std::memory_order_acquire);
        return loader ? loader() : nullptr;
    }();
    if (collate) return collate(a, b);
    // Without a collation function the bytes decide. They are compared unsigned, which for UTF-8
    // gives code point order; signed bytes would put non-ASCII text before ASCII.
    const auto* p = reinterpret_cast<const unsigned char*>(a);
    const auto* q = reinterpret_cast<const unsigned char*>(b);
    for (;; ++p, ++q) {
        const unsigned char x = ignoreCase ? LowerAscii(*p) : *p;
        const unsigned char y = ignoreCase ? LowerAscii(*q) : *q;
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
}

}  // namespace TS50
