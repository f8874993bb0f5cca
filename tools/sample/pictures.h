#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/sample/canvas.h"
#include "tools/sample/geometry.h"

// The sample's pictures: a shape per kind with a colour from a hash, a dark outline and a short player word on it
// (or words of the strings table, wrapped), alpha 255 inside and 0 outside. Each picture reports a key point, the
// centre of a flat 5 x 5 patch of its body colour, where a test reads the colour back once the picture is drawn.
namespace sample {

struct PictureRequest {
    std::string seed;   // what the colour is hashed from (folder + "/" + the original's name)
    std::string label;  // printed on the picture, as large as it fits; empty prints nothing
    std::string kind;
    // "" for the picture itself; "done", "hover", "click", "none" for its twins; "sector" for a click mask.
    std::string variant;
    Size size;
    int hue = -1;       // -1: from the seed
    std::string words;  // a card's text, wrapped to its width; empty for other pictures
};

// The scale of the pixel font a banner's words are drawn at: the same for every banner, so that a message reads as
// large as the one before it.
constexpr int kBannerWordsScale = 2;

// The scale a card's words are drawn at (a banner's: kBannerWordsScale unless they do not fit), and whether they fit.
int WordsScale(const std::string& kind, const std::string& words, const std::string& label, Size size);
bool WordsFit(const std::string& kind, const std::string& words, const std::string& label, Size size);

// The text cut into lines of at most width characters at its blanks (a longer word is cut).
std::vector<std::string> WrapWords(const std::string& text, int width);

struct Picture {
    Canvas canvas;
    std::optional<Point> key;  // relative to the picture's top-left
    Argb keyColour = 0;
};

// The size of a kind when the manifest gives none.
Size DefaultSize(const std::string& kind);
// The same for a picture carrying the label: wider where the label would not fit the kind's size whole.
Size DefaultSize(const std::string& kind, const std::string& label);

// Where a picture's label is drawn: the scale, the words as far as they fit the width, and the box they take.
struct LabelPlace {
    int scale = 1;
    std::string text;
    Rect box;
};
LabelPlace PlaceLabel(const std::string& kind, const std::string& label, Size size);
// Whether the label is drawn whole, inside the kind's shape and clear of its outline.
bool LabelFits(const std::string& kind, const std::string& label, Size size);

// A picture of one of the kinds a manifest names.
Picture DrawPicture(const PictureRequest& request);
// The same in a shape of whole cells instead of the kind's (rows of '1' filled and '0' empty, top first).
Picture DrawPicture(const PictureRequest& request, const std::vector<std::string>& cells);
// The part of a whole picture (part relative to its top-left) with the label, if any, on a light plate in the middle;
// the key point lies on the plate.
Picture CutPicture(const Picture& whole, const Rect& part, const std::string& label);

// A frame of an animation layer: shape blob, gear, glow, bird, fly or marker; frame 1 is the second look of a
// blinking layer.
Picture DrawLayerFrame(const std::string& seed, const std::string& shape, Size size, int frame, int hue);
Size DefaultLayerSize(const std::string& shape);

// A set's background: a banded vertical gradient in the hue, a 64-pixel grid, the title in large letters (empty:
// none) and the faint outlines of the sectors with their names (empty: none). The key point is a grid cell centre clear
// of every rectangle in keepClear.
struct SectorMark {
    Rect rect;
    std::string name;
};
Picture DrawBackground(const std::string& title, int hue, const std::vector<SectorMark>& sectors,
                       const std::vector<Rect>& keepClear);
// Where the background prints its title.
Rect BackgroundTitleBox(const std::string& title);

// White particle pictures for the effect templates: "soft", "petal", "ring".
Canvas DrawParticle(const std::string& which);

}  // namespace sample
