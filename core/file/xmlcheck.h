#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/base/tstring.h"

class TiXmlDocument;
class TiXmlElement;

namespace TS50 {

// The gate every XML reader of the engine passes its text through. The parser recurses once per element level
// and trusts its input, so a file from the data folders or a server is measured first: no larger than
// kMaxXmlBytes, no deeper than kMaxXmlDepth elements.
constexpr std::size_t kMaxXmlBytes = 16u << 20;
constexpr int kMaxXmlDepth = 256;

// The deepest element nesting the parser reaches on the NUL-terminated text (parsed as UTF-8), found without
// recursion by walking the text as the parser does. Never less than what the parser reaches; it may be more
// after a point where the parser would stop with an error.
int MeasureXmlDepth(const char* text);

// Parses size bytes of XML text (UTF-8; a NUL ends it early) into the document. A text over the limits is
// refused with a log line naming what it is, and the document stays empty. True when the document parsed
// without error; on a parse error document.Error() is set and the caller reports it in its own words.
bool ParseXml(TiXmlDocument& document, const char* text, std::size_t size, const TString& what);

// True when the data begins with the "ZXML" tag of packed XML.
bool IsPackedXml(const void* data, std::size_t size);
// Inflates XML packed behind a "ZXML" header (the tag, then the packed and the unpacked size as little-endian
// 32-bit numbers, then the zlib stream). False when the header is cut short, a size does not fit the data or
// maxUnpacked, or zlib reports damage; then why (when given) says which, for the caller's log line.
bool UnpackXml(const void* data, std::size_t size, std::size_t maxUnpacked, std::string& text, TString* why = nullptr);
// The element's attribute value; empty when it has none of that name.
TString XmlAttribute(const TiXmlElement& element, const char* name);
// The attribute read as a decimal number held to the int32 range; 0 when absent or not a number.
std::int32_t XmlIntAttribute(const TiXmlElement& element, const char* name);

}  // namespace TS50
