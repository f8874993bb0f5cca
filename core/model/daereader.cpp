/*
 * Turns the source elements of a Collada document into typed tables that the rest of the reader
 * looks up by id. Text helpers split element text into numbers and words. ReadSource stores a
 * source's arrays first and then resolves its accessor against them, so a source record holds only
 * a pointer into a stored array plus the layout for reading it. The Find methods then hand out
 * those records, null when the id is unknown for that kind. The constructor settles the texture
 * folder and unit scale before it starts the geometry, scene and animation steps.
 */
#include "core/model/daereader.h"

#include <tinyxml.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/base/debuglog.h"
#include "core/file/xmlcheck.h"
#include "core/model/daexml.h"

namespace TS50 {

namespace {

// Collada's parameter types that take more than one value; every other type takes one.
constexpr TDaeNamedValue kWideParamTypes[] = {
    {"bool2", 2},    {"bool3", 3},     {"bool4", 4},     {"float2", 2},   {"float3", 3},   {"float4", 4},
    {"float2x2", 4}, {"float2x3", 6},  {"float2x4", 8},  {"float3x2", 6}, {"float3x3", 9}, {"float3x4", 12},
    {"float4x2", 8}, {"float4x3", 12}, {"float4x4", 16}, {"float7", 7},   {"int2", 2},     {"int3", 3},
    {"int4", 4},     {"int2x2", 4},    {"int3x3", 9},    {"int4x4", 16},
};

// The cast matters because std::isspace is undefined for negative values, which a plain char can
// hold for non-ASCII bytes.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

// GetText gives null when the element has no leading text; the empty string lets callers pass the
// result straight to strlen or strtof.
const char* DaeText(const TiXmlElement& element) {
    const char* text = element.GetText();
    return text ? text : "";
}

const char* DaeChildText(const TiXmlElement& element, const char* child) {
    const TiXmlElement* found = element.FirstChildElement(child);
    return found ? DaeText(*found) : "";
}

// Half the text length plus one bounds the values, since each needs at least a character and a
// separator: "1 2 3" has 5 characters, so room for 3. A count of zero or less yields an empty
// list.
std::vector<float> DaeParseFloats(const char* text, std::int32_t count) {
    std::vector<float> values;
    // Storage grows with what the text holds, never with what the count claims.
    values.reserve(std::min<std::size_t>(static_cast<std::size_t>(count), std::strlen(text) / 2 + 1));
    const char* p = text;
    while (static_cast<std::int32_t>(values.size()) < count) {
        char* end = nullptr;
        const float value = std::strtof(p, &end);
        // Stops at the end of the text, at a word that is no number, and at a number with other
        // characters attached: "1 2x 3" gives just 1. Values already read are kept, so the caller
        // detects the damage by the size.
        if (end == p || (*end && !IsSpace(*end))) break;
        values.push_back(value);
        p = end;
    }
    return values;
}

std::vector<std::string> DaeSplitWords(const char* text, std::size_t limit) {
    std::vector<std::string> words;
    const char* p = text;
    while (words.size() < limit) {
        while (*p && IsSpace(*p)) ++p;
        // Trailing white space ends here, so it adds no empty word.
        if (!*p) break;
        const char* start = p;
        while (*p && !IsSpace(*p)) ++p;
        words.emplace_back(start, p);
    }
    return words;
}

std::vector<std::int32_t> DaeParseInts(const char* text, std::size_t limit) {
    std::vector<std::int32_t> values;
    // Unlike the float parser, a word that is no number becomes 0 and keeps its place: "4 x 7"
    // gives 4, 0, 7. Numbers beyond 32 bits are clamped, so 3000000000 becomes 2147483647.
    for (const std::string& word : DaeSplitWords(text, limit))
        values.push_back(static_cast<std::int32_t>(
            std::max<long long>(INT32_MIN, std::min<long long>(INT32_MAX, std::strtoll(word.c_str(), nullptr, 10)))));
    return values;
}

std::int32_t ParamWidth(const TString& type) { return DaeLookUp(kWideParamTypes, type.Lowered().CStr(), 1); }

TString ColladaReferenceId(const char* reference) {
    if (!reference || !*reference) return TString("");
    return TString(reference).Substring(1);
}

// The root is kept by reference and read again when GetEffect first loads the libraries, so the
// document must outlive the reader.
TColladaReader::TColladaReader(const TString& baseName, const TiXmlElement& root, const TString& textureFolder)
    : mBaseName(baseName), mTextureFolder(textureFolder), mRoot(root) {
    if (mTextureFolder.IsEmpty()) {
        // For "models/a/hero.dae" the last slash is at 8, so the first 9 characters are kept and
        // the folder becomes "models/a/textures".
        const std::int32_t slash = baseName.FindChar('/', TStringFlags(TStringFlags::kBackwards));
        mTextureFolder = (slash >= 0 ? baseName.Substring(0, slash + 1) : TString("")) + "textures";
    }
    if (mTextureFolder.EndsWith("/")) mTextureFolder = mTextureFolder.Substring(0, mTextureFolder.Length() - 1);

    const TiXmlElement* asset = root.FirstChildElement("asset");
    const TiXmlElement* unit = asset ? asset->FirstChildElement("unit") : nullptr;
    double meter = 1.0;
    // Must precede the reading steps, because matrix translations are scaled by this unit. A
    // missing or unreadable attribute leaves the scale at 1.
    if (unit && unit->QueryDoubleAttribute("meter", &meter) == TIXML_SUCCESS) mUnitScale = static_cast<float>(meter);

    // Each call stands left of && so that it runs even after an earlier step failed; swapped, one
    // failure would skip the remaining steps.
    mSuccess = ReadGeometries() && mSuccess;
    mSuccess = ReadVisualScenes() && mSuccess;
    mSuccess = ReadAnimations() && mSuccess;
}

bool TColladaReader::ReadSource(const TiXmlElement& source) {
    bool ok = true;
    if (const TiXmlElement* array = source.FirstChildElement("float_array")) ok = ReadFloatArray(*array) && ok;
    if (const TiXmlElement* array = source.FirstChildElement("int_array")) ok = ReadIntArray(*array) && ok;
    if (const TiXmlElement* array = source.FirstChildElement("Name_array")) ok = ReadNameArray(*array) && ok;
    // IDREF arrays share the name table, so one whose id a Name_array already used is not read.
    if (const TiXmlElement* array = source.FirstChildElement("IDREF_array")) ok = ReadNameArray(*array) && ok;
    return ReadAccessor(source) && ok;
}

bool TColladaReader::NoteArray(const TString& id, TArrayKind kind, bool known) {
    // Recorded even for a known array, because ReadAccessor may fall back on the last array noted.
    mSources.lastArrayId = id;
    mSources.lastArrayKind = kind;
    return !known;
}

bool TColladaReader::CheckArrayCount(const char* what, const TString& id, std::size_t held, std::int32_t count) const {
    if (count >= 0 && static_cast<std::size_t>(count) == held) return true;
    DebugOut(TString::Printf("Collada File %s: %s %s holds %d values but its count says %d", mBaseName.CStr(), what,
                             id.CStr(), static_cast<int>(held), count));
    return false;
}

bool TColladaReader::ReadFloatArray(const TiXmlElement& element) {
    const TString id = XmlAttribute(element, "id");
    if (!NoteArray(id, TArrayKind::kFloat, mSources.floatArrays.count(id) != 0)) return true;
    const std::int32_t count = XmlIntAttribute(element, "count");
    // A short array stays in the table although the result is false. With count 3, "1 2" stores
    // two values and fails, while "1 2 3 4" stores three and passes, since parsing stops at the
    // count.
    const std::vector<float>& values = mSources.floatArrays[id] = DaeParseFloats(DaeText(element), std::max(count, 0));
    return CheckArrayCount("float_array", id, values.size(), count);
}

bool TColladaReader::ReadIntArray(const TiXmlElement& element) {
    const TString id = XmlAttribute(element, "id");
    if (!NoteArray(id, TArrayKind::kInt, mSources.intArrays.count(id) != 0)) return true;
    // Numbers the text lacks read as 0 through the source, so they are not stored.
    const std::int32_t count = std::max(XmlIntAttribute(element, "count"), 0);
    mSources.intArrays[id] = DaeParseInts(DaeText(element), static_cast<std::size_t>(count));
    return true;
}

bool TColladaReader::ReadNameArray(const TiXmlElement& element) {
    const TString id = XmlAttribute(element, "id");
    if (!NoteArray(id, TArrayKind::kName, mSources.nameArrays.count(id) != 0)) return true;
    const std::int32_t count = XmlIntAttribute(element, "count");
    std::vector<TString>& names = mSources.nameArrays[id];
    for (const std::string& word : DaeSplitWords(DaeText(element), static_cast<std::size_t>(std::max(count, 0))))
        names.push_back(TString(word.c_str()));
    return CheckArrayCount("name array", id, names.size(), count);
}

bool TColladaReader::ReadAccessor(const TiXmlElement& source) {
    const TString id = XmlAttribute(source, "id");
    // The first source with an id wins across all three tables, so a record already handed out is
    // not replaced.
    if (mSources.floatSources.count(id) || mSources.intSources.count(id) || mSources.nameSources.count(id)) return true;
    const TiXmlElement* common = source.FirstChildElement("technique_common");
    const TiXmlElement* accessor = common ? common->FirstChildElement("accessor") : nullptr;
    // A source without a common accessor is no error; its arrays are stored, but no record is
    // made.
    if (!accessor) return true;

    TString arrayId = ColladaReferenceId(accessor->Attribute("source"));
    TArrayKind kind = mSources.floatArrays.count(arrayId)  ? TArrayKind::kFloat
                      : mSources.intArrays.count(arrayId)  ? TArrayKind::kInt
                      : mSources.nameArrays.count(arrayId) ? TArrayKind::kName
                                                           : TArrayKind::kNone;
    // An accessor that names its own source stands for the array read last.
    if (kind == TArrayKind::kNone && arrayId == id) {
        // Example: source "pos" holds array "pos-array" while its accessor says "#pos". No array
        // is called "pos", so the one ReadSource has just noted is used.
        arrayId = mSources.lastArrayId;
        kind = mSources.lastArrayKind;
    }
    switch (kind) {
        case TArrayKind::kFloat:
            MakeSource(id, *accessor, mSources.floatArrays[arrayId], mSources.floatSources);
            return true;
        case TArrayKind::kInt:
            MakeSource(id, *accessor, mSources.intArrays[arrayId], mSources.intSources);
            return true;
        case TArrayKind::kName:
            MakeSource(id, *accessor, mSources.nameArrays[arrayId], mSources.nameSources);
            return true;
        case TArrayKind::kNone:
            break;
    }
    DebugOut(TString::Printf("Collada File %s: the accessor of source %s names array '%s', which does not exist",
                             mBaseName.CStr(), id.CStr(), arrayId.CStr()));
    return false;
}

template <class T>
void TColladaReader::MakeSource(const TString& id, const TiXmlElement& accessor, const std::vector<T>& array,
                                std::map<TString, TDaeSource<T>>& sources) {
    TDaeSource<T> source;
    source.count = XmlIntAttribute(accessor, "count");
    source.offset = XmlIntAttribute(accessor, "offset");
    source.stride = XmlIntAttribute(accessor, "stride");
    // With a stride of 0 every element would read the same values, and ReadableElements would
    // report none.
    if (source.stride == 0) source.stride = 1;
    // The pointer stays valid as more arrays are read, because std::map does not move its entries.
    // A count of 0 leaves it null, so every read gives zero.
    if (source.count != 0) source.array = &array;
    if (!array.empty()) {
        std::int32_t position = 0;
        for (const TiXmlElement* param = accessor.FirstChildElement("param"); param;
             param = param->NextSiblingElement("param")) {
            const std::int32_t width = ParamWidth(XmlAttribute(*param, "type"));
            if (XmlAttribute(*param, "name").IsNotEmpty())
                for (std::int32_t i = 0; i < width; ++i) source.components.push_back(position + i);
            // Unnamed parameters advance the position too: float parameters X, unnamed, Z give
            // components 0 and 2.
            position += width;
        }
    }
    // Only logs; the source keeps its claimed count. Ten values at stride 3, offset 0 and
    // components 0 to 2 hold (10 - 1 - 2) / 3 + 1 = 3 elements, so a count of 4 is reported.
    if (source.array && !source.components.empty() && ReadableElements(source) < source.count)
        DebugOut(TString::Printf(
            "Collada File %s: source %s claims %d elements (offset %d, stride %d) but its array of %d values holds "
            "only %d; the rest read as 0",
            mBaseName.CStr(), id.CStr(), source.count, source.offset, source.stride, static_cast<int>(array.size()),
            ReadableElements(source)));
    sources[id] = std::move(source);
}

// An id that exists only as an int or name source gives null here.
const TDaeSource<float>* TColladaReader::FindFloatSource(const TiXmlElement& input) const {
    const auto it = mSources.floatSources.find(ColladaReferenceId(input.Attribute("source")));
    return it == mSources.floatSources.end() ? nullptr : &it->second;
}

const TDaeSource<TString>* TColladaReader::FindNameSource(const TiXmlElement& input) const {
    const auto it = mSources.nameSources.find(ColladaReferenceId(input.Attribute("source")));
    return it == mSources.nameSources.end() ? nullptr : &it->second;
}

// Takes the bare id, so a caller holding a "#" reference must strip it first.
const TDaeSource<std::int32_t>* TColladaReader::FindIntSource(const TString& id) const {
    const auto it = mSources.intSources.find(id);
    return it == mSources.intSources.end() ? nullptr : &it->second;
}

}  // namespace TS50
