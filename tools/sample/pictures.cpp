#include "tools/sample/pictures.h"

#include <algorithm>
#include <cmath>

#include "tools/sample/pixelfont.h"

namespace sample {

namespace {

constexpr int kOutline = 2;
constexpr Argb kHoleInside = Rgba(28, 24, 22);
constexpr int kBand = 8;   // rows of one gradient band
constexpr int kGrid = 64;  // background grid

struct PictureLook {
    Argb body, outline, text;
};

int HueOf(const PictureRequest& r) { return r.hue >= 0 ? r.hue : static_cast<int>(Hash(r.seed) % 360); }

PictureLook LookOf(const PictureRequest& r) {
    const int hue = HueOf(r);
    // A second hash picks the shade, so that neighbours of similar hue still differ; a piece given its hue takes one
    // shade, so that a puzzle's loose piece and the picture of its place, given the same hue, look the same.
    const double lightness = r.kind == "piece" && r.hue >= 0 ? 0.55 : 0.50 + (Hash(r.seed + "#") % 11) / 100.0;
    PictureLook look{Hsl(hue, 0.55, lightness), Hsl(hue, 0.5, 0.17), Hsl(hue, 0.5, 0.17)};
    if (r.variant == "done") {
        look = {Hsl(hue + 120, 0.55, 0.58), Hsl(hue + 120, 0.5, 0.17), Hsl(hue + 120, 0.5, 0.12)};
    } else if (r.variant == "hover") {
        look.body = Hsl(hue, 0.6, std::min(lightness + 0.14, 0.85));
    } else if (r.variant == "click") {
        look.body = Hsl(hue, 0.6, lightness - 0.14);
    } else if (r.variant == "none") {
        look = {Hsl(hue, 0.06, 0.70), Hsl(hue, 0.06, 0.38), Hsl(hue, 0.06, 0.38)};
    }
    return look;
}

Shape GearShape(double cx, double cy, double outer, double inner, int teeth, double hole) {
    return [=](double x, double y) {
        const double dx = x - cx, dy = y - cy;
        const double r = std::sqrt(dx * dx + dy * dy);
        if (r < hole) return false;
        const double turn = (std::atan2(dy, dx) + kPi) / (2 * kPi) * teeth;
        return r <= (turn - std::floor(turn) < 0.5 ? outer : inner);
    };
}

// A pipe tile as it stands unturned: a hub and an arm to each open side (bits: 1 right, 2 bottom, 4 left, 8 top), so
// that a tile the game turns shows where its water goes.
Shape PipeShape(int openings, double w, double h) {
    const double a = std::min(w, h) * 0.2;  // half an arm's width
    Shape shape = RoundRect(w / 2 - a - 3, h / 2 - a - 3, w / 2 + a + 3, h / 2 + a + 3, 4);
    if (openings & 1) shape = Union(shape, RoundRect(w / 2, h / 2 - a, w, h / 2 + a, 0));
    if (openings & 2) shape = Union(shape, RoundRect(w / 2 - a, h / 2, w / 2 + a, h, 0));
    if (openings & 4) shape = Union(shape, RoundRect(0, h / 2 - a, w / 2, h / 2 + a, 0));
    if (openings & 8) shape = Union(shape, RoundRect(w / 2 - a, 0, w / 2 + a, h / 2, 0));
    return shape;
}

Shape KindShape(const std::string& kind, double w, double h) {
    static const struct {
        const char* kind;
        int openings;
    } kPipes[] = {{"pipe_elbow", 3}, {"pipe_straight", 10}, {"pipe_tee", 11}, {"pipe_cross", 15}};
    // The outlet is a round tank on its one pipe, so that it reads as where the water goes, not as a pipe end.
    if (kind == "pipe_outlet") return Union(PipeShape(2, w, h), Ellipse(w / 2, h / 2, w * 0.36, h * 0.36));
    for (const auto& pipe : kPipes)
        if (kind == pipe.kind) return PipeShape(pipe.openings, w, h);
    if (kind == "piece") {
        const double m = std::min(w, h) / 9.0, knob = std::min(w, h) / 10.0;
        return Minus(Union(Union(RoundRect(m, m, w - m, h - m, m * 0.75), Ellipse(w - m, h / 2, knob, knob)),
                           Ellipse(w / 2, m, knob, knob)),
                     Ellipse(m, h / 2, knob * 0.85, knob * 0.85));
    }
    if (kind == "item") {
        const double c = std::min(w, h) * 0.29;
        return Polygon({{c, 0.5},
                        {w - c, 0.5},
                        {w - 0.5, c},
                        {w - 0.5, h - c},
                        {w - c, h - 0.5},
                        {c, h - 0.5},
                        {0.5, h - c},
                        {0.5, c}});
    }
    if (kind == "banner") {
        const double notch = std::min(12.0, w / 6);
        return Polygon({{0, 0}, {w, 0}, {w - notch, h / 2}, {w, h}, {0, h}, {notch, h / 2}});
    }
    if (kind == "door") {
        const double r = w / 2 - 1;
        return Union(RoundRect(1, w / 2, w - 1, h - 1, 2), Ellipse(w / 2, w / 2, r, r));
    }
    if (kind == "button") return RoundRect(0.5, 0.5, w - 0.5, h - 0.5, (h - 1) / 2);
    if (kind == "knob" || kind == "hole") return Ellipse(w / 2, h / 2, w / 2 - 0.5, h / 2 - 0.5);
    if (kind == "frame") return Minus(RoundRect(0, 0, w, h, 8), RoundRect(16, 16, w - 16, h - 16, 4));
    if (kind == "task") return Polygon({{1, 1}, {w - 1, 1}, {w - 1, h * 0.55}, {w / 2, h - 1}, {1, h * 0.55}});
    if (kind == "badge") return Ellipse(w / 2, h / 2, w / 2 - 0.5, h / 2 - 0.5);
    if (kind == "cursor" || kind == "cursor_item") {
        const double r = std::min(w, h) / 2 - 1;
        return GearShape(w / 2, h / 2, r, r * 0.75, 8, r * 0.25);
    }
    if (kind == "meter" || kind == "meterglass") return RoundRect(3, 1, w - 3, h - 1, (w - 6) / 2);
    return RoundRect(0, 0, w, h, std::min(3.0, std::min(w, h) / 4));
}

// Whole cells of the grid: a cell marked '1' is filled, edge to edge with its filled neighbours.
Shape CellShape(const std::vector<std::string>& cells, double w, double h) {
    const double cw = w / static_cast<double>(cells[0].size()), ch = h / static_cast<double>(cells.size());
    return [cells, cw, ch](double x, double y) {
        const int row = static_cast<int>(y / ch), column = static_cast<int>(x / cw);
        return row >= 0 && column >= 0 && row < static_cast<int>(cells.size()) &&
               column < static_cast<int>(cells[row].size()) && cells[row][column] == '1';
    };
}

// The label's top row; the key point is looked for below it.
int LabelTop(const std::string& kind, int w, int h) {
    if (kind == "piece") return h / 9 + 5;
    if (kind == "door") return w / 2 - 4;
    if (kind == "frame") return 5;
    if (kind == "banner" || kind == "button") return std::max(4, h / 2 - 12);
    return std::max(4, h / 8);
}

// Where the key point is looked for first: below the label (of the scale it is drawn at, a small one's top row
// given), so that pictures of one size with different labels have their keys in one place.
Point PreferredKey(const std::string& kind, int w, int h, int labelScale, int labelTop) {
    if (kind == "frame") return {w / 2, h - 8};
    const int bottom =
        labelScale == 1 ? labelTop + pixelfont::kGlyphHeight : (h + pixelfont::kGlyphHeight * labelScale) / 2;
    const int below = bottom + 5;
    return {w / 2, below <= h - 5 ? std::max(below, h * 2 / 3) : h * 2 / 3};
}

bool HasLabel(const std::string& kind, int w, int h) {
    if (kind == "badge" || kind == "hole" || kind == "cursor" || kind == "cursor_item" || kind == "box" ||
        kind == "meter" || kind == "meterglass")
        return false;
    return w >= 32 && h >= 24;
}

// The label cut to what fits the width.
std::string Fitted(const std::string& label, int width) {
    const int chars = std::max(0, (width - 8 + 1) / pixelfont::kAdvance);
    return label.size() > static_cast<std::size_t>(chars) ? label.substr(0, chars) : label;
}

// Whether every pixel on the rectangle's border lies inside the shape.
bool InsideShape(const Shape& shape, const Rect& r) {
    for (int x = r.x; x < r.Right(); ++x)
        if (!shape(x + 0.5, r.y + 0.5) || !shape(x + 0.5, r.Bottom() - 0.5)) return false;
    for (int y = r.y; y < r.Bottom(); ++y)
        if (!shape(r.x + 0.5, y + 0.5) || !shape(r.Right() - 0.5, y + 0.5)) return false;
    return true;
}

// The largest scale at which the label fits the width with a margin and takes at most half the height: up to 6 for
// numbers, which a puzzle's pieces carry, and 3 for words; frames keep their words small on the band.
int LabelScale(const std::string& kind, const std::string& label, int w, int h) {
    if (kind == "frame") return 1;
    const bool number = std::all_of(label.begin(), label.end(), [](char c) { return c >= '0' && c <= '9'; });
    int scale = 1;
    while (scale < (number ? 6 : 3) && pixelfont::TextWidth(label, scale + 1) <= w - 8 &&
           pixelfont::kGlyphHeight * (scale + 1) * 2 <= h)
        ++scale;
    return scale;
}

// A card's words wrapped at the largest scale (largest down to 1) at which they fit in w x h: a scale with wide,
// then narrow line gaps. At scale 1 they are taken even when they do not fit.
struct WordsLayout {
    int scale = 1, gap = 1, lineHeight = 0, height = 0;
    std::vector<std::string> lines;
};

WordsLayout LayOutWords(const std::string& words, int w, int h, int largest) {
    WordsLayout layout;
    const int steps = 2 * largest;
    for (int step = 0; step < steps; ++step) {
        layout.scale = largest - step / 2;
        layout.gap = step % 2 == 0 ? 3 : 1;
        layout.lineHeight = (pixelfont::kGlyphHeight + layout.gap) * layout.scale;
        layout.lines = WrapWords(words, std::max(1, (w + layout.scale) / (pixelfont::kAdvance * layout.scale)));
        layout.height = static_cast<int>(layout.lines.size()) * layout.lineHeight - layout.gap * layout.scale;
        if (layout.height <= h) break;
    }
    return layout;
}

// Where a card's words go: inside a margin clear of a banner's notches, below the label if there is one.
Rect WordsArea(const std::string& kind, bool labelled, int w, int h) {
    const int margin = kind == "banner" ? static_cast<int>(std::min(12.0, w / 6.0)) + 6 : 8;
    const int top = labelled ? 6 + pixelfont::kGlyphHeight + 3 : 6;
    return {margin, top, w - 2 * margin, h - top - 6};
}

// Banners carry the scenes' messages and cards side by side: their words keep one size, where the largest that fit
// made a short message three times the size of a long one beside it.
int LargestWordsScale(const std::string& kind) { return kind == "banner" ? kBannerWordsScale : 3; }

// A card's words, wrapped and centred in the area.
void DrawWords(Canvas& canvas, const std::string& words, const Rect& area, int largest, Argb colour,
               const Canvas* mask) {
    const WordsLayout layout = LayOutWords(words, area.w, area.h, largest);
    int y = area.y + std::max(0, (area.h - layout.height) / 2);
    for (const std::string& line : layout.lines) {
        canvas.TextCentred(area.x + area.w / 2, y, line, colour, layout.scale, mask);
        y += layout.lineHeight;
    }
}

// A photograph stand-in for the sliding-tile puzzles: hue across, lightness down and a fine grid, so that every part
// of it looks different and a tile shows where it belongs.
Picture Photo(Size size, int hue) {
    Picture p{Canvas(size.w, size.h), std::nullopt, 0};
    for (int y = 0; y < size.h; ++y)
        for (int x = 0; x < size.w; ++x) {
            const bool line = x % 30 == 0 || y % 30 == 0;
            p.canvas.Set(x, y, Hsl(hue + 300.0 * x / size.w, 0.6, line ? 0.15 : 0.25 + 0.5 * y / size.h));
        }
    return p;
}

Picture Sky(Size size, int hue) {
    Picture p{Canvas(size.w, size.h), std::nullopt, 0};
    for (int y = 0; y < size.h; ++y) {
        const double t = static_cast<double>(y / 16 * 16) / size.h;
        p.canvas.FillRect({0, y, size.w, 1}, Hsl(hue, 0.55, 0.30 + 0.45 * t));
    }
    // Clouds wrap round the sides, so that the picture repeats without a seam.
    for (int i = 0; i < 24; ++i) {
        const std::uint32_t h = Hash("cloud" + std::to_string(i));
        const int cx = static_cast<int>(h % static_cast<std::uint32_t>(size.w));
        const int cy = static_cast<int>((h >> 10) % static_cast<std::uint32_t>(size.h - 200)) + 100;
        const int rx = 40 + static_cast<int>((h >> 20) % 60), ry = 12 + static_cast<int>((h >> 26) % 16);
        const Argb cloud = Hsl(hue, 0.25, 0.9);
        for (int shift : {-size.w, 0, size.w}) {
            const Shape s = Ellipse(cx + shift, cy, rx, ry);
            for (int y = cy - ry - 1; y <= cy + ry + 1; ++y)
                for (int x = cx + shift - rx - 1; x <= cx + shift + rx + 1; ++x)
                    if (s(x + 0.5, y + 0.5)) p.canvas.Set(x, y, cloud);
        }
    }
    const Argb keyColour = Hsl(hue, 0.55, 0.30 + 0.45 * (static_cast<double>(size.h / 2 / 16 * 16) / size.h));
    p.key = p.canvas.FlatPoint({size.w / 2, size.h / 2 + 8}, keyColour);
    if (p.key) p.keyColour = keyColour;
    return p;
}

// The hint meter's glass, a "meterglass" picture that the game centres on (983.5, 40.5), sits in a socket cut into
// the frame's top right corner: drawn over the frame's brass, the see-through glass looked half hidden under it.
Shape MeterSocket(Size frame) {
    constexpr double kMeterX = 983.5, kMeterY = 40.5, kMargin = 3;
    const Size glass = DefaultSize("meterglass");
    const double x = kMeterX + (frame.w - kScreenWidth) / 2.0 - glass.w / 2.0;
    const double y = kMeterY + (frame.h - kScreenHeight) / 2.0 - glass.h / 2.0;
    // The glass's own shape (see KindShape) with a margin all round.
    return RoundRect(x + 3 - kMargin, y + 1 - kMargin, x + glass.w - 3 + kMargin, y + glass.h - 1 + kMargin,
                     (glass.w - 6) / 2.0 + kMargin);
}

Picture UiFrame(Size size, const std::string& label) {
    constexpr int kBorder = 12;
    const Argb brass = Hsl(40, 0.5, 0.45), dark = Hsl(40, 0.5, 0.15);
    Picture p{Canvas(size.w, size.h), std::nullopt, 0};
    const Shape ring =
        Minus(RoundRect(0, 0, size.w, size.h, 4), RoundRect(kBorder, kBorder, size.w - kBorder, size.h - kBorder, 6));
    const double r = 18;
    const Shape corners = Union(Union(Ellipse(r, r, r, r), Ellipse(size.w - r, r, r, r)),
                                Union(Ellipse(r, size.h - r, r, r), Ellipse(size.w - r, size.h - r, r, r)));
    p.canvas.FillShape(Minus(Union(ring, corners), MeterSocket(size)), brass, dark, kOutline);
    p.canvas.Text(40, size.h - kBorder + 3, label, dark);
    p.key = p.canvas.FlatPoint({size.w / 2, 6}, brass);
    if (p.key) p.keyColour = brass;
    return p;
}

// The menu's pipe-puzzle pictures: the board's cells (56 pixels from (60, 52)) with a pipe through each, the empty
// plate with its slots, and the masks that shape, cut and rim a piece. A mask's piece lies 5 pixels in from its edges
// when it is larger than the piece.
constexpr int kBoardCell = 56, kBoardLeft = 60, kBoardTop = 52, kMaskMargin = 5;
constexpr int kBoardColumns = 16, kBoardRows = 12;

// A piece snaps only into its own cell, so every cell of the finished picture looks different: the hue runs round
// the colour circle across the columns, the lightness down the rows in two interleaved runs (a light row between two
// dark ones; no light row as dark as a dark one) and the weave alternates the saturation, so that neighbours differ
// plainly each way. The pipe is the cell's colour, darker. An empty slot of the plate shows its cell's ghost:
// the same hue and lightness, greyer, with the number of the chapter whose end lays it in its middle, so that the
// slots of the stage to lay stand apart from those of later chapters.
struct BoardColour {
    double hue, saturation, lightness;
};
constexpr double kGhostSaturation = 0.22, kPipeDarker = 0.14;
constexpr int kStageNumberScale = 3;

// The chapter whose end lays each cell's piece, as the menu's board lays its stages (0: laid from the start).
constexpr const char* kBoardStages[kBoardRows] = {"4444444440000000", "4444444400000100", "0444444000011110",
                                                  "0044455001111110", "0444555551111100", "3333555555111100",
                                                  "3333355551111100", "3333335551112000", "0333333321222200",
                                                  "0033333322222200", "0333332222222220", "0333300022222200"};

BoardColour BoardCell(int col, int row, bool pipe) {
    const int half = row >= 0 ? row / 2 : (row - 1) / 2;
    const double lightness = 0.34 + 0.03 * half + (row % 2 != 0 ? 0.18 : 0.0);
    const bool woven = ((col + row) % 2 + 2) % 2 == 0;
    return {22.5 * col, woven ? 0.70 : 0.40, lightness - (pipe ? kPipeDarker : 0.0)};
}

Picture Board(Size size, bool final) {
    const Argb plate = Hsl(210, 0.2, 0.22), line = Hsl(210, 0.15, 0.35);
    Picture p{Canvas(size.w, size.h), std::nullopt, 0};
    for (int y = 0; y < size.h; ++y) {
        for (int x = 0; x < size.w; ++x) {
            const int col = (x - kBoardLeft + kBoardCell * 4) / kBoardCell - 4;
            const int row = (y - kBoardTop + kBoardCell * 4) / kBoardCell - 4;
            const int cx = x - kBoardLeft - col * kBoardCell, cy = y - kBoardTop - row * kBoardCell;
            const bool inside = col >= 0 && col < kBoardColumns && row >= 0 && row < kBoardRows;
            if (!final && !inside) {
                p.canvas.Set(x, y, cx == 0 || cy == 0 ? line : plate);
                continue;
            }
            const bool pipe = (col + row) % 2 == 0 ? cy >= 20 && cy < 36 : cx >= 20 && cx < 36;
            const BoardColour c = BoardCell(col, row, pipe);
            p.canvas.Set(x, y, Hsl(c.hue, final ? c.saturation : kGhostSaturation, c.lightness));
        }
    }
    if (!final) {
        for (int row = 0; row < kBoardRows; ++row) {
            for (int col = 0; col < kBoardColumns; ++col) {
                const int stage = kBoardStages[row][col] - '0';
                if (stage == 0) continue;
                // Light on a dark cell, dark on a light one, in the cell's hue.
                const BoardColour c = BoardCell(col, row, false);
                const Argb ink = Hsl(c.hue, kGhostSaturation, c.lightness < 0.5 ? 0.88 : 0.12);
                const int glyphHeight = pixelfont::kGlyphHeight * kStageNumberScale;
                p.canvas.TextCentred(kBoardLeft + col * kBoardCell + kBoardCell / 2,
                                     kBoardTop + row * kBoardCell + (kBoardCell - glyphHeight) / 2,
                                     std::to_string(stage), ink, kStageNumberScale);
            }
        }
        p.key = p.canvas.FlatPoint({kBoardLeft / 2, size.h / 2}, plate);
        if (p.key) p.keyColour = plate;
    }
    return p;
}

Picture PieceMask(Size size, const std::string& kind) {
    Picture p{Canvas(size.w, size.h), std::nullopt, 0};
    const int m = kind == "piece_mask" ? 0 : kMaskMargin;
    const Shape piece = RoundRect(m, m, size.w - m, size.h - m, 8);
    const Shape rim = Minus(piece, RoundRect(m + 3, m + 3, size.w - m - 3, size.h - m - 3, 6));
    for (int y = 0; y < size.h; ++y) {
        for (int x = 0; x < size.w; ++x) {
            if (kind == "top_mask") {
                if (rim(x + 0.5, y + 0.5)) p.canvas.Set(x, y, Rgba(255, 236, 180, 170));
            } else if (piece(x + 0.5, y + 0.5)) {
                p.canvas.Set(x, y, kind == "cut_mask" ? Rgba(0, 0, 0, 255) : Rgba(255, 255, 255, 255));
            }
        }
    }
    return p;
}

void DrawCheckMark(Canvas& c, int w, int h, Argb colour) {
    const int width = std::max(2, std::min(w, h) / 16);
    c.Line(w * 30 / 100, h * 55 / 100, w * 45 / 100, h * 72 / 100, colour, width);
    c.Line(w * 45 / 100, h * 72 / 100, w * 72 / 100, h * 40 / 100, colour, width);
}

// The toon effect looks its shading up by how squarely the light falls (0 at the left, 1 at the right): three flat
// bands, so a lit model shows three tones and no gradient.
Picture ToonRamp(Size size) {
    Picture p{Canvas(size.w, size.h), std::nullopt, 0};
    for (int x = 0; x < size.w; ++x) {
        const double across = (x + 0.5) / size.w;
        const int level = across < 0.3 ? 100 : across < 0.7 ? 180 : 255;
        p.canvas.FillRect({x, 0, 1, size.h}, Rgba(level, level, level));
    }
    return p;
}

}  // namespace

std::vector<std::string> WrapWords(const std::string& text, int width) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t blank = text.find(' ', at);
        std::string word = text.substr(at, blank == std::string::npos ? std::string::npos : blank - at);
        at = blank == std::string::npos ? text.size() : blank + 1;
        if (word.empty()) continue;
        while (static_cast<int>(word.size()) > width) {
            if (!line.empty()) lines.push_back(line);
            line.clear();
            lines.push_back(word.substr(0, width));
            word = word.substr(width);
        }
        if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

LabelPlace PlaceLabel(const std::string& kind, const std::string& label, Size size) {
    const int w = size.w, h = size.h;
    LabelPlace place;
    place.scale = LabelScale(kind, label, w, h);
    place.text = Fitted(label, w);
    const Shape shape = KindShape(kind, w, h);
    // A large label stands in the middle, as large as the shape holds it (a door's round top narrows it).
    for (; place.scale > 1; --place.scale) {
        const int sw = pixelfont::TextWidth(place.text, place.scale), sh = pixelfont::kGlyphHeight * place.scale;
        place.box = {w / 2 - sw / 2, (h - sh) / 2, sw, sh};
        if (InsideShape(shape, place.box.Grown(kOutline + 1))) return place;
    }
    // A small label sits high, leaving room below it for the key, but low enough that a shape narrowing at its top
    // (an item's corners) holds it clear of the outline.
    const int textW = pixelfont::TextWidth(place.text, 1), textH = pixelfont::kGlyphHeight, x = w / 2 - textW / 2;
    const int first = LabelTop(kind, w, h);
    for (int top = first; top <= std::max(first, (h - textH) / 2); ++top) {
        place.box = {x, top, textW, textH};
        if (InsideShape(shape, place.box.Grown(kOutline + 1))) return place;
    }
    place.box = {x, first, textW, textH};
    return place;
}

bool LabelFits(const std::string& kind, const std::string& label, Size size) {
    const LabelPlace place = PlaceLabel(kind, label, size);
    return place.text == label && InsideShape(KindShape(kind, size.w, size.h), place.box.Grown(kOutline + 1));
}

Size DefaultSize(const std::string& kind, const std::string& label) {
    Size size = DefaultSize(kind);
    if (label.empty() || !HasLabel(kind, size.w, size.h)) return size;
    // Wider, never taller, so that a long word keeps the look and the height of its kind; at most twice as wide.
    const int widest = 2 * size.w;
    while (!LabelFits(kind, label, size) && size.w < widest) size.w += 4;
    return size;
}

Size DefaultSize(const std::string& kind) {
    static const struct {
        const char* kind;
        Size size;
    } kSizes[] = {
        {"piece", {72, 72}},          {"item", {48, 48}},           {"banner", {160, 44}},    {"door", {96, 160}},
        {"button", {112, 40}},        {"frame", {200, 150}},        {"plain", {80, 60}},      {"task", {56, 56}},
        {"ui_frame", {1024, 768}},    {"sky", {1024, 2048}},        {"box", {11, 4}},         {"badge", {30, 30}},
        {"cursor", {40, 40}},         {"cursor_item", {40, 40}},    {"meter", {38, 70}},      {"meterglass", {38, 70}},
        {"board_final", {1024, 768}}, {"board_start", {1024, 768}}, {"piece_mask", {88, 56}}, {"cut_mask", {98, 66}},
        {"top_mask", {98, 66}},       {"shade", {1024, 768}}};
    for (const auto& s : kSizes)
        if (kind == s.kind) return s.size;
    return {64, 64};
}

Picture DrawPicture(const PictureRequest& r) { return DrawPicture(r, {}); }

Picture DrawPicture(const PictureRequest& r, const std::vector<std::string>& cells) {
    const int w = r.size.w, h = r.size.h;
    if (r.kind == "sky") return Sky(r.size, r.hue >= 0 ? r.hue : 205);
    if (r.kind == "photo") return Photo(r.size, r.hue >= 0 ? r.hue : 0);
    if (r.kind == "ui_frame") return UiFrame(r.size, r.label);
    if (r.kind == "board_final" || r.kind == "board_start") return Board(r.size, r.kind == "board_final");
    if (r.kind == "piece_mask" || r.kind == "cut_mask" || r.kind == "top_mask") return PieceMask(r.size, r.kind);
    if (r.kind == "shade") {
        Picture shade{Canvas(w, h, Rgba(0, 0, 0)), std::nullopt, 0};
        return shade;
    }
    // Dims what lies under it by half and hides nothing.
    if (r.kind == "veil") return Picture{Canvas(w, h, Rgba(16, 12, 8, 150)), std::nullopt, 0};
    if (r.kind == "white") return Picture{Canvas(w, h, Rgba(255, 255, 255)), std::nullopt, 0};
    // Quiet and opaque to the edge: the puzzle's own pictures stand out on it and nothing shows through.
    if (r.kind == "panel") return Picture{Canvas(w, h, Hsl(r.hue >= 0 ? r.hue : 40, 0.25, 0.82)), std::nullopt, 0};
    if (r.kind == "toonramp") return ToonRamp(r.size);
    Picture p{Canvas(w, h), std::nullopt, 0};
    const PictureLook look = LookOf(r);
    if (r.kind == "box") {
        p.canvas.FillRect({0, 0, w, h}, Rgba(236, 228, 216));
        return p;
    }
    const Shape shape = cells.empty() ? KindShape(r.kind, w, h) : CellShape(cells, w, h);
    if (r.variant == "sector") {
        // A click mask: the shape at alpha 200, nothing drawn on it.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (shape(x + 0.5, y + 0.5)) p.canvas.Set(x, y, WithAlpha(look.body, 200));
        return p;
    }
    if (r.kind == "badge") {
        p.canvas.FillShape(shape, Rgba(250, 248, 240), Rgba(70, 60, 50), kOutline);
    } else if (r.kind == "hole") {
        // Dark inside a pale rim: nothing lies there, whatever the ground around it.
        p.canvas.FillShape(shape, kHoleInside, Rgba(236, 228, 210), kOutline + 1);
    } else if (r.kind == "meterglass") {
        p.canvas.FillShape(shape, Rgba(200, 220, 255, 40), Rgba(120, 150, 190, 220), kOutline);
        for (int y = 6; y < h - 8; ++y) p.canvas.FillRect({7, y, 3, 1}, Rgba(255, 255, 255, 150));
    } else if (r.kind == "meter") {
        p.canvas.FillShape(shape, Hsl(130, 0.7, 0.5), Hsl(130, 0.6, 0.2), kOutline);
        for (int i = 0; i < 6; ++i) {
            const Shape bubble = Ellipse(12 + (i * 7) % 14, 10 + i * 10, 2.5, 2.5);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (bubble(x + 0.5, y + 0.5) && AlphaOf(p.canvas.Get(x, y)) != 0)
                        p.canvas.Set(x, y, Hsl(130, 0.8, 0.78));
        }
    } else {
        const Shape drawn =
            r.variant == "click" ? Shape([shape](double x, double y) { return shape(x, y - 1); }) : shape;
        p.canvas.FillShape(drawn, look.body, look.outline, kOutline);
    }
    if (r.kind == "door") {
        const Shape knob = Ellipse(w * 0.78, h * 0.6, 4, 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (knob(x + 0.5, y + 0.5)) p.canvas.Set(x, y, look.outline);
    }
    if (r.kind == "cursor_item")
        p.canvas.FillShape(RoundRect(w * 0.55, h * 0.55, w - 1, h - 1, 2), Rgba(230, 200, 90), Rgba(60, 45, 10), 1);
    if (r.kind == "knob") {
        // A pointer from the middle to the top of the rim shows how far the knob is turned.
        const double half = std::max(2.0, w / 14.0);
        p.canvas.FillShape(RoundRect(w / 2.0 - half, 3, w / 2.0 + half, h / 2.0, 1), look.outline, look.outline, 0);
    }
    if (r.kind == "lever") {
        // A ball on the upper end shows which way the lever points.
        const double r0 = std::min(w, h) * 0.28;
        p.canvas.FillShape(Ellipse(w / 2.0, r0 + 3, r0, r0), look.outline, look.outline, 0);
    }
    if (r.variant == "done") DrawCheckMark(p.canvas, w, h, look.outline);
    const int pressed = r.variant == "click" ? 1 : 0;
    int labelScale = 1, labelTop = LabelTop(r.kind, w, h);
    if (!r.words.empty()) {
        // A card: the words fill it; a label goes small on top.
        const Canvas mask = p.canvas;
        Rect area = WordsArea(r.kind, !r.label.empty(), w, h);
        if (!r.label.empty()) p.canvas.Text(area.x, 4 + pressed, Fitted(r.label, w - area.x), look.text, 1, &mask);
        area.y += pressed;
        DrawWords(p.canvas, r.words, area, LargestWordsScale(r.kind), look.text, &mask);
    } else if (HasLabel(r.kind, w, h) && !r.label.empty()) {
        const Canvas mask = p.canvas;
        const LabelPlace place = PlaceLabel(r.kind, r.label, r.size);
        labelScale = place.scale;
        labelTop = place.box.y;
        p.canvas.Text(place.box.x, place.box.y + pressed, place.text, look.text, labelScale, &mask);
    }
    const Argb keyColour = r.kind == "badge" ? Rgba(250, 248, 240) : r.kind == "hole" ? kHoleInside : look.body;
    if (r.kind != "meterglass" && r.kind != "meter") {
        p.key = p.canvas.FlatPoint(PreferredKey(r.kind, w, h, labelScale, labelTop), keyColour);
        if (p.key) p.keyColour = keyColour;
    }
    return p;
}

int WordsScale(const std::string& kind, const std::string& words, const std::string& label, Size size) {
    const Rect area = WordsArea(kind, !label.empty(), size.w, size.h);
    return LayOutWords(words, area.w, area.h, LargestWordsScale(kind)).scale;
}

bool WordsFit(const std::string& kind, const std::string& words, const std::string& label, Size size) {
    const Rect area = WordsArea(kind, !label.empty(), size.w, size.h);
    return LayOutWords(words, area.w, area.h, LargestWordsScale(kind)).height <= area.h;
}

Picture CutPicture(const Picture& whole, const Rect& part, const std::string& label) {
    Picture p{Canvas(part.w, part.h), std::nullopt, 0};
    for (int y = 0; y < part.h; ++y)
        for (int x = 0; x < part.w; ++x)
            if (whole.canvas.Inside(part.x + x, part.y + y))
                p.canvas.Set(x, y, whole.canvas.Get(part.x + x, part.y + y));
    if (label.empty() || !HasLabel("plain", part.w, part.h)) return p;
    // The number stays small enough that most of the piece shows the picture, on a plate that reads on any part of it.
    const std::string text = Fitted(label, part.w - 20);
    const int scale = std::min(3, LabelScale("plain", text, part.w - 20, part.h - 20));
    const int margin = 8, textW = pixelfont::TextWidth(text, scale), textH = pixelfont::kGlyphHeight * scale;
    const Rect plate{(part.w - textW) / 2 - margin, (part.h - textH) / 2 - margin, textW + 2 * margin,
                     textH + 2 * margin};
    const Argb paper = Rgba(246, 238, 220), ink = Rgba(62, 46, 30);
    p.canvas.FillShapeIn(plate.Grown(2), RoundRect(plate.x, plate.y, plate.Right(), plate.Bottom(), 4), paper, ink,
                         kOutline);
    p.canvas.TextCentred(part.w / 2, plate.y + margin, text, ink, scale);
    p.key = p.canvas.FlatPoint({part.w / 2, plate.Bottom() - margin / 2 - 1}, paper);
    if (p.key) p.keyColour = paper;
    return p;
}

Size DefaultLayerSize(const std::string& shape) {
    if (shape == "glow") return {96, 96};
    if (shape == "bird") return {40, 24};
    if (shape == "fly" || shape == "marker") return {16, 12};
    return {48, 48};
}

Picture DrawLayerFrame(const std::string& seed, const std::string& shape, Size size, int frame, int hue) {
    const int w = size.w, h = size.h;
    Picture p{Canvas(w, h), std::nullopt, 0};
    const int baseHue = hue >= 0 ? hue : static_cast<int>(Hash(seed) % 360);
    if (shape == "glow") {
        // Additive light: bright in the middle, fading to nothing at the rim.
        const double cx = w / 2.0, cy = h / 2.0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const double dx = (x + 0.5 - cx) / cx, dy = (y + 0.5 - cy) / cy;
                const double fall = std::max(0.0, 1.0 - std::sqrt(dx * dx + dy * dy));
                const int a = static_cast<int>(std::lround(255 * fall * fall));
                if (a > 0) p.canvas.Set(x, y, WithAlpha(Hsl(baseHue, 0.9, 0.7), a));
            }
        }
        return p;
    }
    const Argb body = Hsl(shape == "marker" ? 0 : baseHue, shape == "marker" ? 0.85 : 0.55, 0.55);
    const Argb outline = Hsl(shape == "marker" ? 0 : baseHue, 0.5, 0.17);
    Shape s;
    if (shape == "gear") {
        const double r = std::min(w, h) / 2.0 - 1;
        // One tooth is cut away, so that a turn shows.
        s = Minus(GearShape(w / 2.0, h / 2.0, r, r * 0.72, 10, r * 0.2),
                  Ellipse(w / 2.0 + r * 0.9, h / 2.0, r * 0.22, r * 0.22));
    } else if (shape == "bird" || shape == "fly" || shape == "marker") {
        const double wing = frame == 0 ? 0.05 : 0.6;
        s = Union(Ellipse(w / 2.0, h * 0.6, w * 0.22, h * 0.22),
                  Polygon({{w * 0.1, h * wing}, {w * 0.5, h * 0.55}, {w * 0.9, h * wing}, {w * 0.5, h * 0.75}}));
    } else {
        s = frame == 0 ? Ellipse(w / 2.0, h / 2.0, w / 2.0 - 0.5, h / 2.0 - 0.5)
                       : Ellipse(w / 2.0, h / 2.0, w / 2.0 - 0.5, h / 3.0);
    }
    p.canvas.FillShape(s, body, outline, std::min(w, h) < 20 ? 1 : kOutline);
    p.key = p.canvas.FlatPoint({w / 2, h / 2}, body);
    if (p.key) p.keyColour = body;
    return p;
}

Rect BackgroundTitleBox(const std::string& title) {
    constexpr int kScale = 5;
    const int width = pixelfont::TextWidth(title, kScale);
    return {40, kScreenHeight - 40 - pixelfont::kGlyphHeight * kScale, width, pixelfont::kGlyphHeight * kScale};
}

Picture DrawBackground(const std::string& title, int hue, const std::vector<SectorMark>& sectors,
                       const std::vector<Rect>& keepClear) {
    Picture p{Canvas(kScreenWidth, kScreenHeight), std::nullopt, 0};
    auto band = [&](int y) { return Hsl(hue, 0.35, 0.78 - 0.40 * (y / kBand * kBand) / kScreenHeight); };
    for (int y = 0; y < kScreenHeight; ++y) p.canvas.FillRect({0, y, kScreenWidth, 1}, band(y));
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            if (x % kGrid == 0 || y % kGrid == 0)
                p.canvas.Set(x, y, Hsl(hue, 0.35, 0.70 - 0.40 * (y / kBand * kBand) / kScreenHeight));
        }
    }
    const Argb ink = Hsl(hue, 0.4, 0.22);
    const Rect titleBox = BackgroundTitleBox(title);
    p.canvas.Text(titleBox.x, titleBox.y, title, ink, 5);
    for (const SectorMark& s : sectors) {
        for (int x = s.rect.x; x < s.rect.Right(); ++x) {
            p.canvas.Blend(x, s.rect.y, WithAlpha(ink, 90));
            p.canvas.Blend(x, s.rect.Bottom() - 1, WithAlpha(ink, 90));
        }
        for (int y = s.rect.y + 1; y < s.rect.Bottom() - 1; ++y) {
            p.canvas.Blend(s.rect.x, y, WithAlpha(ink, 90));
            p.canvas.Blend(s.rect.Right() - 1, y, WithAlpha(ink, 90));
        }
        // A word in the middle, twice the size where it fits; else small in the corner.
        if (pixelfont::TextWidth(s.name, 2) <= s.rect.w - 8 && pixelfont::kGlyphHeight * 2 <= s.rect.h - 8) {
            p.canvas.TextCentred(s.rect.x + s.rect.w / 2, s.rect.y + (s.rect.h - pixelfont::kGlyphHeight * 2) / 2,
                                 s.name, ink, 2);
        } else {
            p.canvas.Text(s.rect.x + 3, s.rect.y + 3, s.name, ink);
        }
    }
    // The key: the first grid cell centre, row by row, that nothing covers and that lies inside one band.
    std::vector<Rect> clear = keepClear;
    clear.push_back(titleBox);
    for (const SectorMark& s : sectors) clear.push_back(s.rect);
    for (int cy = kGrid / 2 + kBand / 2; cy < kScreenHeight && !p.key; cy += kGrid) {
        for (int cx = kGrid / 2; cx < kScreenWidth && !p.key; cx += kGrid) {
            const Rect patch{cx - 6, cy - 6, 13, 13};
            if (std::any_of(clear.begin(), clear.end(), [&](const Rect& r) { return r.Overlaps(patch); })) continue;
            if (p.canvas.FlatPoint({cx, cy}, band(cy), 2) && p.canvas.Get(cx, cy) == band(cy)) {
                p.key = Point{cx, cy};
                p.keyColour = band(cy);
            }
        }
    }
    return p;
}

Canvas DrawParticle(const std::string& which) {
    const int side = which == "petal" ? 16 : 32;
    Canvas c(side, side);
    const double centre = side / 2.0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const double dx = (x + 0.5 - centre) / centre, dy = (y + 0.5 - centre) / centre;
            double a = 0;
            if (which == "soft") {
                a = std::max(0.0, 1.0 - std::sqrt(dx * dx + dy * dy));
                a *= a;
            } else if (which == "petal") {
                const double e = dx * dx / 0.25 + dy * dy;
                a = e <= 1.0 ? 1.0 - 0.5 * e : 0.0;
            } else {
                const double r = std::sqrt(dx * dx + dy * dy);
                a = std::max(0.0, 1.0 - std::abs(r - 0.75) / 0.2);
            }
            const int alpha = static_cast<int>(std::lround(255 * a));
            if (alpha > 0) c.Set(x, y, Rgba(255, 255, 255, alpha));
        }
    }
    return c;
}

}  // namespace sample
