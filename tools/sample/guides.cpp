/*
 * Draws two kinds of picture: help pages, with a diagram over a few lines of words, and clues that
 * show a value in the form its puzzle uses. DrawHelpPage looks its diagram up by name in one table
 * and runs it with a Pen over the page's canvas; DrawClue picks a branch by the request's form.
 * Pen, Knob and Lever serve both, so a help page and a clue show the same parts alike. The key is
 * sought last, once words and shapes are down, and stays unset when no flat spot is found. The
 * table of diagrams is constant, so one call leaves nothing behind for the next.
 */
#include "tools/sample/guides.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "tools/sample/pixelfont.h"

namespace sample {

namespace {

// Also the colour DrawHelpPage looks for when it picks a page's key, so fill and key stay together
// through this one constant.
const Argb kPaper = Rgba(246, 238, 220);
const Argb kInk = Rgba(62, 46, 30);
const Argb kFaint = Rgba(170, 150, 120);
const Argb kBrass = Hsl(40, 0.5, 0.55);
const Argb kWindow = Rgba(250, 246, 232);
const Argb kRed = Hsl(0, 0.65, 0.5);
const Argb kBlue = Hsl(220, 0.65, 0.52);
const Argb kGreen = Hsl(120, 0.55, 0.42);
const Argb kWater = Hsl(200, 0.6, 0.55);
const Argb kWood = Hsl(28, 0.45, 0.45);
const Argb kLit = Hsl(50, 0.95, 0.6);

// Whole cells of a grid of rows ('1' filled) laid over the rectangle.
Shape CellShapeOf(const std::vector<std::string>& rows, double x, double y, double w, double h) {
    // The first row sets the number of columns, so there must be at least one row and the first
    // must not be empty. Rows "111" and "100" over 108 x 72 give cells of 36 x 36.
    const double cw = w / static_cast<double>(rows[0].size()), ch = h / static_cast<double>(rows.size());
    // Captures by value, since the shape is used after the parameters are gone.
    return [=](double px, double py) {
        // Floor comes before the cast because a plain cast rounds towards zero: a point half a
        // cell left of the grid would land in column 0, while floor gives -1, which the test below
        // rejects.
        const int row = static_cast<int>(std::floor((py - y) / ch)),
                  column = static_cast<int>(std::floor((px - x) / cw));
        return row >= 0 && column >= 0 && row < static_cast<int>(rows.size()) &&
               column < static_cast<int>(rows[row].size()) && rows[row][column] == '1';
    };
}

// Drawing with shapes in a canvas, each filled only within its own bounds; a box of no fill is only its rim.
struct Pen {
    // Borrowed, not owned: a Pen must not outlive its canvas. The drawing methods can be const
    // because constness does not reach through the reference.
    Canvas& c;

    void Box(const Rect& r, Argb fill, Argb line = kInk, double radius = 4, int width = 2) const {
        const Shape box = RoundRect(r.x, r.y, r.Right(), r.Bottom(), radius);
        // A fill of 0 stands for none. The rim is then the box less the same box drawn in by the
        // width, painted as a solid shape with no line of its own, so what was drawn under the
        // middle stays visible.
        if (fill == 0) {
            const Shape inside = RoundRect(r.x + width, r.y + width, r.Right() - width, r.Bottom() - width, radius);
            c.FillShapeIn(r.Grown(2), Minus(box, inside), line, line, 0);
        } else {
            c.FillShapeIn(r.Grown(2), box, fill, line, width);
        }
    }
    void Disc(double cx, double cy, double r, Argb fill, Argb line = kInk, int width = 2) const {
        // Whole-pixel bounds with spare room, so that cutting off fractions never clips the rim. A
        // disc at x 240 with radius 36 spans 204 to 276 and gets the columns 202 to 278.
        const int x = static_cast<int>(cx - r) - 2, y = static_cast<int>(cy - r) - 2, d = static_cast<int>(2 * r) + 5;
        c.FillShapeIn({x, y, d, d}, Ellipse(cx, cy, r, r), fill, line, width);
    }
    // The band lies inside the radius: r 40 with width 10 paints from 30 to 40 pixels off the
    // centre.
    void Ring(double cx, double cy, double r, Argb line, int width = 2) const {
        const int x = static_cast<int>(cx - r) - 2, y = static_cast<int>(cy - r) - 2, d = static_cast<int>(2 * r) + 5;
        c.FillShapeIn({x, y, d, d}, Minus(Ellipse(cx, cy, r, r), Ellipse(cx, cy, r - width, r - width)), line, line, 0);
    }
    void Poly(const std::vector<std::pair<double, double>>& corners, Argb fill, Argb line = kInk, int width = 2) const {
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        for (const auto& [x, y] : corners) {
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
        const Rect bounds{static_cast<int>(x0) - 2, static_cast<int>(y0) - 2, static_cast<int>(x1 - x0) + 5,
                          static_cast<int>(y1 - y0) + 5};
        c.FillShapeIn(bounds, Polygon(corners), fill, line, width);
    }
    // A bar of the width from one end to the other, with a ball of radius ball at the far end (none when 0).
    void Bar(double x0, double y0, double x1, double y1, double width, Argb fill, double ball = 0) const {
        // The small lower bound keeps the divisions below defined when both ends are the same
        // point.
        const double dx = x1 - x0, dy = y1 - y0, length = std::max(1e-6, std::hypot(dx, dy));
        // Half the width, turned at right angles to the bar, gives the offset of its corners. From
        // (350, 110) to (410, 110) with width 14 the offset is (0, 7), so the bar reaches from y
        // 103 to 117.
        const double nx = -dy / length * width / 2, ny = dx / length * width / 2;
        Poly({{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}}, fill);
        if (ball > 0) Disc(x1, y1, ball, fill);
    }
    void Line(int x0, int y0, int x1, int y1, Argb colour = kInk, int width = 3) const {
        c.Line(x0, y0, x1, y1, colour, width);
    }
    void Arrow(int x0, int y0, int x1, int y1, Argb colour = kInk) const {
        const double dx = x1 - x0, dy = y1 - y0, length = std::max(1e-6, std::hypot(dx, dy));
        const double ux = dx / length, uy = dy / length;
        // The shaft stops 8 pixels short of the tip, under the head, which is 13 long and 14
        // across. Run to the end, the 3 pixel line would blunt the point.
        c.Line(x0, y0, static_cast<int>(x1 - ux * 8), static_cast<int>(y1 - uy * 8), colour, 3);
        Poly({{x1 + 0.0, y1 + 0.0},
              {x1 - ux * 13 - uy * 7, y1 - uy * 13 + ux * 7},
              {x1 - ux * 13 + uy * 7, y1 - uy * 13 - ux * 7}},
             colour, colour, 0);
    }
    // Most of a circle round (cx, cy) from the angle (degrees, clockwise from the right) on through sweep, with a
    // head at its end.
    void Turn(double cx, double cy, double r, double from, double sweep, Argb colour = kInk) const {
        // The arc is 24 straight pieces, the last of them an Arrow, so the head points the way the
        // arc is going when it ends. With y down a positive sweep runs clockwise and a negative
        // one the other way: from -60 through 120 at radius 44 it starts 38 above the centre,
        // passes the right side and ends 38 below.
        const int steps = 24;
        double px = cx + r * std::cos(from * kPi / 180), py = cy + r * std::sin(from * kPi / 180);
        for (int i = 1; i <= steps; ++i) {
            const double a = (from + sweep * i / steps) * kPi / 180;
            const double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
            if (i < steps)
                c.Line(static_cast<int>(px), static_cast<int>(py), static_cast<int>(x), static_cast<int>(y), colour, 3);
            if (i == steps)
                Arrow(static_cast<int>(px), static_cast<int>(py), static_cast<int>(x), static_cast<int>(y), colour);
            px = x, py = y;
        }
    }
    // The mouse pointer with its tip at (x, y).
    void Pointer(int x, int y) const {
        Poly({{x + 0.0, y + 0.0},
              {x + 0.0, y + 22.0},
              {x + 6.0, y + 17.0},
              {x + 10.0, y + 26.0},
              {x + 14.0, y + 24.0},
              {x + 10.0, y + 15.0},
              {x + 17.0, y + 15.0}},
             Rgba(255, 255, 255), kInk, 2);
    }
    void Digit(int cx, int top, const std::string& text, int scale = 3, Argb colour = kInk) const {
        c.TextCentred(cx, top, text, colour, scale);
    }
};

// A knob: a disc with a pointer from its middle to its rim, turned clockwise by the angle (degrees) from straight
// up, as the four-knob lock turns its knob pictures.
void Knob(const Pen& pen, double cx, double cy, double r, double degrees, Argb fill) {
    pen.Disc(cx, cy, r, fill);
    // Measured from straight up, so sine gives x and minus cosine gives y, as y grows downwards.
    // At 90 degrees the hand ends at (cx + r - 3, cy); the 3 keeps it within the rim.
    const double a = degrees * kPi / 180;
    pen.Bar(cx, cy, cx + std::sin(a) * (r - 3), cy - std::cos(a) * (r - 3), std::max(4.0, r / 4), kInk);
}

// A lever: a bar from its pivot with a ball at the end, turned clockwise by the angle from straight up.
void Lever(const Pen& pen, double cx, double cy, double length, double degrees, Argb fill) {
    const double a = degrees * kPi / 180;
    // The bar goes first, so the ball and the pivot drawn after it cover its square ends. Negative
    // angles work too: -90 and 270 both point left.
    pen.Bar(cx, cy, cx + std::sin(a) * length, cy - std::cos(a) * length, std::max(8.0, length / 4), fill);
    pen.Disc(cx + std::sin(a) * length, cy - std::cos(a) * length, length / 5, kInk);
    pen.Disc(cx, cy, std::max(4.0, length / 8), kInk);
}

// The help diagrams, each in the page's upper part (x 16..464, y 12..200).
using Diagram = std::function<void(const Pen&)>;

void Wheels(const Pen& p) {
    p.Box({110, 28, 260, 112}, kBrass, kInk, 8);
    const char* const digits[] = {"4", "0", "2"};
    for (int i = 0; i < 3; ++i) {
        p.Box({134 + i * 76, 44, 60, 80}, kWindow);
        p.Digit(164 + i * 76, 70, digits[i], 4);
    }
    p.Arrow(118, 108, 118, 52);
    p.Pointer(170, 96);
    p.Box({196, 156, 88, 32}, Hsl(120, 0.45, 0.55), kInk, 15);
    p.Pointer(250, 176);
}

void Knobs(const Pen& p) {
    for (int i = 0; i < 4; ++i) {
        const int cx = 90 + i * 100;
        p.Box({cx - 28, 20, 56, 60}, kWindow);
        p.Digit(cx, 38, std::to_string(i + 1), 4);
        // A quarter turn a step from 1 straight up, the rule DrawClue uses for its knobs; the two
        // must change together or the page would teach a wrong reading.
        Knob(p, cx, 140, 30, 90 * i, kBrass);
    }
    p.Turn(90, 140, 44, -60, 120);
    p.Pointer(100, 150);
}

void Levers(const Pen& p) {
    p.Box({60, 16, 360, 180}, kBrass, kInk, 8);
    // The four levers stand for 1, 2, 3 and 4 in the order DrawClue places them: left big, left
    // small, right big, right small. The clue turns them by 0, -90, -180 and -270 degrees, which
    // are the 0, 270, 180 and 90 here.
    Lever(p, 110, 106, 70, 0, kWood);
    Lever(p, 165, 106, 50, 270, kWood);
    Lever(p, 370, 106, 70, 180, kWood);
    Lever(p, 315, 106, 50, 90, kWood);
    p.Box({222, 30, 36, 120}, Hsl(0, 0.35, 0.45), kInk, 6);
    p.Pointer(104, 56);
    p.Arrow(240, 192, 240, 156);
}

const Argb kLampColours[3] = {kRed, kBlue, kGreen};

void Lamps(const Pen& p) {
    // Indices into kLampColours, three of each, so the sorted board on the right, one colour to a
    // row, holds the same lamps rearranged.
    const int mixed[9] = {1, 0, 2, 2, 0, 1, 0, 2, 1};
    for (int i = 0; i < 9; ++i) p.Disc(70 + i % 3 * 48, 46 + i / 3 * 48, 18, kLampColours[mixed[i]]);
    p.Box({42, 18, 104, 104}, 0, kInk, 10, 3);
    p.Turn(94, 70, 62, 200, -100);
    p.Pointer(100, 84);
    p.Arrow(210, 94, 270, 94);
    for (int i = 0; i < 9; ++i) p.Disc(310 + i % 3 * 48, 46 + i / 3 * 48, 18, kLampColours[i / 3]);
}

void PhotoCells(const Pen& p, int x, int y, int w, int h, int columns, int rows, int missing) {
    for (int i = 0; i < columns * rows; ++i) {
        const Rect cell{x + i % columns * w, y + i / columns * h, w, h};
        // Cells count row by row from 0, and the missing one is left as a faint outline. An index
        // outside the grid leaves none out.
        if (i == missing) {
            p.Box(cell, 0, kFaint, 2, 2);
        } else {
            p.Box(cell, Hsl(200 + 40 * (i % columns), 0.5, 0.45 + 0.12 * (i / columns)), kInk, 2);
        }
    }
}

void Pieces(const Pen& p) {
    PhotoCells(p, 60, 30, 70, 70, 3, 2, 4);
    // The loose piece has the colour PhotoCells would give the gap: cell 4 of 3 columns is column
    // 1, row 1, so hue 200 + 40 and lightness 0.45 + 0.12. A change to that formula must be made
    // here too.
    p.Box({340, 60, 70, 70}, Hsl(240, 0.5, 0.57));
    p.Arrow(336, 110, 200, 124);
    p.Pointer(370, 96);
}

void Jigsaw(const Pen& p) {
    p.Box({40, 20, 230, 170}, 0, kFaint, 4, 2);
    const char* const numbers[] = {"1", "2", "3", "4", "5", "6"};
    // The faint numbers go down first and the placed pieces cover theirs, so just the empty places
    // 3, 5 and 6 still show one.
    for (int i = 0; i < 6; ++i) p.Digit(78 + i % 3 * 76, 60 + i / 3 * 76, numbers[i], 2, kFaint);
    for (int i : {0, 1, 3}) {
        p.Box({42 + i % 3 * 76, 22 + i / 3 * 76, 74, 74}, Hsl(30 + 50 * i, 0.5, 0.55));
        p.Digit(79 + i % 3 * 76, 50 + i / 3 * 76, numbers[i], 3);
    }
    p.Box({350, 70, 74, 74}, Hsl(130, 0.5, 0.55));
    p.Digit(387, 96, "5", 3);
    p.Arrow(345, 120, 200, 136);
    p.Pointer(392, 120);
}

// The bubbles as their puzzle draws them: white discs with a dark rim rising, most holding a small square, one a part,
// which is an item picture in the hue the sample gives the parts (kBubblePartHue).
void Bubbles(const Pen& p) {
    // Centre x, centre y and radius of each bubble. The one at index 2 holds the part and is the
    // one the pointer rests on.
    const int places[][3] = {{90, 140, 28}, {170, 66, 30}, {262, 122, 36}, {352, 62, 28}, {410, 150, 24}};
    const Argb squares[] = {Hsl(150, 0.55, 0.55), Hsl(330, 0.55, 0.55)};
    for (int i = 0; i < 5; ++i) {
        const int x = places[i][0], y = places[i][1], r = places[i][2];
        p.Disc(x, y, r, Rgba(250, 248, 240), Rgba(70, 60, 50));
        if (i == 2) {
            // The part comes as a picture with a canvas of its own, so it is copied over pixel by
            // pixel, moved by 16, half its side, to sit on the bubble's centre.
            const Picture part = DrawPicture({"help/bubbles/part", "part", "item", "", {32, 32}, kBubblePartHue, ""});
            for (int py = 0; py < 32; ++py)
                for (int px = 0; px < 32; ++px) p.c.Blend(x - 16 + px, y - 16 + py, part.canvas.Get(px, py));
        } else {
            const int half = r * 3 / 10;
            p.Box({x - half, y - half, 2 * half, 2 * half}, squares[i % 2], Hsl(i % 2 ? 330 : 150, 0.5, 0.17), 3);
        }
    }
    p.Arrow(130, 196, 130, 120);
    p.Pointer(278, 136);
}

void Look(const Pen& p) {
    p.Box({70, 20, 340, 170}, Hsl(200, 0.25, 0.8), kInk, 6, 3);
    p.Disc(150, 80, 26, kLit);
    p.Poly({{250.0, 140.0}, {290.0, 140.0}, {300.0, 160.0}, {240.0, 160.0}}, kWood);
    p.Poly({{320.0, 120.0}, {340.0, 120.0}, {348.0, 130.0}, {340.0, 140.0}, {320.0, 140.0}, {312.0, 130.0}}, kBrass);
    p.Pointer(334, 132);
}

void Watch(const Pen& p) {
    // Drawn straight on the canvas because Disc has a single radius. The bounds must enclose the
    // ellipse, which spans 135 to 345 across and 46 to 166 down.
    p.c.FillShapeIn({130, 40, 222, 132}, Ellipse(240, 106, 105, 60), kWindow, kInk, 3);
    p.Disc(240, 106, 36, kBlue);
    p.Disc(240, 106, 15, kInk);
}

void Buttons(const Pen& p) {
    p.Box({60, 40, 360, 130}, kBrass, kInk, 8);
    p.Disc(150, 105, 38, Hsl(120, 0.5, 0.5));
    p.Digit(150, 94, "1", 3);
    p.Disc(330, 105, 38, Hsl(0, 0.55, 0.55));
    p.Digit(330, 94, "2", 3);
    p.Turn(240, 105, 70, 200, 140);
    p.Pointer(160, 116);
}

void Balls(const Pen& p) {
    const double cx = 240, cy = 104;
    p.Ring(cx, cy, 88, kFaint, 2);
    p.Ring(cx, cy, 60, kFaint, 2);
    p.Ring(cx, cy, 32, kFaint, 2);
    for (int i = 0; i < 8; ++i) {
        const double a = i * kPi / 4;
        // Index 2 is 90 degrees, straight down with y down, so the outer ring has its gap at the
        // bottom and seven balls.
        if (i != 2) p.Disc(cx + 88 * std::cos(a), cy + 88 * std::sin(a), 11, kGreen);
        p.Disc(cx + 60 * std::cos(a), cy + 60 * std::sin(a), 11, kBlue);
        p.Disc(cx + 32 * std::cos(a), cy + 32 * std::sin(a), 10, kRed);
    }
    p.Disc(cx, cy, 9, kBrass);
    // A click right of the hub turns a disc clockwise, one left of it the other way.
    p.Turn(cx, cy, 104, -25, 50);
    p.Turn(cx, cy, 104, 205, -50);
    p.Pointer(static_cast<int>(cx) + 46, static_cast<int>(cy) + 6);
    p.Pointer(static_cast<int>(cx) - 46, static_cast<int>(cy) + 6);
}

void Tiles(const Pen& p) {
    for (int i = 0; i < 8; ++i) {
        const int column = i % 4, row = i / 4;
        // Tiles 1 and 2 trade colours, so the picture is wrong in just those two places. The lit
        // frame below spans both, from x 166 to 314.
        const int shown = i == 1 ? 2 : i == 2 ? 1 : i;
        p.Box({90 + column * 76, 30 + row * 76, 72, 72}, Hsl(20 + 60 * (shown % 4), 0.55, 0.45 + 0.15 * (shown / 4)),
              kInk, 2);
    }
    p.Box({166, 30, 148, 72}, 0, kLit, 2, 4);
    p.Arrow(202, 22, 270, 22);
    p.Arrow(270, 22, 202, 22);
    p.Pointer(210, 70);
}

// A card with a sign: 0 circle, 1 triangle, 2 square.
void Card(const Pen& p, int x, int y, int sign, bool lit) {
    p.Box({x, y, 70, 96}, kWindow, lit ? kLit : kInk, 6, lit ? 4 : 2);
    // The sign is drawn over the card face; any number but 0, 1 and 2 leaves the card blank.
    if (sign == 0) p.Disc(x + 35, y + 48, 18, kRed);
    if (sign == 1) p.Poly({{x + 35.0, y + 28.0}, {x + 55.0, y + 66.0}, {x + 15.0, y + 66.0}}, kBlue);
    if (sign == 2) p.Box({x + 18, y + 31, 34, 34}, kGreen, kInk, 2);
}

void Pairs(const Pen& p) {
    Card(p, 60, 40, 1, true);
    Card(p, 150, 40, 0, false);
    Card(p, 240, 40, 2, false);
    Card(p, 330, 40, 1, true);
    p.Pointer(370, 100);
    p.Turn(232, 200, 170, 230, 80);
}

void Pour(const Pen& p) {
    const struct { int x, w, h, water; } vessels[] = {{60, 110, 150, 90}, {200, 90, 110, 30}, {320, 70, 70, 0}};
    for (const auto& v : vessels) {
        // Taking the height from 186 stands the vessels on one floor whatever their size. Water is
        // set in by 3 at the sides and the bottom, so 90 of water reaches from y 93 to 183 and
        // leaves the glass rim showing.
        p.Box({v.x, 186 - v.h, v.w, v.h}, Rgba(235, 240, 245), kInk, 3);
        if (v.water > 0) p.Box({v.x + 3, 183 - v.water, v.w - 6, v.water}, kWater, kWater, 2, 0);
    }
    p.Turn(185, 60, 50, 200, 140);
}

void Map(const Pen& p) {
    p.Ring(190, 104, 84, kInk, 3);
    p.Ring(290, 104, 84, kInk, 3);
    for (int i = 0; i < 6; ++i)
        p.Box({150 + i % 3 * 60, 60 + i / 3 * 50, 50, 40}, Hsl(100 + 25 * i, 0.4, 0.55), kInk, 3);
    p.Turn(190, 104, 98, 150, 60);
    p.Turn(290, 104, 98, -30, 60);
    p.Pointer(118, 110);
    p.Pointer(376, 110);
}

void Rings(const Pen& p) {
    p.Disc(240, 110, 10, kInk);
    p.Bar(240, 110, 330, 60, 10, kWood);
    p.Ring(330, 60, 40, kBrass, 10);
    p.Ring(200, 150, 26, kBrass, 8);
    p.Ring(150, 165, 16, kBrass, 6);
    p.Turn(240, 110, 84, -60, -90);
    p.Pointer(356, 46);
}

void Table(const Pen& p) {
    // Frames are one pixel larger than their spacing, 49 on 48 and 47 on 46, so neighbours share a
    // line instead of drawing a double one.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 7; ++column) p.c.FrameRect({70 + column * 48, 12 + row * 46, 49, 47}, kFaint);
    p.Box({72 + 4 * 48, 14 + 2 * 46, 92, 88}, 0, kRed, 4, 3);
    p.Box({74 + 0 * 48, 16, 88, 84}, kWood, kInk, 6);
    p.Pointer(110, 56);
    p.Arrow(150, 90, 250, 130);
}

void Indicators(const Pen& p) {
    const bool lit[7] = {true, false, false, true, true, false, true};
    for (int i = 0; i < 7; ++i) p.Disc(60 + i * 60, 50, 20, lit[i] ? kLit : Hsl(50, 0.1, 0.35));
    for (int i = 0; i < 4; ++i) p.Box({80 + i * 90, 140, 60, 40}, kBrass, kInk, 8);
    // The three lines lead from the first button to the lamps at index 0, 2 and 3, showing that
    // one button acts on several lamps at once.
    p.Line(110, 140, 60, 72, kFaint, 2);
    p.Line(110, 140, 180, 72, kFaint, 2);
    p.Line(110, 140, 240, 72, kFaint, 2);
    p.Pointer(116, 164);
}

void Valves(const Pen& p) {
    p.Line(60, 60, 260, 60, kFaint, 6);
    p.Line(260, 60, 260, 170, kFaint, 6);
    p.Line(60, 170, 260, 170, kFaint, 6);
    const int sockets[][2] = {{60, 60}, {160, 60}, {260, 60}, {260, 170}, {160, 170}, {60, 170}};
    for (int i = 0; i < 6; ++i) {
        const bool marked = i == 1 || i == 3 || i == 5;
        p.Disc(sockets[i][0], sockets[i][1], 15, marked ? kRed : kWindow);
    }
    p.Bar(350, 110, 410, 110, 14, kBrass);
    p.Arrow(346, 100, 282, 72);
    p.Pointer(380, 116);
}

void Steps(const Pen& p) {
    for (int i = 0; i < 20; ++i) {
        const int column = i % 5, row = i / 5;
        const bool open = i == 7 || i == 8 || i == 13 || i == 12;
        p.Box({120 + column * 50, 10 + row * 46, 46, 42}, open ? kWindow : kWood, kInk, 3);
    }
    p.Arrow(195, 54, 240, 54);
    p.Arrow(245, 62, 245, 92);
    p.Arrow(240, 100, 200, 100);
    p.Pointer(150, 110);
}

void Balance(const Pen& p) {
    p.Box({232, 60, 16, 130}, kWood);
    p.Bar(90, 70, 390, 70, 8, kInk);
    p.Line(100, 70, 100, 130, kInk, 2);
    p.Line(380, 70, 380, 130, kInk, 2);
    p.Box({50, 130, 100, 10}, kBrass);
    p.Box({330, 130, 100, 10}, kBrass);
    // The weights must bear out the equals sign, 5 against 3 and 2. Each box ends at y 130, the
    // top of the pans, so a change of height needs a matching change of y.
    p.Box({70, 90, 56, 40}, Hsl(220, 0.2, 0.6));
    p.Digit(98, 104, "5", 2);
    p.Box({336, 100, 40, 30}, Hsl(220, 0.2, 0.6));
    p.Digit(356, 108, "3", 2);
    p.Box({382, 106, 34, 24}, Hsl(220, 0.2, 0.6));
    p.Digit(399, 111, "2", 2);
    p.Digit(240, 18, "=", 4);
}

void Slide(const Pen& p) {
    const int places[5][2] = {{240, 40}, {320, 104}, {240, 168}, {160, 104}, {240, 104}};
    for (const auto& place : places) p.Ring(place[0], place[1], 28, kFaint, 2);
    // In the order of the places: top, right, bottom, left, middle. Piece 3 sits in the middle
    // while its own place at the bottom is empty, which is the move the arrow shows.
    const char* const numbers[] = {"1", "2", "", "4", "3"};
    for (int i = 0; i < 5; ++i) {
        if (i == 2) continue;
        p.Box({places[i][0] - 26, places[i][1] - 26, 52, 52}, Hsl(200 + 30 * i, 0.45, 0.6), kInk, 6);
        p.Digit(places[i][0], places[i][1] - 10, numbers[i], 3);
    }
    p.Arrow(240, 134, 240, 150);
    p.Pointer(250, 112);
}

void Shapes(const Pen& p) {
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 5; ++column) p.c.FrameRect({60 + column * 36, 40 + row * 36, 37, 37}, kFaint);
    // Cells are 36 pixels, as on the board, so the shapes sit on its lines. The loose one fits
    // what the two placed ones leave free: columns 1 and 2 of the middle row, then 2 and 3 of the
    // bottom row. Altering one shape can break that.
    p.c.FillShapeIn({56, 36, 120, 84}, CellShapeOf({"111", "100"}, 60, 40, 108, 72), Hsl(30, 0.6, 0.55), kInk, 2);
    p.c.FillShapeIn({150, 36, 84, 120}, CellShapeOf({"01", "11", "01"}, 168, 40, 72, 108), Hsl(150, 0.5, 0.5), kInk, 2);
    p.c.FillShapeIn({316, 56, 120, 84}, CellShapeOf({"110", "011"}, 320, 60, 108, 72), Hsl(260, 0.4, 0.6), kInk, 2);
    p.Arrow(312, 96, 166, 140);
    p.Pointer(352, 86);
}

void Links(const Pen& p) {
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 6; ++column) p.Disc(100 + column * 56, 30 + row * 50, 4, kFaint, kFaint, 0);
    // Ends and corners lie on dots, which are 56 apart across and 50 down. The red pair is joined
    // in full, while the blue line has gone one dot from its start towards its partner.
    p.Line(100, 30, 100, 130, kRed, 10);
    p.Line(100, 130, 212, 130, kRed, 10);
    p.Disc(100, 30, 14, kRed);
    p.Disc(212, 130, 14, kRed);
    p.Disc(268, 30, 14, kBlue);
    p.Disc(380, 180, 14, kBlue);
    p.Line(268, 30, 324, 30, kBlue, 10);
    p.Pointer(324, 30);
}

void Signals(const Pen& p) {
    for (int i = 0; i < 4; ++i) {
        p.Box({90 + i * 80, 60, 40, 120}, i == 2 ? kLit : kBrass, kInk, 6);
        p.Digit(110 + i * 80, 24, i == 2 ? "1" : i == 0 ? "2" : "", 2);
    }
    p.Pointer(110, 130);
}

void Water(const Pen& p) {
    // Each sign names the sides its pipe opens to: '-' left and right, '|' top and bottom, '+' all
    // four, 'L' top and right, 'J' top and left, '7' left and bottom. Below, each open side is a
    // line from that edge to the tile's middle, so a new sign has to be added to the tests of its
    // sides.
    const char* const grid[3] = {"-+7", "|L-", "J-+"};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const int x = 150 + column * 60, y = 16 + row * 60;
            p.Box({x, y, 58, 58}, Hsl(30, 0.2, 0.75), kInk, 3);
            const char c = grid[row][column];
            const int mx = x + 29, my = y + 29;
            if (c == '-' || c == '+' || c == 'J' || c == '7') p.Line(x, my, mx, my, kWater, 12);
            if (c == '-' || c == '+' || c == 'L') p.Line(mx, my, x + 58, my, kWater, 12);
            if (c == '|' || c == '+' || c == 'L' || c == 'J') p.Line(mx, y, mx, my, kWater, 12);
            if (c == '|' || c == '+' || c == '7') p.Line(mx, my, mx, y + 58, kWater, 12);
        }
    }
    p.Arrow(100, 46, 146, 46, kWater);
    p.Digit(114, 62, "IN", 2);
    p.Arrow(334, 46, 380, 20, kWater);
    p.Digit(368, 34, "OUT", 2);
    p.Turn(239, 105, 40, -60, 120);
    p.Pointer(246, 110);
}

void Ship(const Pen& p) {
    p.Box({60, 16, 300, 176}, Hsl(200, 0.45, 0.35), kInk, 8, 3);
    p.Box({180, 16, 30, 80}, kWood, kInk, 2);
    p.Box({270, 120, 30, 72}, kWood, kInk, 2);
    p.Poly({{90.0, 92.0}, {130.0, 104.0}, {90.0, 116.0}}, kWindow);
    p.Arrow(150, 104, 200, 130, kWindow);
    p.Box({380, 50, 60, 50}, kBrass, kInk, 8);
    p.Poly({{410.0, 60.0}, {426.0, 88.0}, {394.0, 88.0}}, kInk);
    p.Box({380, 120, 60, 50}, kBrass, kInk, 8);
    p.Poly({{410.0, 160.0}, {426.0, 132.0}, {394.0, 132.0}}, kInk);
    p.Pointer(414, 80);
}

const std::map<std::string, Diagram>& Diagrams() {
    // Built once, on the first call. DrawHelpPage, IsKnownHow and KnownHows all read this table,
    // so an entry here is all a new diagram needs to be both known and drawn.
    static const std::map<std::string, Diagram> diagrams = {
        {"wheels", Wheels},         {"knobs", Knobs},   {"levers", Levers},
        {"lamps", Lamps},           {"pieces", Pieces}, {"jigsaw", Jigsaw},
        {"bubbles", Bubbles},       {"look", Look},     {"watch", Watch},
        {"buttons", Buttons},       {"balls", Balls},   {"tiles", Tiles},
        {"pairs", Pairs},           {"pour", Pour},     {"map", Map},
        {"rings", Rings},           {"table", Table},   {"valves", Valves},
        {"indicators", Indicators}, {"steps", Steps},   {"balance", Balance},
        {"slide", Slide},           {"shapes", Shapes}, {"links", Links},
        {"signals", Signals},       {"water", Water},   {"ship", Ship}};
    return diagrams;
}

// The plate a clue is drawn on: a brass card with a dark rim; its key is a flat spot of the plate.
Picture Plate(const ClueRequest& r, Argb* plate) {
    Picture p{Canvas(r.size.w, r.size.h), std::nullopt, 0};
    *plate = Hsl(30 + Hash(r.seed) % 30, 0.45, 0.62);
    p.canvas.FillShape(RoundRect(0, 0, r.size.w, r.size.h, 8), *plate, kInk, 3);
    return p;
}

// Must come after the rest of the clue is drawn: the label goes on first and only then is a flat
// spot sought, starting near the middle of the bottom edge, so ink added later could cover the
// key.
void Finish(Picture& p, Argb plate, const std::string& label) {
    if (!label.empty()) p.canvas.Text(6, 5, label, kInk);
    p.key = p.canvas.FlatPoint({p.canvas.Width() / 2, p.canvas.Height() - 8}, plate);
    if (p.key) p.keyColour = plate;
}

}  // namespace

bool IsKnownHow(const std::string& how) { return Diagrams().count(how) != 0; }

std::vector<std::string> KnownHows() {
    std::vector<std::string> hows;
    // The names come out sorted, as the map keeps its keys in order.
    for (const auto& entry : Diagrams()) hows.push_back(entry.first);
    return hows;
}

Picture DrawHelpPage(const std::string& how, const std::string& words, const std::string& name) {
    Picture p{Canvas(kHelpPageSize.w, kHelpPageSize.h), std::nullopt, 0};
    p.canvas.FillShape(RoundRect(0, 0, kHelpPageSize.w, kHelpPageSize.h, 12), kPaper, Rgba(120, 90, 50), 4);
    const auto diagram = Diagrams().find(how);
    // An unknown name is no error here; the page just has words and an empty upper part.
    // IsKnownHow tells beforehand.
    if (diagram != Diagrams().end()) diagram->second(Pen{p.canvas});
    p.canvas.FillRect({24, 206, kHelpPageSize.w - 48, 2}, kFaint);
    // Two to four lines under the diagram; four sit closer together.
    const int scale = 2;
    // The limit is in letters: the page's width less 20 on either side, over the width of one
    // letter at this scale. One font pixel is added back because the last letter of a line needs
    // no gap after it.
    const std::vector<std::string> lines =
        WrapWords(words, (kHelpPageSize.w - 40 + scale) / (pixelfont::kAdvance * scale));
    const int lineHeight = (pixelfont::kGlyphHeight + (lines.size() > 3 ? 2 : 4)) * scale;
    // Room is planned for three lines. Two start half a line lower and one a whole line lower,
    // which keeps them centred; with four the shift would be negative, so it is held at 0.
    int y = 216 + std::max(0, (3 - static_cast<int>(lines.size())) * lineHeight / 2);
    for (const std::string& line : lines) {
        p.canvas.TextCentred(kHelpPageSize.w / 2, y, line, kInk, scale);
        y += lineHeight;
    }
    if (!name.empty()) p.canvas.Text(12, kHelpPageSize.h - 14, name, kFaint);
    p.key = p.canvas.FlatPoint({kHelpPageSize.w - 20, kHelpPageSize.h - 16}, kPaper);
    if (p.key) p.keyColour = kPaper;
    return p;
}

Size DefaultClueSize(const std::string& form, const std::string& value) {
    const int n = static_cast<int>(value.size());
    // The sizes per digit mirror DrawClue's layout and must change with it. For "402" this gives
    // 192 x 104, from which DrawClue gets its cell back as (192 - 24) / 3 = 56.
    if (form == "wheels") return {24 + 56 * n, 104};
    if (form == "knobs") return {24 + 64 * n, 150};
    if (form == "levers") return {240, 160};
    if (form == "order") return {16 + 76 * n, 84};
    if (form == "marks") return {256, 192};
    return {100, 80};
}

Picture DrawClue(const ClueRequest& r) {
    const int w = r.size.w, h = r.size.h;
    if (r.form == "outline" || r.form == "places") {
        // Where something goes: dashed frames, open inside, round the whole or round each place with its piece's
        // label in the middle; the key lies on a frame.
        Picture p{Canvas(w, h), std::nullopt, 0};
        const Argb chalk = Rgba(250, 240, 200);
        std::vector<PlanItem> frames = r.plan;
        // An outline ignores the plan and is one frame round the whole picture, without a label in
        // its middle.
        if (r.form == "outline") frames = {{{0, 0, w, h}, false, ""}};
        for (const PlanItem& frame : frames) {
            const Rect& f = frame.rect;
            for (int x = f.x; x < f.Right(); ++x) {
                for (int y = f.y; y < f.Bottom(); ++y) {
                    const bool rim = x < f.x + 4 || y < f.y + 4 || x >= f.Right() - 4 || y >= f.Bottom() - 4;
                    // The sum of x and y switches the dash every 12 pixels, so along the top row x
                    // 0 to 11 is drawn and 12 to 23 left open. Using the sum lets one rule serve
                    // the four sides.
                    if (rim && ((x + y) / 12) % 2 == 0) p.canvas.Set(x, y, chalk);
                }
            }
            if (!frame.label.empty()) {
                int scale = 1;
                // Takes the largest scale up to 6 at which the label fills no more than half the
                // frame either way. Scale 1 is used even where that is too big, so a label is
                // never dropped.
                while (scale < 6 && pixelfont::TextWidth(frame.label, scale + 1) <= f.w / 2 &&
                       pixelfont::kGlyphHeight * (scale + 1) <= f.h / 2)
                    ++scale;
                p.canvas.TextCentred(f.x + f.w / 2, f.y + (f.h - pixelfont::kGlyphHeight * scale) / 2, frame.label,
                                     chalk, scale);
            }
        }
        if (!r.label.empty()) p.canvas.Text(6, 6, r.label, chalk);
        p.key = p.canvas.FlatPoint({w / 2, 2}, chalk, 1);
        if (p.key) p.keyColour = chalk;
        return p;
    }
    Argb plate = 0;
    Picture p = Plate(r, &plate);
    const Pen pen{p.canvas};
    const int n = static_cast<int>(r.value.size());
    if (r.form == "wheels") {
        // The lock's wheels at rest, the code's digits in their windows.
        const int cell = (w - 24) / std::max(1, n);
        for (int i = 0; i < n; ++i) {
            const int x = 12 + i * cell + 4;
            pen.Box({x, 12, cell - 8, h - 24}, kWindow);
            pen.Digit(x + (cell - 8) / 2, h / 2 - 14, r.value.substr(static_cast<std::size_t>(i), 1), 4);
        }
    } else if (r.form == "knobs") {
        // Each knob turned as the lock turns it for its digit (a quarter clockwise per step from 1 straight up),
        // the digit in its window above.
        const int cell = (w - 24) / std::max(1, n);
        for (int i = 0; i < n; ++i) {
            const int cx = 12 + i * cell + cell / 2;
            pen.Box({cx - 20, 10, 40, 44}, kWindow);
            pen.Digit(cx, 18, r.value.substr(static_cast<std::size_t>(i), 1), 4);
            // The knob takes the smaller of its cell's width and the height left under the window,
            // and rests 10 above the bottom when the width decides. The angle comes from the
            // digit's distance from '1', so '3' gives 180 degrees; values must be digits counted
            // from 1.
            Knob(pen, cx, h - 10 - (cell - 12) / 2.0, std::min(cell - 12, h - 74) / 2.0, 90.0 * (r.value[i] - '1'),
                 kBrass);
        }
    } else if (r.form == "levers") {
        // The lever lock's face: a big and a small lever on each side, each turned as the lock turns it for its
        // digit (a quarter counter-clockwise per step from 1 straight up); no digits, as on the lock.
        const double pivotY = h * 0.55, big = std::min(h * 0.32, w * 0.2), small = big * 0.7;
        const double places[4][2] = {{w * 0.25, big}, {w * 0.4, small}, {w * 0.75, big}, {w * 0.6, small}};
        pen.Box({w / 2 - 10, 14, 20, h - 28}, Hsl(0, 0.35, 0.45), kInk, 5);
        // There are four places, so further digits are not drawn, and a shorter value leaves the
        // last levers out.
        for (int i = 0; i < std::min(n, 4); ++i)
            Lever(pen, places[i][0], pivotY, places[i][1], -90.0 * (r.value[i] - '1'), kWood);
    } else if (r.form == "order") {
        // Numbered buttons in the order to press them, an arrow between each two.
        for (int i = 0; i < n; ++i) {
            // Spacing is fixed at 76 and not fitted to the card, so the width has to be the 16 +
            // 76 a digit of DefaultClueSize or more. The first centres are 46 and 122; the arrow
            // from 76 to 92 ends 4 short of the next disc's edge.
            const int cx = 46 + i * 76;
            pen.Disc(cx, h / 2.0, 26, kWindow);
            pen.Digit(cx, h / 2 - 10, r.value.substr(static_cast<std::size_t>(i), 1), 3);
            if (i + 1 < n) pen.Arrow(cx + 30, h / 2, cx + 46, h / 2);
        }
    } else if (r.form == "marks") {
        // A plan of the puzzle's board: its pictures as faint outlines, the marked ones as red discs.
        const double scale = std::min((w - 16) / 1024.0, (h - 16) / 768.0);
        const int ox = 8, oy = 8;
        pen.Box({ox, oy, static_cast<int>(1024 * scale), static_cast<int>(768 * scale)}, kWindow, kInk, 3);
        for (const PlanItem& item : r.plan) {
            const Rect at{ox + static_cast<int>(item.rect.x * scale), oy + static_cast<int>(item.rect.y * scale),
                          std::max(3, static_cast<int>(item.rect.w * scale)),
                          std::max(3, static_cast<int>(item.rect.h * scale))};
            if (item.marked) {
                // Sized by the width alone, 2 beyond its half and never under 6, so that a mark
                // stands out. A picture 60 wide shrinks to 13 and gets a radius of 8.5.
                pen.Disc(at.x + at.w / 2.0, at.y + at.h / 2.0, std::max(6.0, at.w / 2.0 + 2), kRed);
            } else {
                p.canvas.FrameRect(at, kFaint);
            }
        }
    }
    // A form that matched no branch above ends here too, as a bare plate with its label and key.
    Finish(p, plate, r.label);
    return p;
}

}  // namespace sample
