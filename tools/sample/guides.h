#pragma once

#include <string>
#include <vector>

#include "tools/sample/geometry.h"
#include "tools/sample/pictures.h"

// What the sample shows a player about its puzzles: a help page per puzzle, a diagram of how its class is played
// with a line of words under it, and the clues, pictures of what a puzzle wants in the form the puzzle shows it.
namespace sample {

constexpr Size kHelpPageSize{480, 300};
// The hue of the parts the bubbles carry, as the bubbles' help page draws them; the bubbles' manifest gives its parts
// the same.
constexpr int kBubblePartHue = 280;

// Whether there is a diagram for the way of playing ("wheels", "pieces", ...); the known ones, for messages.
bool IsKnownHow(const std::string& how);
std::vector<std::string> KnownHows();

// The help page: the diagram of how, the words under it; name (for a build that shows names) small in a corner.
Picture DrawHelpPage(const std::string& how, const std::string& words, const std::string& name);

// A picture of the puzzle's set on a clue: on a plan ("marks") where it lies in the set and whether it is marked;
// among places ("places") where it lies within the clue and its label.
struct PlanItem {
    Rect rect;
    bool marked = false;
    std::string label;
};

struct ClueRequest {
    std::string seed;  // what the plate's colour is hashed from
    std::string form;  // wheels, knobs, levers, order, marks, outline
    std::string value;
    Size size;
    std::vector<PlanItem> plan;  // marks: every placed, shown picture of the puzzle's set; places: the listed ones
    std::string label;           // a build that shows names prints the clue's name
};

// The size of a clue when the manifest gives none.
Size DefaultClueSize(const std::string& form, const std::string& value);

Picture DrawClue(const ClueRequest& request);

}  // namespace sample
