// Converts an outline font into the engine's ".mvec" vector-font format and writes it both as a file and as a C++
// source that embeds it as the built-in default font.
//
//   tool_mvecfont <font.ttf> <out.mvec> <out.cpp>
//
// The font is scaled so that the top of 'W' lies 137.234375 units above the baseline, the metrics the engine's
// layout expects of its default font. Quadratic contours map straight onto the format's curve command; cubic ones
// (not in TrueType fonts) are split into quadratics.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double kAscent = 137.234375;

// The code points the default font covers.
const std::pair<std::uint32_t, std::uint32_t> kRanges[] = {
    {0x20, 0x7E},     {0xA0, 0xFF},     {0x2C6, 0x2C6},   {0x2DC, 0x2DC},   {0x200E, 0x2027},
    {0x202A, 0x206F}, {0x20A0, 0x20CF}, {0x2100, 0x2183}, {0xFFFD, 0xFFFD},
};

struct Glyph {
    std::uint32_t code = 0;
    std::int16_t left = 0, right = 0, top = 0, bottom = 0, advance = 0;
    std::vector<std::uint8_t> outline;
};

// Turns a length into signed 16-bit fixed point with 7 fraction bits: 137.234375 becomes 17566.
// Values beyond about 256 units either way are clamped, since converting them directly would wrap
// to the other sign.
std::int16_t Fixed(double fontUnits) {
    const double v = std::round(fontUnits * 128.0);
    return static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0));
}

// Collects one glyph's outline as commands, in 1/128 units with y pointing down.
struct OutlineWriter {
    double scale = 1.0;
    std::vector<std::uint8_t>* out = nullptr;
    // Cleared by the first MoveTo. Afterwards it also tells main whether the glyph had any
    // contour, and so whether the limits below mean anything.
    bool first = true;
    // The limits start inverted so that the first point sets all four of them.
    int minX = 32767, maxX = -32768, minY = 32767, maxY = -32768;
    // The pen position in unscaled font units, because CubicTo combines it with the raw control
    // points FreeType passes.
    double curX = 0, curY = 0;

    // Scales a point, flips y (FreeType's points up), widens the glyph's box and appends x then y,
    // low byte first. Control points pass through here too, so the box can be larger than the
    // visible outline.
    void Point(double x, double y) {
        const std::int16_t fx = Fixed(x * scale), fy = Fixed(-y * scale);
        minX = std::min<int>(minX, fx);
        maxX = std::max<int>(maxX, fx);
        minY = std::min<int>(minY, fy);
        maxY = std::max<int>(maxY, fy);
        for (std::int16_t v : {fx, fy}) {
            const auto u = static_cast<std::uint16_t>(v);
            out->push_back(static_cast<std::uint8_t>(u & 0xFF));
            out->push_back(static_cast<std::uint8_t>(u >> 8));
        }
    }
    void Command(std::uint8_t c) { out->push_back(c); }
};

OutlineWriter* Writer(void* user) { return static_cast<OutlineWriter*>(user); }

// Starts a contour. The bytes 2 and 1 follow only the first start point of a glyph, which is why
// the writer must be a fresh one for each glyph. Like the other callbacks it returns 0, since any
// other value makes FreeType stop the decomposition.
int MoveTo(const FT_Vector* to, void* user) {
    OutlineWriter* w = Writer(user);
    w->Command(4);
    w->Point(to->x, to->y);
    if (w->first) {
        w->Command(2);
        w->Command(1);
        w->first = false;
    }
    w->curX = to->x;
    w->curY = to->y;
    return 0;
}

int LineTo(const FT_Vector* to, void* user) {
    OutlineWriter* w = Writer(user);
    w->Command(5);
    w->Point(to->x, to->y);
    w->curX = to->x;
    w->curY = to->y;
    return 0;
}

// Writes nine bytes: the command, the control point and then the end point. The start is not
// stored; it is where the previous command ended.
int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    OutlineWriter* w = Writer(user);
    w->Command(6);
    w->Point(control->x, control->y);
    w->Point(to->x, to->y);
    w->curX = to->x;
    w->curY = to->y;
    return 0;
}

// A cubic as two quadratics, one per half after a split at its midpoint: close enough at text sizes.
int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    OutlineWriter* w = Writer(user);
    struct P {
        double x, y;
    };
    auto mid = [](P a, P b) { return P{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
    const P p0{w->curX, w->curY}, p1{double(c1->x), double(c1->y)}, p2{double(c2->x), double(c2->y)},
        p3{double(to->x), double(to->y)};
    // Repeated halving (de Casteljau) yields the curve's midpoint m and the control points of both
    // halves, which meet in m with the same tangent.
    const P a = mid(p0, p1), b = mid(p1, p2), c = mid(p2, p3), ab = mid(a, b), bc = mid(b, c), m = mid(ab, bc);
    const P halves[2][4] = {{p0, a, ab, m}, {m, bc, c, p3}};
    for (const auto& h : halves) {
        w->Command(6);
        // The control point of the quadratic that stands in for one half. It is exact when the
        // half is really a quadratic: coordinates 0, 2, 4, 6 give (3 * 6 - 0 - 6) / 4 = 3, the
        // middle of that straight run.
        w->Point((3 * (h[1].x + h[2].x) - h[0].x - h[3].x) / 4, (3 * (h[1].y + h[2].y) - h[0].y - h[3].y) / 4);
        w->Point(h[3].x, h[3].y);
    }
    w->curX = p3.x;
    w->curY = p3.y;
    return 0;
}

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Low half first, so the four bytes are little-endian on every host.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    Put16(out, static_cast<std::uint16_t>(v >> 16));
}

// Writes the bytes as decimal numbers, 24 to a line, into an array definition; the comma after the
// last one is legal in C++. A stream stays failed once it has failed, so the test at the end also
// covers a file that could not be opened.
bool WriteSource(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << "// Made by tools/mvecfont at build time.\n#include \"core/text/defaultfont.h\"\n\nnamespace TS50 {\n\n"
        << "const std::uint8_t kDefaultFontData[] = {";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i % 24 == 0) out << "\n";
        out << static_cast<unsigned>(bytes[i]) << ",";
    }
    out << "\n};\nconst std::size_t kDefaultFontSize = sizeof(kDefaultFontData);\n\n}  // namespace TS50\n";
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: tool_mvecfont <font.ttf> <out.mvec> <out.cpp>\n");
        return 2;
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The face is opened only once the library is up, so a non-null library in the failure branch
    // is one that has to be released.
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, argv[1], 0, &face) != 0) {
        std::fprintf(stderr, "tool_mvecfont: cannot open %s\n", argv[1]);
        if (library) FT_Done_FreeType(library);
        return 1;
    }
    if (FT_Load_Char(face, 'W', FT_LOAD_NO_SCALE) != 0) {
        std::fprintf(stderr, "tool_mvecfont: %s has no 'W'\n", argv[1]);
        return 1;
    }
    FT_BBox box;
    // The outline was loaded unscaled, so the box is in font units. A 'W' 1000 units high gives a
    // scale of 0.137234375, and every later point and advance is multiplied by it.
    FT_Outline_Get_CBox(&face->glyph->outline, &box);
    const double scale = kAscent / static_cast<double>(box.yMax);

    // The empty braces also zero the struct's shift and delta, so the callbacks receive the
    // coordinates unchanged.
    FT_Outline_Funcs funcs{};
    funcs.move_to = MoveTo;
    funcs.line_to = LineTo;
    funcs.conic_to = ConicTo;
    funcs.cubic_to = CubicTo;

    std::vector<Glyph> glyphs;
    for (const auto& range : kRanges) {
        // Both ends of a range count. Each code gets a table entry even when the font lacks it;
        // such a glyph has zero metrics and an outline of just the closing byte. The ranges
        // ascend, so the table is sorted by code.
        for (std::uint32_t code = range.first; code <= range.second; ++code) {
            Glyph g;
            g.code = code;
            const FT_UInt index = FT_Get_Char_Index(face, code);
            if (index != 0 && FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE) == 0 &&
                face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
                OutlineWriter writer;
                writer.scale = scale;
                writer.out = &g.outline;
                FT_Outline_Decompose(&face->glyph->outline, &funcs, &writer);
                g.advance = Fixed(face->glyph->metrics.horiAdvance * scale);
                // A glyph without contours, such as the space, keeps a box of zeros but has its
                // advance; copying the writer's untouched limits would give it an inverted box.
                if (!writer.first) {
                    g.left = static_cast<std::int16_t>(writer.minX);
                    g.right = static_cast<std::int16_t>(writer.maxX);
                    g.top = static_cast<std::int16_t>(writer.minY);
                    g.bottom = static_cast<std::int16_t>(writer.maxY);
                }
            }
            // Ends every outline, empty ones included, so no glyph's offset points at zero bytes
            // of data.
            g.outline.push_back(8);
            glyphs.push_back(std::move(g));
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    std::vector<std::uint8_t> file = {'M', 'V', 'C', '4'};
    Put16(file, static_cast<std::uint16_t>(glyphs.size()));
    Put16(file, 128);  // fixed-point denominator, for readers that want it
    Put32(file, 0);
    // Offsets count from the start of the file: 12 bytes of header, then 18 per glyph (4 for the
    // code, five times 2 for the metrics, 4 for the offset). The ranges above hold 470 codes, so
    // the first outline starts at 8472.
    std::uint32_t offset = static_cast<std::uint32_t>(12 + 18 * glyphs.size());
    for (const Glyph& g : glyphs) {
        Put32(file, g.code);
        for (std::int16_t v : {g.left, g.right, g.top, g.bottom, g.advance}) Put16(file, static_cast<std::uint16_t>(v));
        Put32(file, offset);
        offset += static_cast<std::uint32_t>(g.outline.size());
    }
    // The outlines must follow in the order of the table, because the offsets were summed up in
    // that order.
    for (const Glyph& g : glyphs) file.insert(file.end(), g.outline.begin(), g.outline.end());

    std::ofstream mvec(argv[2], std::ios::binary);
    mvec.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    if (!mvec || !WriteSource(argv[3], file)) {
        std::fprintf(stderr, "tool_mvecfont: cannot write the output\n");
        return 1;
    }
    return 0;
}
