/*
 * Reads the small HTML-like markup inside a text, one tag at a time, and keeps the styling it
 * leaves in force. ParseTag has ReadTag copy the tag into a normalised string, picks a branch with
 * IsTag, takes values out with GetAttribute, and then changes the state or fills the result for
 * the layout. Fonts and alignments are stacks, so a closing tag brings back what was there before;
 * bold, italic and underline are plain switches. Reset has to run before the first tag of a
 * layout, because the state carries over from call to call.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/base/utf8.h"
#include "core/text/textgraphic.h"

namespace TS50 {
namespace {

TColor FromBytes(unsigned r, unsigned g, unsigned b, unsigned a) {
    TColor c;
    c.SetBytes(r & 0xFF, g & 0xFF, b & 0xFF, a & 0xFF);
    return c;
}

std::uint32_t ParseHex(const std::string& value) {
    const char* text = value.c_str();
    if (*text == '#') ++text;
    // strtoul stops at the first character that is not a hex digit, so a value without digits
    // gives 0.
    return static_cast<std::uint32_t>(std::strtoul(text, nullptr, 16));
}

// Six hex digits are red, green and blue; alpha is 255.
TColor ParseColour(const std::string& value) {
    const std::uint32_t n = ParseHex(value);
    return FromBytes(n >> 16, n >> 8, n, 255);
}

// The font tag's colour: exactly eight characters (a leading '#' counted) carry alpha in the low byte.
TColor ParseFontColour(const std::string& value) {
    const std::uint32_t n = ParseHex(value);
    // "FF800080" is red 255, green 128, blue 0 with alpha 128; "#FF8000" has seven characters and
    // gives the same colour with alpha 255.
    if (value.size() == 8) return FromBytes(n >> 24, n >> 16, n >> 8, n);
    return FromBytes(n >> 16, n >> 8, n, 255);
}

// A whole number as atoi reads it, held to the range.
int ParseInt(const std::string& value, int low, int high) {
    // strtoll saturates instead of overflowing, so a huge number still ends at a bound. "12px"
    // reads as 12 and a word as 0, before the range is applied.
    const long long n = std::strtoll(value.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long long>(n, low, high));
}

// Like TString's code-point constructor, a 0 or a refused code point adds nothing, without a string per character.
void AppendUtf8(std::string& out, char32_t c) {
    char bytes[4];
    if (c != 0) out.append(bytes, static_cast<std::size_t>(Utf8Encode(static_cast<std::uint32_t>(c), bytes)));
}

}  // namespace

void TTextMarkupState::Reset(const TString& face, int size, const TColor& colour) {
    for (TTextFontState& f : fonts) f = TTextFontState();
    // Entry 0 of both stacks belongs to the graphic itself. Opening tags raise the depth before
    // they store, so they never overwrite it.
    fonts[0] = TTextFontState{face, size, colour, false};
    fontDepth = 0;
    bold = italic = underline = false;
    for (int& a : alignment) a = 0;
    alignment[0] = -1;
    alignDepth = 0;
    linkId = TString();
    hoverColour = TColor();
    outlineWidth = 0.0f;
    outlineColour = TColor();
    wideTrack = 0;
}

// The length counts source characters, dropped spaces included, so it can exceed the size of the
// copy: <Font Size="12"> becomes <fontsize="12"> with a length of 16.
std::string TTextMarkupState::ReadTag(const std::u32string& text, std::size_t position, int* length) {
    std::string tag;
    bool quoted = false, lower = true;
    int copied = 0;
    for (std::size_t i = position; i < text.size(); ++i) {
        const char32_t c = text[i];
        ++copied;
        if (c == '"' || c == '\'') quoted = !quoted;
        if (c == '=') lower = false;
        if (c == ' ') lower = true;
        if (c != ' ' || quoted) {
            if (lower && c < 0x80)
                tag += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            else
                AppendUtf8(tag, c);
        }
        // A '>' ends the tag even between quotes. An overlong tag is cut at the limit and returned
        // as it stands, so one stray '<' cannot swallow a long text.
        if (c == '>' || copied >= kMaxTagLength) {
            *length = copied;
            return tag;
        }
    }
    *length = 0;
    return std::string();
}

bool TTextMarkupState::IsTag(const std::string& tag, const char* name) {
    // The size test comes first because compare throws when its start lies past the end, as it
    // would for an empty tag.
    return tag.size() > 1 && tag.compare(1, std::strlen(name), name) == 0;
}

bool TTextMarkupState::GetAttribute(const std::string& tag, const char* name, std::string* value) {
    const std::size_t at = tag.find(name);
    if (at == std::string::npos) return false;
    const std::size_t after = at + std::strlen(name);
    // The closing mark has to be of the same kind as the opening one. The value is written only on
    // success.
    for (const char quote : {'"', '\''}) {
        const std::size_t open = tag.find(quote, after);
        if (open == std::string::npos) continue;
        const std::size_t close = tag.find(quote, open + 1);
        if (close == std::string::npos) continue;
        *value = tag.substr(open + 1, close - open - 1);
        return true;
    }
    return false;
}

// Apart from the tab position and the length, result fields are touched only by the tags that need
// them, so the caller should pass a fresh result for each tag.
bool TTextMarkupState::ParseTag(const std::u32string& text, std::size_t position, TTextTagResult* result) {
    result->tabPosition = 0;
    if (position >= text.size() || text[position] != '<') return false;
    int length = 0;
    const std::string tag = ReadTag(text, position, &length);
    if (length == 0) return false;
    result->length = length;
    std::string value;
    // Beyond the stored depth only the counter moves, which keeps later closing tags matched to
    // their openings.
    auto pushAlignment = [&](int a) {
        ++alignDepth;
        if (alignDepth < kDepth) alignment[alignDepth] = a;
        result->alignChanged = true;
    };
    auto popAlignment = [&] {
        if (alignDepth > 0) --alignDepth;
        result->alignChanged = true;
    };
    // IsTag tests a prefix, so "br" has to be tried before "b", which would match it too.
    if (IsTag(tag, "br")) {
        result->lineBreak = true;
        if (GetAttribute(tag, "pad", &value)) result->pad = ParseInt(value, -kMaxTextOffset, kMaxTextOffset);
    } else if (IsTag(tag, "/p")) {
        result->lineBreak = true;
    } else if (IsTag(tag, "a")) {
        if (GetAttribute(tag, "id", &value)) linkId = TString(value.c_str());
        // Without a colour of its own a link hovers in the font colour in force at this tag.
        hoverColour = GetAttribute(tag, "color", &value) ? ParseColour(value) : CurrentFont().colour;
    } else if (IsTag(tag, "/a")) {
        linkId = TString();
        hoverColour = CurrentFont().colour;
    } else if (IsTag(tag, "b")) {
        bold = true;
    } else if (IsTag(tag, "/b")) {
        bold = false;
    } else if (IsTag(tag, "i")) {
        italic = true;
    } else if (IsTag(tag, "/i")) {
        italic = false;
    } else if (IsTag(tag, "u")) {
        underline = true;
    } else if (IsTag(tag, "/u")) {
        underline = false;
    } else if (IsTag(tag, "cursor")) {
        result->cursor = true;
    } else if (IsTag(tag, "center")) {
        pushAlignment(1);
    } else if (IsTag(tag, "left")) {
        pushAlignment(0);
    } else if (IsTag(tag, "right")) {
        pushAlignment(2);
    } else if (IsTag(tag, "/center") || IsTag(tag, "/left") || IsTag(tag, "/right")) {
        popAlignment();
    } else if (IsTag(tag, "font")) {
        // Past the stack's depth the counter keeps counting and the deepest stored entry stays in force.
        TTextFontState entry = CurrentFont();
        // The entry starts as a copy of the current font, so attributes the tag leaves out are
        // inherited, the markup mark on the face included.
        if (GetAttribute(tag, "size", &value)) entry.size = ParseInt(value, 0, kMaxFontSize);
        if (GetAttribute(tag, "color", &value)) entry.colour = ParseFontColour(value);
        if (GetAttribute(tag, "face", &value)) {
            entry.face = TString(value.c_str());
            entry.faceFromMarkup = true;
        }
        ++fontDepth;
        if (fontDepth < kDepth) fonts[fontDepth] = entry;
    } else if (IsTag(tag, "/font")) {
        if (fontDepth > 0) --fontDepth;
    } else if (IsTag(tag, "outline")) {
        if (GetAttribute(tag, "color", &value)) outlineColour = ParseColour(value);
        // No track attribute means 0, while a value other than wide or narrow leaves the earlier
        // setting alone.
        if (!GetAttribute(tag, "track", &value))
            wideTrack = 0;
        else if (value == "wide")
            wideTrack = 1;
        else if (value == "narrow")
            wideTrack = 0;
        outlineWidth =
            GetAttribute(tag, "size", &value) ? static_cast<float>(ParseInt(value, 0, kMaxOutlineWidth)) : 2.0f;
    } else if (IsTag(tag, "/outline")) {
        outlineWidth = 0.0f;
        outlineColour = TColor();
        wideTrack = 0;
    } else if (IsTag(tag, "tab")) {
        if (GetAttribute(tag, "pos", &value))
            result->tabPosition = ParseInt(value, -kMaxTextOffset, kMaxTextOffset) * 4;
    }
    // An unknown tag is still consumed and changes nothing.
    return true;
}

}  // namespace TS50
