#include "core/file/xmlcheck.h"

#include <tinyxml.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/base/debuglog.h"

namespace TS50 {

namespace {

// The parser steps over a UTF-8 sequence by its lead byte without looking for the end of the text, so it may
// read up to three bytes past the terminator.
constexpr std::size_t kTextPadding = 4;

constexpr std::size_t kPackedHeaderSize = 12;

std::uint32_t ReadLittleEndian(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}

// The walk below follows the parser's own reading rules step by step (names, quoted values, entities, UTF-8
// lead bytes, comments, CDATA, declarations and unknown tags), so that it agrees with the parser on where each
// element opens and closes: a text whose closing tags hide where the parser sees none would otherwise pass.
class TDepthWalk {
public:
    int Run(const char* text);

private:
    static bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) || c == '\n' || c == '\r'; }
    static bool IsAlpha(char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 127 ? std::isalpha(byte) != 0 : true;
    }
    static bool IsNameChar(char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 127 ? std::isalnum(byte) != 0 : true) || c == '_' || c == '-' || c == '.' || c == ':';
    }
    static bool StartsWith(const char* p, const char* tag) { return std::strncmp(p, tag, std::strlen(tag)) == 0; }
    static bool StartsWithNoCase(const char* p, const char* tag) {
        for (; *tag; ++p, ++tag) {
            if (!*p || std::tolower(static_cast<unsigned char>(*p)) != *tag) return false;
        }
        return true;
    }

    static const char* SkipSpace(const char* p);
    static const char* NextChar(const char* p);
    static const char* Entity(const char* p);
    static const char* QuotedText(const char* p, char quote);
    static const char* Attribute(const char* p);
    static const char* Text(const char* p);
    static const char* Declaration(const char* p);
    static const char* Unknown(const char* p);
    static const char* StartTag(const char* p, bool* opened);
};

// Blanks and the three byte-order marks; null at the end of the text.
const char* TDepthWalk::SkipSpace(const char* p) {
    if (!p || !*p) return nullptr;
    while (*p) {
        const auto* u = reinterpret_cast<const unsigned char*>(p);
        if (u[0] == 0xEF && ((u[1] == 0xBB && u[2] == 0xBF) || (u[1] == 0xBF && (u[2] == 0xBE || u[2] == 0xBF)))) {
            p += 3;
        } else if (IsSpace(*p)) {
            ++p;
        } else {
            break;
        }
    }
    return p;
}

// One character of text or of a quoted value; null where the parser fails.
const char* TDepthWalk::NextChar(const char* p) {
    const int length = TiXmlBase::utf8ByteTable[static_cast<unsigned char>(*p)];
    if (length == 1) return *p == '&' ? Entity(p) : p + 1;
    if (length <= 0) return nullptr;
    // A sequence cut by the end of the text sends the parser past it: it stops there with an error.
    for (int i = 1; i < length; ++i) {
        if (!p[i]) return nullptr;
    }
    return p + length;
}

// A character reference runs to the first ';' and is read backwards from there, so everything between "&#x"
// and the last 'x' before the ';' is stepped over unread.
const char* TDepthWalk::Entity(const char* p) {
    if (p[1] == '#' && p[2]) {
        const bool hex = p[2] == 'x';
        if (hex && !p[3]) return nullptr;
        const char* q = std::strchr(p + (hex ? 3 : 2), ';');
        if (!q) return nullptr;
        const char* end = q + 1;
        for (--q; *q != (hex ? 'x' : '#'); --q) {
            const bool digit =
                (*q >= '0' && *q <= '9') || (hex && ((*q >= 'a' && *q <= 'f') || (*q >= 'A' && *q <= 'F')));
            if (!digit) return nullptr;
        }
        return end;
    }
    for (const char* name : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"}) {
        if (StartsWith(p, name)) return p + std::strlen(name);
    }
    return p + 1;
}

// After the opening quote: just past the closing one, null when the text ends first or right after it.
const char* TDepthWalk::QuotedText(const char* p, char quote) {
    while (p && *p && *p != quote) p = NextChar(p);
    if (!p || !*p) return nullptr;
    ++p;
    return *p ? p : nullptr;
}

// name = value, the value quoted or a run up to a blank, '/' or '>'; null where the parser fails.
const char* TDepthWalk::Attribute(const char* p) {
    p = SkipSpace(p);
    if (!p || !*p || !(IsAlpha(*p) || *p == '_')) return nullptr;
    while (*p && IsNameChar(*p)) ++p;
    if (!*p) return nullptr;
    p = SkipSpace(p);
    if (!p || *p != '=') return nullptr;
    p = SkipSpace(p + 1);
    if (!p || !*p) return nullptr;
    if (*p == '\'' || *p == '"') return QuotedText(p + 1, *p);
    for (; *p && !IsSpace(*p) && *p != '/' && *p != '>'; ++p) {
        if (*p == '\'' || *p == '"') return nullptr;
    }
    return p;
}

// Element content up to the next '<' (left at it); null where the parser fails.
const char* TDepthWalk::Text(const char* p) {
    p = SkipSpace(p);
    while (p && *p && *p != '<') p = IsSpace(*p) ? p + 1 : NextChar(p);
    if (!p || !*p || !p[1]) return nullptr;
    return p;
}

// "<?xml" and its version, encoding and standalone values, up to the first '>' outside them.
const char* TDepthWalk::Declaration(const char* p) {
    p += 5;
    while (p && *p) {
        if (*p == '>') return p + 1;
        p = SkipSpace(p);
        if (p && *p &&
            (StartsWithNoCase(p, "version") || StartsWithNoCase(p, "encoding") || StartsWithNoCase(p, "standalone"))) {
            p = Attribute(p);
        } else {
            while (p && *p && *p != '>' && !IsSpace(*p)) ++p;
        }
    }
    return nullptr;
}

const char* TDepthWalk::Unknown(const char* p) {
    ++p;
    while (*p && *p != '>') ++p;
    return *p == '>' ? p + 1 : p;
}

// An element's start tag from its '<': just past it, with opened false for an empty element; null where the
// parser fails.
const char* TDepthWalk::StartTag(const char* p, bool* opened) {
    p = SkipSpace(p + 1);
    if (!p || !(IsAlpha(*p) || *p == '_')) return nullptr;
    while (*p && IsNameChar(*p)) ++p;
    if (!*p) return nullptr;
    for (;;) {
        p = SkipSpace(p);
        if (!p || !*p) return nullptr;
        if (*p == '/') {
            if (p[1] != '>') return nullptr;
            *opened = false;
            return p + 2;
        }
        if (*p == '>') {
            *opened = true;
            return p + 1;
        }
        p = Attribute(p);
        if (!p || !*p) return nullptr;
    }
}

int TDepthWalk::Run(const char* text) {
    int depth = 0;
    int deepest = 0;
    const char* p = SkipSpace(text);
    while (p && *p) {
        if (depth > 0 && *p != '<') {
            p = Text(p);
            if (!p) break;
        } else if (depth > 0 && p[1] == '/') {
            // The open element's end tag, or an error that stops the parser.
            p = std::strchr(p, '>');
            if (!p) break;
            ++p;
            --depth;
        } else if (*p != '<') {
            break;  // text outside the root ends the document
        } else if (StartsWithNoCase(p, "<?xml")) {
            p = Declaration(p);
        } else if (StartsWith(p, "<!--")) {
            const char* end = std::strstr(p + 4, "-->");
            p = end ? end + 3 : p + std::strlen(p);
        } else if (StartsWith(p, "<![CDATA[")) {
            const char* end = std::strstr(p + 9, "]]>");
            p = end && end[3] ? end + 3 : nullptr;
        } else if (IsAlpha(p[1]) || p[1] == '_') {
            bool opened = false;
            p = StartTag(p, &opened);
            deepest = std::max(deepest, depth + 1);
            if (p && opened) ++depth;
        } else {
            p = Unknown(p);
        }
        p = SkipSpace(p);
    }
    return deepest;
}

}  // namespace

int MeasureXmlDepth(const char* text) { return text ? TDepthWalk().Run(text) : 0; }

bool IsPackedXml(const void* data, std::size_t size) { return size >= 4 && std::memcmp(data, "ZXML", 4) == 0; }

bool UnpackXml(const void* data, std::size_t size, std::size_t maxUnpacked, std::string& text, TString* why) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (size < kPackedHeaderSize) {
        if (why) *why = "its packed header is cut short";
        return false;
    }
    const std::uint32_t packed = ReadLittleEndian(bytes + 4), unpacked = ReadLittleEndian(bytes + 8);
    if (packed > size - kPackedHeaderSize || unpacked > maxUnpacked) {
        if (why) *why = TString::Format("packed size %u or unpacked size %u does not fit", packed, unpacked);
        return false;
    }
    std::string out(unpacked, '\0');
    uLongf length = unpacked;
    const int result = uncompress(reinterpret_cast<Bytef*>(out.data()), &length, bytes + kPackedHeaderSize, packed);
    if (result != Z_OK) {
        if (why) *why = TString::Format("its packed text is damaged (zlib %d)", result);
        return false;
    }
    out.resize(length);
    text.swap(out);
    return true;
}

bool ParseXml(TiXmlDocument& document, const char* text, std::size_t size, const TString& what) {
    document.Clear();
    document.ClearError();
    if (size > kMaxXmlBytes) {
        DebugOut(TString::Format("XML %s refused: %lu bytes, more than the %lu allowed", what,
                                 static_cast<unsigned long>(size), static_cast<unsigned long>(kMaxXmlBytes)));
        return false;
    }
    // The parser would read on behind a NUL inside the text: it ends the text here, as it does for the walk.
    size = static_cast<std::size_t>(std::find(text, text + size, '\0') - text);
    std::vector<char> padded(size + kTextPadding, 0);
    if (size > 0) std::memcpy(padded.data(), text, size);
    const int depth = MeasureXmlDepth(padded.data());
    if (depth > kMaxXmlDepth) {
        DebugOut(TString::Format("XML %s refused: elements nested more than %d deep", what, kMaxXmlDepth));
        return false;
    }
    // Always read as UTF-8, the encoding the walk above follows.
    document.Parse(padded.data(), nullptr, TIXML_ENCODING_UTF8);
    return !document.Error();
}

TString XmlAttribute(const TiXmlElement& element, const char* name) {
    const char* value = element.Attribute(name);
    return TString(value ? value : "");
}

std::int32_t XmlIntAttribute(const TiXmlElement& element, const char* name) {
    const char* text = element.Attribute(name);
    if (!text) return 0;
    const long long value = std::strtoll(text, nullptr, 10);
    return static_cast<std::int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

}  // namespace TS50
