#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Builds small ".mvec" images for tests: glyph records with extents in font units and outlines of closed
// polygons.
namespace TS50::testing {

struct TestGlyph {
    std::uint32_t code;
    float left, right, top, bottom, advance;
    std::vector<std::uint8_t> outline;  // empty: the end command alone
};

inline void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    PutU16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    PutU16(out, static_cast<std::uint16_t>(v >> 16));
}

inline void PutFixed(std::vector<std::uint8_t>& out, float fontUnits) {
    PutU16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(fontUnits * 128.0f)));
}

// A filled polygon in colour 1 (font units, y down), ended.
inline std::vector<std::uint8_t> PolygonOutline(const std::vector<std::pair<float, float>>& points) {
    std::vector<std::uint8_t> out;
    out.push_back(4);
    PutFixed(out, points[0].first);
    PutFixed(out, points[0].second);
    out.push_back(2);
    out.push_back(1);
    for (std::size_t i = 1; i <= points.size(); ++i) {
        const auto& p = points[i % points.size()];
        out.push_back(5);
        PutFixed(out, p.first);
        PutFixed(out, p.second);
    }
    out.push_back(8);
    return out;
}

// A rectangle glyph from (x0, y0) to (x1, y1) with its extents and the advance.
inline TestGlyph BoxGlyph(std::uint32_t code, float x0, float y0, float x1, float y1, float advance) {
    return {code, x0, x1, y0, y1, advance, PolygonOutline({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}})};
}

inline std::vector<std::uint8_t> BuildMvec(const std::vector<TestGlyph>& glyphs) {
    std::vector<std::uint8_t> out = {'M', 'V', 'C', '4'};
    PutU16(out, static_cast<std::uint16_t>(glyphs.size()));
    for (int i = 0; i < 6; ++i) out.push_back(0);
    std::uint32_t offset = static_cast<std::uint32_t>(12 + 18 * glyphs.size());
    for (const TestGlyph& g : glyphs) {
        PutU32(out, g.code);
        for (float v : {g.left, g.right, g.top, g.bottom, g.advance}) PutFixed(out, v);
        PutU32(out, offset);
        offset += static_cast<std::uint32_t>(g.outline.empty() ? 1 : g.outline.size());
    }
    for (const TestGlyph& g : glyphs) {
        if (g.outline.empty())
            out.push_back(8);
        else
            out.insert(out.end(), g.outline.begin(), g.outline.end());
    }
    return out;
}

}  // namespace TS50::testing
