#pragma once

#include <map>
#include <memory>
#include <string>

#include "core/base/tstring.h"
#include "core/base/vec.h"

namespace Brassmoor {

// What the sample shows a player of the answers its puzzles want: the records of its clue pictures ("clue
// <folder>/<picture> <puzzle> <form> <value>" in the sample's index) and the places of its pictures ("picture
// <name> <x> <y> <w> <h> ..."). A solver takes a puzzle's code, order or places from here, the data the clue
// picture is drawn from, and never from the puzzle itself.
class PuzzleClues {
public:
    struct Clue {
        std::string picture;  // "levels/11/code"
        std::string form;     // wheels, knobs, levers, order, marks, places, outline
        std::string value;    // digits, or picture names of the puzzle's set joined by ','; empty for an outline
    };
    struct Rect {
        int x = 0, y = 0, w = 0, h = 0;
    };

    // The clue and picture records of an index's text; lines of other kinds and broken ones are passed over.
    static PuzzleClues FromIndex(const std::string& text);
    // The index file's records, read once per path; empty (logged) when it cannot be read.
    static std::shared_ptr<const PuzzleClues> FromFile(const TS50::TString& path);

    void AddClue(const std::string& puzzle, const Clue& clue) { mClues[puzzle] = clue; }
    void AddPicture(const std::string& name, const Rect& rect) { mPictures[name] = rect; }

    // The clue for a puzzle's instance ("11code"); null when the sample shows none.
    const Clue* For(const std::string& puzzle) const;
    // The place of a picture ("levels/51kran/hole1") in its set; null when the index has none.
    const Rect* Picture(const std::string& name) const;
    // The place a clue of places shows for a picture of the puzzle's set (dir + "/" + picture); null when the clue
    // is of another form or does not list the picture.
    const Rect* Place(const Clue* clue, const std::string& dir, const std::string& picture) const;

private:
    std::map<std::string, Clue> mClues;
    std::map<std::string, Rect> mPictures;
};

// The instance of a puzzle's folder: "levels/11code" -> "11code".
std::string PuzzleInstance(const TS50::TString& dir);

// The middle of a place.
inline TS50::TVec2 Middle(const PuzzleClues::Rect& r) {
    return TS50::TVec2(static_cast<float>(r.x) + static_cast<float>(r.w) / 2.0f,
                       static_cast<float>(r.y) + static_cast<float>(r.h) / 2.0f);
}

// A clue's value of digits, one number each; empty when it holds anything else.
std::string ClueDigits(const PuzzleClues::Clue* clue, const char* form);

}  // namespace Brassmoor
