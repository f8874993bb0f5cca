/*
 * Parses the sample index's text into two maps, clues by puzzle instance and picture rectangles by
 * full name, and answers lookups in them. FromFile shares one const result per path, so pointers
 * from For, Picture and Place hold only while the caller keeps that object alive. Place joins the
 * maps: the clue lists short names, and the folder completes the key.
 */
#include "game/walk/clues.h"

#include <fstream>
#include <sstream>

#include "core/base/debuglog.h"

namespace Brassmoor {

PuzzleClues PuzzleClues::FromIndex(const std::string& text) {
    PuzzleClues clues;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string kind, name;
        if (!(fields >> kind >> name)) continue;
        if (kind == "clue") {
            Clue clue{name, "", ""};
            std::string puzzle;
            if (!(fields >> puzzle >> clue.form >> clue.value)) continue;
            // Extraction with >> cannot yield an empty field, so the index writes "-" for no
            // value; a line that ends before its value was dropped above.
            if (clue.value == "-") clue.value.clear();
            clues.AddClue(puzzle, clue);
        } else if (kind == "picture") {
            Rect rect;
            if (fields >> rect.x >> rect.y >> rect.w >> rect.h) clues.AddPicture(name, rect);
        }
    }
    return clues;
}

std::shared_ptr<const PuzzleClues> PuzzleClues::FromFile(const TS50::TString& path) {
    static std::string readPath;
    static std::shared_ptr<const PuzzleClues> read;
    // Only the last path is kept. A failed read is kept too, as an empty non-null result, so the
    // file is not tried again until another path is asked for.
    if (read && readPath == path.CStr()) return read;
    readPath = path.CStr();
    std::ifstream in(readPath, std::ios::binary);
    if (!in) TS50::DebugOut(TS50::TString::Format("Walk: the sample index %s cannot be read; no clue is known", path));
    std::ostringstream text;
    text << in.rdbuf();
    read = std::make_shared<const PuzzleClues>(FromIndex(text.str()));
    return read;
}

const PuzzleClues::Clue* PuzzleClues::For(const std::string& puzzle) const {
    const auto found = mClues.find(puzzle);
    return found == mClues.end() ? nullptr : &found->second;
}

const PuzzleClues::Rect* PuzzleClues::Picture(const std::string& name) const {
    const auto found = mPictures.find(name);
    return found == mPictures.end() ? nullptr : &found->second;
}

const PuzzleClues::Rect* PuzzleClues::Place(const Clue* clue, const std::string& dir,
                                            const std::string& picture) const {
    if (!clue || clue->form != "places") return nullptr;
    // Commas at both ends make only whole names match: "hole1,hole12" becomes ",hole1,hole12,",
    // where ",hole2," is not found.
    const std::string listed = "," + clue->value + ",";
    if (listed.find("," + picture + ",") == std::string::npos) return nullptr;
    return Picture(dir + "/" + picture);
}

std::string PuzzleInstance(const TS50::TString& dir) {
    const std::string path = dir.CStr();
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ClueDigits(const PuzzleClues::Clue* clue, const char* form) {
    if (!clue || clue->form != form || clue->value.empty()) return std::string();
    // One other character rejects the whole value: "12a" gives an empty string, not "12".
    for (const char c : clue->value)
        if (c < '0' || c > '9') return std::string();
    return clue->value;
}

}  // namespace Brassmoor
