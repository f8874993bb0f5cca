/*
 * Runs Lua manifest texts and turns what they list into Folder records, gathering messages rather
 * than stopping at the first faulty entry. Running a manifest only builds Lua tables: Entry marks
 * an entry's table with its kind and line, and FolderName and FolderEntries file the tables in a
 * list in the Lua registry. Once the script has ended, ReadManifestText walks that list, and
 * FolderReader reads the entries through an EntryReader, which expects the table it reads at the
 * stack top. A record that fails a check stays out of its folder, and a false result tells the
 * caller that the folders may be incomplete.
 */
#include "tools/sample/manifest.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <luajit-2.1/lua.hpp>
#include <map>
#include <set>

#include "tools/common/toolfiles.h"
#include "tools/sample/pixelfont.h"

namespace sample {

namespace {

// The registry key of the list that FolderName fills while a manifest runs and ReadManifestText
// reads afterwards. Manifest code has no name for the registry, so it meets the list only through
// folder.
constexpr const char* kFoldersKey = "sample.folders";
// These two marks lie in the same table as the manifest's own keys. CheckKeys and Ambient
// therefore skip them by name, or each entry would be refused for keys its manifest never wrote.
constexpr const char* kEntryKindKey = "__kind";
constexpr const char* kEntryLineKey = "__line";

// NewManifestState makes a global function of each name here. A new kind also needs a branch in
// FolderReader::ReadEntry, since a kind without one is passed over there with no message.
const char* const kEntryKinds[] = {"back",   "image",   "sector", "anim",  "fx",     "flower", "rope", "task", "item",
                                   "sounds", "ambient", "pdt",    "music", "typing", "model",  "help", "clue"};

// The word "clue" is left out on purpose of this check: a clue is stored as an image of that kind,
// but only the clue entry can make one, because image { kind = "clue" } is refused here.
const std::set<std::string> kImageKinds = {
    "piece", "item", "banner", "door", "button", "frame", "plain", "task", "ui_frame", "sky", "box", "badge", "cursor",
    "cursor_item", "meter", "meterglass", "board_final", "board_start", "piece_mask", "cut_mask", "top_mask", "shade",
    "photo",
    // Pipe tiles for the puzzles that turn them: a hub and arms to the open sides.
    "pipe_outlet", "pipe_elbow", "pipe_straight", "pipe_tee", "pipe_cross",
    // The models' plain white and toon shading bands.
    "white", "toonramp",
    // The locks' parts that show how far they are turned.
    "knob", "lever",
    // An empty place a ball or a piece can move into.
    "hole",
    // The opaque ground a puzzle lies on inside its frame, and the veil that dims the scene round it.
    "panel", "veil"};
const std::set<std::string> kPresets = {"path", "swing", "spin", "bob", "fade", "blink"};
const std::set<std::string> kShapes = {"blob", "gear", "glow", "bird", "fly", "marker"};
const std::set<std::string> kTemplates = {"spark", "click", "smoke", "glow", "flower", "helpfx", "helpfull", "tipfx"};
// ClueValueFits decides by these words what a value may hold; a form it does not name itself is
// taken as one of plain digits 0 to 9.
const std::set<std::string> kClueForms = {"wheels", "knobs", "levers", "order", "marks", "places", "outline"};

// Counts the fewest insertions, deletions and replacements that turn a into b, keeping one row of
// the usual table. Two swapped letters count as two edits, so "imgae" is 2 away from "image".
int EditDistance(const std::string& a, const std::string& b) {
    std::vector<int> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = static_cast<int>(j);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // Holds the value up and to the left of the current cell. It has to be saved, as row[j -
        // 1] is already overwritten with the new row by the time row[j] is worked out.
        int diagonal = row[0];
        row[0] = static_cast<int>(i);
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const int above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// " (did you mean "kind"?)" for the nearest known word within two edits.
std::string Suggestion(const std::string& word, const std::vector<std::string>& known) {
    std::string best;
    // Starting at 3 with a strict comparison lets in distances 0 to 2 only, and among equally near
    // words the first one in the list wins.
    int bestDistance = 3;
    for (const std::string& candidate : known) {
        const int d = EditDistance(word, candidate);
        if (d < bestDistance) {
            bestDistance = d;
            best = candidate;
        }
    }
    return best.empty() ? std::string() : " (did you mean \"" + best + "\"?)";
}

// A set is walked in sorted order, so the words come out alphabetically whatever the order they
// are written in above.
std::string Joined(const std::set<std::string>& words) {
    std::string out;
    for (const std::string& w : words) out += (out.empty() ? "" : ", ") + w;
    return out;
}

// A name the game can use as a file name part: letters, digits, '_', '-' and '.', at most 64 of them.
bool IsPlainName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == '.';
    });
}

// Checks the path part by part: "levels/11" gives "levels" and "11" and passes, while "levels//11"
// has an empty part that IsPlainName refuses.
bool IsFolderPath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.back() == '/') return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = path.find('/', start);
        const std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // IsPlainName allows dots, so "." and ".." would pass it; they are refused here because
        // they would step through the folder tree instead of naming a folder.
        if (!IsPlainName(part) || part == "." || part == "..") return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

// Raises the message with the manifest's file and line in front.
int Refuse(lua_State* L, const std::string& message) {
    // Level 1 is the code that called the running C function, which is the manifest's own line.
    // lua_error does not return; the return statement only lets callers write return Refuse(...).
    luaL_where(L, 1);
    lua_pushstring(L, message.c_str());
    lua_concat(L, 2);
    return lua_error(L);
}

// Stands behind each kind's global function, with the kind as its upvalue. It marks the given
// table in place and hands the same table back, so that the manifest's list of entries holds it.
// Nothing in it is checked yet; that waits until the whole script has run.
int Entry(lua_State* L) {
    const std::string kind = lua_tostring(L, lua_upvalueindex(1));
    if (!lua_istable(L, 1)) return Refuse(L, kind + " takes a table: " + kind + " { ... }");
    lua_Debug ar;
    int line = 0;
    if (lua_getstack(L, 1, &ar) && lua_getinfo(L, "l", &ar)) line = ar.currentline;
    // Drops further arguments, which puts the table at the top, where return 1 takes it as the
    // result.
    lua_settop(L, 1);
    lua_pushstring(L, kind.c_str());
    lua_setfield(L, 1, kEntryKindKey);
    lua_pushinteger(L, line);
    lua_setfield(L, 1, kEntryLineKey);
    return 1;
}

// folder "path" { entries }: the second call records the entries under the path.
int FolderEntries(lua_State* L) {
    if (!lua_istable(L, 1)) {
        return Refuse(L,
                      std::string("folder \"") + lua_tostring(L, lua_upvalueindex(1)) + "\" takes a table of entries");
    }
    // The record was made by FolderName, and the second upvalue is its place in the list. Only a
    // reference to the entries' table is stored, so the table stays alive until the state is
    // closed.
    lua_getfield(L, LUA_REGISTRYINDEX, kFoldersKey);
    lua_rawgeti(L, -1, static_cast<int>(lua_tointeger(L, lua_upvalueindex(2))));
    lua_pushvalue(L, 1);
    lua_setfield(L, -2, "entries");
    return 0;
}

// Lua reads folder "levels/11" { ... } as two calls, and this is the first. It appends a record
// with path and line, then returns a FolderEntries closure that knows the record's index.
int FolderName(lua_State* L) {
    if (lua_type(L, 1) != LUA_TSTRING) return Refuse(L, "folder takes its path: folder \"levels/11\" { ... }");
    lua_Debug ar;
    int line = 0;
    if (lua_getstack(L, 1, &ar) && lua_getinfo(L, "l", &ar)) line = ar.currentline;
    lua_getfield(L, LUA_REGISTRYINDEX, kFoldersKey);
    const int index = static_cast<int>(lua_objlen(L, -1)) + 1;
    lua_newtable(L);
    lua_pushvalue(L, 1);
    lua_setfield(L, -2, "path");
    lua_pushinteger(L, line);
    lua_setfield(L, -2, "line");
    // The record is filed before the entries arrive. If a manifest leaves the table out, the
    // record stays without entries, and ReadManifestText can report it with its line.
    lua_rawseti(L, -2, index);
    lua_pushvalue(L, 1);
    lua_pushinteger(L, index);
    lua_pushcclosure(L, FolderEntries, 2);
    return 1;
}

// Reads one entry table (at the stack top) with the keys its kind allows.
class EntryReader {
public:
    // The reader does not hold the table itself: its methods look at index -1. Whoever uses it
    // must have the entry's table at the stack top and must leave the stack as it was after each
    // step.
    EntryReader(lua_State* L, Origin origin, std::vector<std::string>* errors)
        : L(L), mOrigin(std::move(origin)), mErrors(errors) {}

    const Origin& GetOrigin() const { return mOrigin; }
    // Adds to the entry's description in messages.
    void Describe(const std::string& text) { mOrigin.entry += " " + text; }
    // Records the message and goes on, so one run can report several faults of an entry. The text
    // of Where is taken at this moment, so a message carries only what Describe has added before
    // it.
    void Fail(const std::string& message) {
        mErrors->push_back(mOrigin.Where() + ": " + message);
        mFailed = true;
    }
    bool Failed() const { return mFailed; }

    // Fails on every key outside the allowed ones and on more positional values than allowed.
    void CheckKeys(const std::vector<std::string>& allowed, int positional) {
        std::vector<std::string> keys;
        lua_pushnil(L);
        while (lua_next(L, -2) != 0) {
            // Dropping the value leaves the key on top, as the next lua_next needs it. The key is
            // read with lua_tostring only when it is a string already, because converting a number
            // key in place would confuse the walk.
            lua_pop(L, 1);
            if (lua_type(L, -1) == LUA_TSTRING) {
                const std::string key = lua_tostring(L, -1);
                if (key != kEntryKindKey && key != kEntryLineKey) keys.push_back(key);
            } else if (lua_type(L, -1) == LUA_TNUMBER) {
                const double n = lua_tonumber(L, -1);
                // With positional 1, { "door" } passes and { "door", "x" } fails at n = 2. With
                // positional 0 no number can pass, as n would have to be at least 1 and at most 0.
                if (n != std::floor(n) || n < 1 || n > positional) {
                    Fail(positional == 0 ? "takes no values without a key"
                                         : "takes at most " + std::to_string(positional) + " values without a key");
                }
            } else {
                Fail("has a key that is neither a name nor a position");
            }
        }
        // lua_next gives keys in no fixed order; sorting makes the messages come out the same from
        // run to run.
        std::sort(keys.begin(), keys.end());
        for (const std::string& key : keys) {
            if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
                Fail("unknown key \"" + key + "\"" + Suggestion(key, allowed));
            }
        }
    }

    // Runs the reader on the value of the key (positional when key is empty and index given) when present.
    bool With(const char* key, int index, const std::function<void()>& read) {
        // The value is pushed on top of the table, so read finds it at -1 and can use the methods
        // ending in Here on it. It must pop whatever it pushes itself, since exactly one value is
        // popped afterwards.
        if (key) {
            lua_getfield(L, -1, key);
        } else {
            lua_rawgeti(L, -1, index);
        }
        // Only nil counts as absent. A key set to false is present and is passed to read, which
        // lets hidden = false be told from a missing hidden.
        const bool present = !lua_isnil(L, -1);
        if (present) read();
        lua_pop(L, 1);
        return present;
    }

    std::string String(const char* key, int index, const char* what, bool required) {
        std::string value;
        const bool present = With(key, index, [&] {
            // The type is compared strictly because lua_tostring would also turn a number into
            // text. After a wrong type or a missing value the result is empty, and callers that go
            // on must cope with that.
            if (lua_type(L, -1) == LUA_TSTRING) {
                value = lua_tostring(L, -1);
            } else {
                Fail(std::string(what) + " is not a text");
            }
        });
        if (!present && required) Fail(std::string("has no ") + what);
        return value;
    }
    std::string Name(int index, const char* what) {
        std::string name = String(nullptr, index, what, true);
        // Adding the name to the description comes before the check, so that this message and
        // later ones of the entry say which picture or sound they mean. For the same reason the
        // readers fetch the name before they call CheckKeys.
        if (!name.empty()) Describe("\"" + name + "\"");
        // After an earlier failure, such as a missing name, the check is skipped, so an absent
        // name gives one message and not two.
        if (!Failed() && !IsPlainName(name))
            Fail(std::string(what) + " may hold only letters, digits, '_', '-' and '.'");
        return name;
    }
    // The fallback is not held to the range. Callers use that to mark absence: hue has the range 0
    // to 359 and the fallback -1, so -1 can only mean that the manifest gave none.
    int Integer(const char* key, int fallback, int low, int high) {
        int value = fallback;
        With(key, 0, [&] { value = IntegerHere(key, low, high, fallback); });
        return value;
    }
    int IntegerHere(const std::string& what, int low, int high, int fallback) {
        if (lua_type(L, -1) != LUA_TNUMBER) {
            Fail(what + " is not a number");
            return fallback;
        }
        const double n = lua_tonumber(L, -1);
        // The comparison with floor refuses fractions and also NaN, and the range refuses
        // infinities. Only then is the number cast, so the cast to int cannot overflow.
        if (n != std::floor(n) || n < low || n > high) {
            Fail(what + " must be a whole number from " + std::to_string(low) + " to " + std::to_string(high));
            return fallback;
        }
        return static_cast<int>(n);
    }
    bool Boolean(const char* key, bool fallback) {
        bool value = fallback;
        With(key, 0, [&] {
            if (lua_type(L, -1) == LUA_TBOOLEAN) {
                value = lua_toboolean(L, -1) != 0;
            } else {
                Fail(std::string(key) + " is not true or false");
            }
        });
        return value;
    }
    // A pair of whole numbers { a, b } at the stack top.
    bool PairHere(const std::string& what, int low, int high, int* a, int* b) {
        // The table test comes first because lua_objlen also gives the length of a text, and "ab"
        // would count as two values.
        if (!lua_istable(L, -1) || lua_objlen(L, -1) != 2) {
            Fail(what + " is not a pair { a, b }");
            return false;
        }
        lua_rawgeti(L, -1, 1);
        *a = IntegerHere(what, low, high, 0);
        lua_pop(L, 1);
        lua_rawgeti(L, -1, 2);
        *b = IntegerHere(what, low, high, 0);
        lua_pop(L, 1);
        // True means that the shape was a pair. A member out of range has become 0 and has marked
        // the entry as failed, so callers still depend on Failed before they record anything.
        return true;
    }
    std::optional<Point> PointAt(const char* key) {
        std::optional<Point> point;
        With(key, 0, [&] {
            Point p;
            if (PairHere(key, -4096, 4096, &p.x, &p.y)) point = p;
        });
        return point;
    }
    std::optional<Size> SizeAt(const char* key) {
        std::optional<Size> size;
        With(key, 0, [&] {
            Size s;
            // The lower bound of 1 keeps empty rectangles out of the recorded entries.
            if (PairHere(key, 1, 4096, &s.w, &s.h)) size = s;
        });
        return size;
    }
    // An absent or empty word gives the fallback, which is not looked up in words. Callers pass ""
    // where they want to report the absence themselves, as Fx does for template and Clue for form.
    std::string OneOf(const char* key, const std::string& fallback, const std::set<std::string>& words) {
        std::string value = String(key, 0, key, false);
        if (value.empty()) return fallback;
        if (!words.count(value)) {
            Fail(std::string(key) + " \"" + value + "\" is none of " + Joined(words) +
                 Suggestion(value, std::vector<std::string>(words.begin(), words.end())));
        }
        return value;
    }

    lua_State* L;

private:
    Origin mOrigin;
    std::vector<std::string>* mErrors;
    // Is never reset: one failure keeps the record out of the folder, while the remaining checks
    // still run for their messages.
    bool mFailed = false;
};

// An ambient value: numbers, "a/b" ranges, separated by commas.
bool IsAmbientList(const std::string& text) {
    // Looks at the signs used and asks for at least one digit: "0.5/1, 2" passes, while "a/b" and
    // "-" do not. Ambient relies on empty text being refused here.
    if (text.empty()) return false;
    bool digit = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c != '.' && c != '-' && c != '+' && c != '/' && c != ',' && c != ' ') {
            return false;
        }
    }
    return digit;
}

// Reads the entries of one folder, with one method per kind. Each method follows the same course:
// check the keys, fill a record, take the origin last so that it includes the name added by
// Describe, and append the record only if nothing failed.
class FolderReader {
public:
    FolderReader(lua_State* L, Folder& folder, std::vector<std::string>* errors)
        : L(L), mFolder(folder), mErrors(errors) {}

    void ReadEntry(const std::string& kind, Origin origin) {
        EntryReader r(L, std::move(origin), mErrors);
        if (kind == "back") return Back(r);
        if (kind == "image") return Image(r);
        if (kind == "sector") return Sector(r);
        if (kind == "anim") return Anim(r);
        if (kind == "fx" || kind == "flower") return Fx(r, kind == "flower");
        if (kind == "rope") return Rope(r);
        if (kind == "task") return Task(r);
        if (kind == "item") return Item(r);
        if (kind == "sounds") return Sounds(r);
        if (kind == "ambient") return Ambient(r);
        if (kind == "pdt") return Pdt(r);
        if (kind == "music") return Music(r);
        if (kind == "typing") return Typing(r);
        if (kind == "model") return Model(r);
        if (kind == "help") return Help(r);
        if (kind == "clue") return Clue(r);
    }

private:
    void Back(EntryReader& r) {
        r.CheckKeys({"hue", "name"}, 0);
        BackEntry e;
        const std::string name = r.String("name", 0, "name", false);
        // An empty name leaves the one that BackEntry starts with.
        if (!name.empty()) e.name = name;
        e.hue = r.Integer("hue", -1, 0, 359);
        e.origin = r.GetOrigin();
        // The first background stays in the folder, and each later one is reported with its own
        // line.
        if (mFolder.back) r.Fail("a folder has one background");
        if (!r.Failed()) mFolder.back = e;
    }

    void Image(EntryReader& r) {
        ImageEntry e;
        e.name = r.Name(1, "name");
        r.CheckKeys({"kind", "at", "size", "hidden", "done", "hue", "cells", "label", "text", "cut"}, 1);
        e.kind = r.OneOf("kind", "plain", kImageKinds);
        e.at = r.PointAt("at");
        e.size = r.SizeAt("size");
        e.hidden = r.Boolean("hidden", false);
        e.done = r.Boolean("done", false);
        e.hue = r.Integer("hue", -1, 0, 359);
        // The leading '_' tells sectors from pictures by name alone; Sector demands it, and Clue
        // forbids it as this does.
        if (!e.name.empty() && e.name[0] == '_') r.Fail("a picture name may not begin with '_' (that marks a sector)");
        e.cells = Cells(r, e.size);
        e.label = Label(r);
        e.text = r.String("text", 0, "text", false);
        if (!e.text.empty() && !IsPlainName(e.text)) r.Fail("text names a label of the strings table");
        e.cut = r.String("cut", 0, "cut", false);
        if (!e.cut.empty()) {
            if (!IsPlainName(e.cut)) r.Fail("cut names a picture of the folder");
            // A cut picture must bring its own place and size, and it excludes what would give the
            // entry more than one plain picture. The conditions share one message, so breaking
            // several is reported once.
            if (e.done || e.kind == "button" || !e.cells.empty() || !e.text.empty() || !e.at || !e.size)
                r.Fail("a cut picture is placed, sized and has no done twin, button states, cells or text");
        }
        e.origin = r.GetOrigin();
        if (!r.Failed()) mFolder.images.push_back(e);
    }

    // The rows of an image's cells: equal lengths, only '0' and '1', at least one '1', and a size (which must be
    // given) that the grid divides into whole cells.
    std::vector<std::string> Cells(EntryReader& r, const std::optional<Size>& size) {
        std::vector<std::string> rows;
        const bool present = r.With("cells", 0, [&] {
            if (!lua_istable(L, -1)) {
                r.Fail("cells is not a list of rows");
                return;
            }
            for (int i = 1; i <= static_cast<int>(lua_objlen(L, -1)); ++i) {
                lua_rawgeti(L, -1, i);
                // A row that is not a text is kept as an empty one. The test of the rows below
                // then refuses it, and no separate message is needed.
                rows.push_back(lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "");
                lua_pop(L, 1);
            }
        });
        if (!present) return rows;
        // The test for an empty list comes first, as the comparison reads rows[0]. It also
        // guarantees a row length above zero before the divisions that follow.
        const bool even = !rows.empty() && std::all_of(rows.begin(), rows.end(), [&](const std::string& row) {
            return !row.empty() && row.size() == rows[0].size() && row.find_first_not_of("01") == std::string::npos;
        });
        const bool filled = std::any_of(rows.begin(), rows.end(),
                                        [](const std::string& row) { return row.find('1') != std::string::npos; });
        if (!even || !filled) {
            // For the rows "110" and "011" the grid is 3 x 2: a size of 96 x 64 passes, since 96 /
            // 3 = 32 and 64 / 2 = 32, while 100 x 64 fails because 100 leaves 1 when divided by 3.
            r.Fail("cells are rows of equal length of '0' and '1' with at least one '1'");
        } else if (!size || size->w % static_cast<int>(rows[0].size()) != 0 ||
                   size->h % static_cast<int>(rows.size()) != 0) {
            r.Fail("cells need a size that the grid of " + std::to_string(rows[0].size()) + " x " +
                   std::to_string(rows.size()) + " cells divides");
        }
        return rows;
    }

    void Sector(EntryReader& r) {
        SectorEntry e;
        e.name = r.Name(1, "name");
        r.CheckKeys({"over", "at", "size", "enabled", "label"}, 1);
        e.over = r.String("over", 0, "over", false);
        e.at = r.PointAt("at");
        e.size = r.SizeAt("size");
        e.enabled = r.Boolean("enabled", true);
        e.label = Label(r);
        if (!e.name.empty() && e.name[0] != '_') r.Fail("a sector name begins with '_'");
        // The two ways of placing a sector exclude each other. Whether the named picture exists is
        // not checked here, as it may stand later in the manifest.
        if (!e.over.empty() && (e.at || e.size)) r.Fail("a sector over a picture takes its place and size");
        e.origin = r.GetOrigin();
        if (!r.Failed()) mFolder.sectors.push_back(e);
    }

    void Anim(EntryReader& r) {
        // The length counts the name at position 1 too. An animation with a name and two layers
        // has length 3, its layers lie at 2 and 3, and messages number them 1 and 2.
        const int layerCount = static_cast<int>(lua_objlen(L, -1));
        AnimEntry e;
        e.name = r.Name(1, "name");
        r.CheckKeys({}, std::max(layerCount, 1));
        if (layerCount < 2) r.Fail("has no layer { layer = ..., preset = ... }");
        for (int i = 2; i <= layerCount; ++i) {
            r.With(nullptr, i, [&] {
                if (!lua_istable(L, -1)) {
                    r.Fail("layer " + std::to_string(i - 1) + " is not a table");
                    return;
                }
                // A layer gets its own reader, so that its name is added to its own messages and
                // not to those of the next layer. Its failure has to be passed on by hand to r, or
                // the animation would be recorded without the layer.
                EntryReader layer(L, r.GetOrigin(), mErrors);
                Layer(layer, e);
                if (layer.Failed()) r.Fail("has a faulty layer");
            });
        }
        e.origin = r.GetOrigin();
        if (!r.Failed()) mFolder.anims.push_back(e);
    }

    void Layer(EntryReader& r, AnimEntry& anim) {
        LayerEntry e;
        e.name = r.String("layer", 0, "layer", true);
        r.Describe("layer \"" + e.name + "\"");
        r.CheckKeys({"layer", "preset", "ms", "at", "size", "blend", "shape", "path", "amplitude"}, 0);
        if (!e.name.empty() && !IsPlainName(e.name)) r.Fail("layer may hold only letters, digits, '_', '-' and '.'");
        // One preset may be written as plain text and several as a list; both end up in the same
        // vector in the order given. Without the key the vector stays empty, which is accepted
        // here.
        r.With("preset", 0, [&] {
            if (lua_type(L, -1) == LUA_TSTRING) {
                e.presets.push_back(lua_tostring(L, -1));
            } else if (lua_istable(L, -1)) {
                for (int i = 1; i <= static_cast<int>(lua_objlen(L, -1)); ++i) {
                    lua_rawgeti(L, -1, i);
                    if (lua_type(L, -1) == LUA_TSTRING)
                        e.presets.push_back(lua_tostring(L, -1));
                    else
                        r.Fail("preset lists texts");
                    lua_pop(L, 1);
                }
            } else {
                r.Fail("preset is a text or a list of texts");
            }
        });
        for (const std::string& preset : e.presets) {
            // Checking after the reading covers both ways of writing with one test, and an entry
            // that names two unknown presets gets a message for each.
            if (!kPresets.count(preset)) {
                r.Fail("preset \"" + preset + "\" is none of " + Joined(kPresets) +
                       Suggestion(preset, std::vector<std::string>(kPresets.begin(), kPresets.end())));
            }
        }
        e.ms = r.Integer("ms", 2000, 100, 600000);
        e.at = r.PointAt("at");
        e.size = r.SizeAt("size");
        e.blend = r.Integer("blend", 0, 0, 1);
        e.shape = r.OneOf("shape", "", kShapes);
        e.amplitude = r.Integer("amplitude", 0, 0, 1000);
        r.With("path", 0, [&] {
            // A path needs a start and an end, so a single point is refused. Points are kept in
            // the order of the list and may be negative, down to -2048.
            if (!lua_istable(L, -1) || lua_objlen(L, -1) < 2) {
                r.Fail("path is a list of at least two points { {x, y}, ... }");
                return;
            }
            for (int i = 1; i <= static_cast<int>(lua_objlen(L, -1)); ++i) {
                lua_rawgeti(L, -1, i);
                Point p;
                if (r.PairHere("a point of path", -2048, 2048, &p.x, &p.y)) e.path.push_back(p);
                lua_pop(L, 1);
            }
        });
        // Layer names must be unique within an animation, since an effect's bind names its layer
        // by animation and layer name. Only layers recorded so far are compared, so the later of
        // two equal names is the one reported.
        for (const LayerEntry& other : anim.layers) {
            if (other.name == e.name) r.Fail("the animation has a layer of that name already");
        }
        e.origin = r.GetOrigin();
        if (!r.Failed()) anim.layers.push_back(e);
    }

    // Serves both fx and flower. A flower may leave its template out, because "flower" is the
    // fallback, and it takes no bind; a plain fx has to name its template.
    void Fx(EntryReader& r, bool flower) {
        FxEntry e;
        e.flower = flower;
        e.name = r.Name(1, "name");
        r.CheckKeys(
            flower ? std::vector<std::string>{"template", "at"} : std::vector<std::string>{"template", "at", "bind"},
            1);
        e.templ = r.OneOf("template", flower ? "flower" : "", kTemplates);
        if (e.templ.empty()) r.Fail("has no template (" + Joined(kTemplates) + ")");
        e.at = r.PointAt("at");
        r.With("bind", 0, [&] {
            if (!lua_istable(L, -1) || lua_objlen(L, -1) != 2) {
                r.Fail("bind is { animation, layer }");
                return;
            }
            lua_rawgeti(L, -1, 1);
            if (lua_type(L, -1) == LUA_TSTRING) e.anim = lua_tostring(L, -1);
            lua_pop(L, 1);
            lua_rawgeti(L, -1, 2);
            if (lua_type(L, -1) == LUA_TSTRING) e.layer = lua_tostring(L, -1);
            lua_pop(L, 1);
            // A value that is not a text has left its name empty, so this one test covers wrong
            // types and empty names. Whether the animation and its layer exist is not looked up
            // here.
            if (e.anim.empty() || e.layer.empty()) r.Fail("bind names an animation and its layer");
        });
        if (e.at && !e.anim.empty()) r.Fail("an effect bound to a layer goes where the layer goes; at is not taken");
        e.origin = r.GetOrigin();
        if (!r.Failed()) mFolder.effects.push_back(e);
    }

    // Reads two forms into one record: a rope between from and to, and a hanging one with top and
    // length, such as rope { top = {400, 0}, length = 120 }. For the hanging one, from holds the
    // top and vertical is set.
    void Rope(EntryReader& r) {
        r.CheckKeys({"from", "to", "top", "length"}, 0);
        RopeEntry e;
        const std::optional<Point> top = r.PointAt("top");
        // The range begins at 10, so the fallback 0 can only mean that no length was given; the
        // tests below depend on that.
        e.length = r.Integer("length", 0, 10, 2000);
        e.from = r.PointAt("from");
        e.to = r.PointAt("to");
        e.vertical = top || e.length > 0;
        if (e.vertical) {
            e.from = top;
            if (e.to) r.Fail("a hanging rope has a top and a length, not an end");
            // Comparing the two for equality lets a rope with both ends pass, and also one with
            // neither, which keeps both empty.
            if (e.length == 0) r.Fail("a hanging rope needs its length");
        } else if (e.from.has_value() != e.to.has_value()) {
            r.Fail("a rope between two points needs both from and to");
        }
        e.origin = r.GetOrigin();
        if (!r.Failed()) mFolder.ropes.push_back(e);
    }

    void Task(EntryReader& r) {
        TaskEntry e;
        e.name = r.Name(1, "name");
        r.CheckKeys({"items"}, 1);
        const bool present = r.With("items", 0, [&] {
            // Anything that is not a table counts as zero items, so a wrong type and a wrong
            // number of items share one message.
            const int count = lua_istable(L, -1) ? static_cast<int>(lua_objlen(L, -1)) : 0;
            if (count < 1 || count > 2) {
                r.Fail("items lists one or two { item, count }");
                return;
            }
            for (int i = 1; i <= count; ++i) {
                lua_rawgeti(L, -1, i);
                std::pair<std::string, int> item;
                if (lua_istable(L, -1) && lua_objlen(L, -1) == 2) {
                    lua_rawgeti(L, -1, 1);
                    if (lua_type(L, -1) == LUA_TSTRING) item.first = lua_tostring(L, -1);
                    lua_pop(L, 1);
                    lua_rawgeti(L, -1, 2);
                    item.second = r.IntegerHere("an item's count", 1, 99, 0);
                    lua_pop(L, 1);
                }
                // An item that is not a pair has kept its empty name, which IsPlainName refuses.
                // The same test thus reports a wrong shape and an unusable name.
                if (!IsPlainName(item.first)) r.Fail("an item of items is not { name, count }");
                e.items.push_back(item);
                lua_pop(L, 1);
            }
        });
        if (!present) r.Fail("has no items");
        e.origin = r.GetOrigin();
        if (!r.Failed()) mFolder.tasks.push_back(e);
    }

    // A word a player reads: printable signs the pixel font draws, at most 24 of them.
    std::string Label(EntryReader& r) {
        const std::string label = r.String("label", 0, "label", false);
        // An absent label is empty and passes, because all_of is true for no characters. The
        // length is counted in bytes.
        if (label.size() > 24 || !std::all_of(label.begin(), label.end(), pixelfont::Draws))
            r.Fail("label is at most 24 letters, digits, blanks and signs the pixel font draws");
        return label;
    }

    void Item(EntryReader& r) {
        ItemEntry e;
        e.name = r.Name(1, "name");
        r.CheckKeys({"label"}, 1);
        e.label = Label(r);
        e.origin = r.GetOrigin();
        if (!r.Failed()) mFolder.items.push_back(e);
    }

    void Sounds(EntryReader& r) {
        const int count = static_cast<int>(lua_objlen(L, -1));
        r.CheckKeys({}, count);
        if (count == 0) r.Fail("names no sound");
        // Each sound has its own reader on the same table, so its messages and its origin carry
        // only its own name. A faulty name does not keep the other sounds from being recorded.
        for (int i = 1; i <= count; ++i) {
            SoundEntry e;
            EntryReader one(L, r.GetOrigin(), mErrors);
            e.name = one.Name(i, "sound name");
            e.origin = one.GetOrigin();
            if (!one.Failed()) mFolder.sounds.push_back(e);
        }
    }

    void Ambient(EntryReader& r) {
        std::vector<std::string> names;
        // The section names are collected and sorted before any section is read, as lua_next
        // promises no order. The sections are thus recorded by name and not in the order of the
        // manifest.
        lua_pushnil(L);
        while (lua_next(L, -2) != 0) {
            lua_pop(L, 1);
            if (lua_type(L, -1) == LUA_TSTRING) {
                const std::string key = lua_tostring(L, -1);
                if (key != kEntryKindKey && key != kEntryLineKey) names.push_back(key);
            } else {
                r.Fail("lists its sections by name: ambient { wind = { ... } }");
            }
        }
        std::sort(names.begin(), names.end());
        if (names.empty()) r.Fail("has no section");
        for (const std::string& name : names) {
            r.With(name.c_str(), 0, [&] {
                // The section's reader keeps its failures to itself: a faulty section is left out,
                // and the ones after it are still read and recorded.
                EntryReader s(L, r.GetOrigin(), mErrors);
                s.Describe("section \"" + name + "\"");
                if (!IsPlainName(name)) s.Fail("a section name may hold only letters, digits, '_', '-' and '.'");
                if (!lua_istable(L, -1)) {
                    s.Fail("is not a table");
                    return;
                }
                s.CheckKeys({"volume", "delay", "pause", "pan", "loop", "fade"}, 0);
                AmbientEntry e;
                e.name = name;
                // The five settings share one rule and one way of reading, so a table ties each
                // key to the member that takes its text.
                const struct {
                    const char* key;
                    std::string* value;
                } lists[] = {{"volume", &e.volume},
                             {"delay", &e.delay},
                             {"pause", &e.pause},
                             {"pan", &e.pan},
                             {"fade", &e.fade}};
                for (const auto& list : lists) {
                    s.With(list.key, 0, [&] {
                        if (lua_type(L, -1) == LUA_TNUMBER) {
                            char text[32];
                            // A plain number is turned into text, because the record keeps lists
                            // and ranges as text as well; %g writes 0.5 as "0.5" and 3 as "3".
                            std::snprintf(text, sizeof text, "%g", lua_tonumber(L, -1));
                            *list.value = text;
                        } else if (lua_type(L, -1) == LUA_TSTRING) {
                            *list.value = lua_tostring(L, -1);
                        }
                        // A value that is neither a number nor a text has left the string empty,
                        // and IsAmbientList refuses that, so wrong types need no branch of their
                        // own.
                        if (!IsAmbientList(*list.value)) {
                            s.Fail(std::string(list.key) + " is not a number, a range \"a/b\" or a list of them");
                        }
                    });
                }
                // With a range of 0 to 1, the fallback -1 records that the manifest did not say.
                e.loop = s.Integer("loop", -1, 0, 1);
                e.origin = s.GetOrigin();
                if (!s.Failed()) mFolder.ambient.push_back(e);
            });
        }
    }

    void Pdt(EntryReader& r) {
        PdtEntry e;
        e.name = r.Name(1, "name");
        r.CheckKeys({"values"}, 1);
        const bool present = r.With("values", 0, [&] {
            if (!lua_istable(L, -1)) {
                r.Fail("values is not a list of numbers");
                return;
            }
            for (int i = 1; i <= static_cast<int>(lua_objlen(L, -1)); ++i) {
                lua_rawgeti(L, -1, i);
                // A faulty value goes into the list as 0, which keeps the later positions in
                // place, but the failure keeps the whole record out of the folder.
                e.values.push_back(r.IntegerHere("a value", -1000000, 1000000, 0));
                lua_pop(L, 1);
            }
        });
        if (!present) r.Fail("has no values");
        e.origin = r.GetOrigin();
        if (!r.Failed()) mFolder.pdts.push_back(e);
    }

    void Music(EntryReader& r) {
        MusicEntry e;
        e.name = r.Name(1, "name");
        r.CheckKeys({"kind", "key", "seconds"}, 1);
        e.tune = r.OneOf("kind", "loop", {"loop", "tune"}) == "tune";
        e.key = r.Integer("key", 0, -12, 12);
        // The kind has to be read before the length, since the default depends on it: 16 seconds
        // for a tune and 12 for a loop.
        e.seconds = r.Integer("seconds", e.tune ? 16 : 12, 4, 60);
        e.origin = r.GetOrigin();
        if (!r.Failed()) mFolder.music.push_back(e);
    }

    void Typing(EntryReader& r) {
        r.CheckKeys({"count"}, 0);
        TypingEntry e;
        e.count = r.Integer("count", 4, 1, 9);
        e.origin = r.GetOrigin();
        if (!r.Failed()) mFolder.typing.push_back(e);
    }

    void Model(EntryReader& r) {
        ModelEntry e;
        e.name = r.Name(1, "name");
        r.CheckKeys({"shape", "format"}, 1);
        e.shape = r.OneOf("shape", "pawn", {"pawn", "tower"});
        e.format = r.OneOf("format", "p3d", {"p3d", "dae"});
        e.origin = r.GetOrigin();
        if (!r.Failed()) mFolder.models.push_back(e);
    }

    void Help(EntryReader& r) {
        HelpEntry e;
        e.name = r.Name(1, "puzzle name");
        r.CheckKeys({"how"}, 1);
        e.how = r.String("how", 0, "how", true);
        // Only the spelling is checked here, not whether there is a diagram for the word.
        if (!e.how.empty() && !IsPlainName(e.how)) r.Fail("how may hold only letters, digits, '_', '-' and '.'");
        e.origin = r.GetOrigin();
        if (!r.Failed()) mFolder.helps.push_back(e);
    }

    // The value a form takes: digits for the locks and orders (1 to 4 for knobs and levers), picture names joined
    // by ',' for marks and places, nothing for an outline.
    static bool ClueValueFits(const std::string& form, const std::string& value) {
        if (form == "outline") return value.empty();
        // The limit of 200 is for lists of names; values of digits are held to 8 further down.
        if (value.empty() || value.size() > 200) return false;
        if (form == "marks" || form == "places") {
            std::size_t start = 0;
            for (;;) {
                const std::size_t comma = value.find(',', start);
                // In "leaf,star" the first part is "leaf", and the last runs to the end of the
                // text. A comma at the end, as in "leaf,", leaves an empty part, which IsPlainName
                // refuses.
                if (!IsPlainName(value.substr(start, comma == std::string::npos ? comma : comma - start))) return false;
                if (comma == std::string::npos) return true;
                start = comma + 1;
            }
        }
        // For knobs "1423" fits and "1523" does not, because of the 5; for wheels both do, as
        // digits from 0 to 9 are allowed there.
        const char top = form == "knobs" || form == "levers" ? '4' : '9';
        const char bottom = form == "knobs" || form == "levers" ? '1' : '0';
        return value.size() <= 8 &&
               std::all_of(value.begin(), value.end(), [&](char c) { return c >= bottom && c <= top; });
    }

    // A clue is a picture of its own kind, placed and listed with the folder's pictures in manifest order.
    void Clue(EntryReader& r) {
        ImageEntry e;
        ImageEntry::Clue clue;
        e.name = r.Name(1, "name");
        r.CheckKeys({"puzzle", "form", "value", "at", "size", "hidden"}, 1);
        e.kind = "clue";
        clue.puzzle = r.String("puzzle", 0, "puzzle", true);
        if (!clue.puzzle.empty() && !IsPlainName(clue.puzzle)) r.Fail("puzzle names a puzzle's instance");
        clue.form = r.OneOf("form", "", kClueForms);
        if (clue.form.empty()) r.Fail("has no form (" + Joined(kClueForms) + ")");
        clue.value = r.String("value", 0, "value", false);
        // The value is judged only while nothing has failed: without a known form there is no rule
        // to hold it to, and a message about the value would only follow from the first fault.
        if (!clue.form.empty() && !r.Failed() && !ClueValueFits(clue.form, clue.value)) {
            r.Fail(clue.form == "outline"                          ? "an outline takes no value"
                   : clue.form == "marks" || clue.form == "places" ? "value lists picture names joined by ','"
                   : clue.form == "knobs" || clue.form == "levers" ? "value is up to eight digits of 1 to 4"
                                                                   : "value is up to eight digits");
        }
        e.at = r.PointAt("at");
        e.size = r.SizeAt("size");
        e.hidden = r.Boolean("hidden", false);
        if (clue.form == "outline" && !e.size) r.Fail("an outline needs its size");
        if (!e.name.empty() && e.name[0] == '_') r.Fail("a picture name may not begin with '_' (that marks a sector)");
        // Setting clue is what carries the puzzle, form and value along with the picture; Image
        // leaves it as ImageEntry starts it.
        e.clue = clue;
        e.origin = r.GetOrigin();
        if (!r.Failed()) mFolder.images.push_back(e);
    }

    lua_State* L;
    // Is a reference to the caller's folder, so the reader must be done before that folder is
    // moved away.
    Folder& mFolder;
    std::vector<std::string>* mErrors;
};

// Reading a global that does not exist is a misspelt entry kind (or a slip) in a manifest.
int UnknownGlobal(lua_State* L) {
    // Lua calls an __index function with the table and the missing key, so the name stands at
    // index 2. It may be something other than a text if a manifest indexes the globals table
    // itself.
    const std::string name = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "?";
    std::vector<std::string> kinds(std::begin(kEntryKinds), std::end(kEntryKinds));
    kinds.push_back("folder");
    return Refuse(L, "unknown name \"" + name + "\"" + Suggestion(name, kinds));
}

// Makes a fresh state for one manifest, so globals and folders of one file are not seen by the
// next. The caller has to close it; null means that Lua could not create one.
lua_State* NewManifestState() {
    lua_State* L = luaL_newstate();
    if (!L) return nullptr;
    // Loops and text help in writing a manifest; nothing reaches files or the system.
    const struct {
        const char* name;
        lua_CFunction open;
    } libraries[] = {{"", luaopen_base},
                     {LUA_TABLIBNAME, luaopen_table},
                     {LUA_STRLIBNAME, luaopen_string},
                     {LUA_MATHLIBNAME, luaopen_math}};
    for (const auto& library : libraries) {
        // Each opener is called with its library's name and puts its functions into the globals
        // itself, so its results are dropped.
        lua_pushcfunction(L, library.open);
        lua_pushstring(L, library.name);
        lua_call(L, 1, 0);
    }
    // The base library brings functions that load other chunks or reach into the running state.
    // With their globals set to nil, reading one of these names ends in UnknownGlobal, and a
    // manifest that uses it stops with a message at that line.
    for (const char* unsafe : {"dofile", "loadfile", "load", "loadstring", "require", "module", "getfenv", "setfenv",
                               "collectgarbage", "newproxy"}) {
        lua_pushnil(L);
        lua_setglobal(L, unsafe);
    }
    lua_newtable(L);
    lua_setfield(L, LUA_REGISTRYINDEX, kFoldersKey);
    lua_pushcfunction(L, FolderName);
    lua_setglobal(L, "folder");
    for (const char* kind : kEntryKinds) {
        // The kind becomes the closure's upvalue, which is how the one function Entry knows under
        // which name it was called.
        lua_pushstring(L, kind);
        lua_pushcclosure(L, Entry, 1);
        lua_setglobal(L, kind);
    }
    // The metatable goes on the globals table itself. __index is asked only for names that are not
    // there, so the functions set above and globals a manifest assigns work as usual, while
    // reading a misspelt kind such as "imgae" is refused with a suggestion.
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    lua_newtable(L);
    lua_pushcfunction(L, UnknownGlobal);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    lua_pop(L, 1);
    return L;
}

}  // namespace

// Gives messages such as content/a.lua:12: image "door". Faults found after the script has run
// thus begin with file and line like the ones Lua raises while it runs.
std::string Origin::Where() const {
    std::string where = file + ":" + std::to_string(line);
    if (!entry.empty()) where += ": " + entry;
    return where;
}

// Searching backwards from position 0 can match only at the start, so this tests a prefix:
// "levels/11" is a picture set, "levels/items" and "music" are not.
bool Folder::IsPictureSet() const { return path.rfind("levels/", 0) == 0 && path != "levels/items"; }

// Cuts off the 7 characters of "levels/": "levels/11" gives "11". For other folders the name is
// empty.
std::string Folder::SceneName() const { return IsPictureSet() ? path.substr(7) : std::string(); }

bool ReadManifestText(const std::string& text, const std::string& shownPath, std::vector<Folder>* folders,
                      std::vector<std::string>* errors) {
    // The list may already hold messages of earlier files, so success is judged by whether it has
    // grown and not by whether it is empty.
    const std::size_t errorsBefore = errors->size();
    lua_State* L = NewManifestState();
    if (!L) {
        errors->push_back(shownPath + ": no Lua state");
        return false;
    }
    // The leading '@' tells Lua that the chunk's name is a file name, and its messages then start
    // with that path and the line.
    const std::string chunkName = "@" + shownPath;
    // A syntax error and an error raised while running, including those from Refuse, both leave
    // their message at the stack top. The manifest then gives that one message and no folders,
    // even if some were filed before the error.
    if (luaL_loadbuffer(L, text.data(), text.size(), chunkName.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
        errors->push_back(std::string(lua_tostring(L, -1) ? lua_tostring(L, -1) : "error") + "");
        lua_close(L);
        return false;
    }
    lua_getfield(L, LUA_REGISTRYINDEX, kFoldersKey);
    const int count = static_cast<int>(lua_objlen(L, -1));
    if (count == 0) errors->push_back(shownPath + ": names no folder: folder \"levels/11\" { ... }");
    for (int i = 1; i <= count; ++i) {
        lua_rawgeti(L, -1, i);
        Folder folder;
        lua_getfield(L, -1, "path");
        folder.path = lua_tostring(L, -1);
        lua_pop(L, 1);
        lua_getfield(L, -1, "line");
        folder.origin = {shownPath, static_cast<int>(lua_tointeger(L, -1)), "folder \"" + folder.path + "\""};
        lua_pop(L, 1);
        // Reading goes on after a bad path, so faults in the folder's entries are reported in the
        // same run.
        if (!IsFolderPath(folder.path)) {
            errors->push_back(folder.origin.Where() + ": the path is not a folder of plain names joined by '/'");
        }
        lua_getfield(L, -1, "entries");
        if (!lua_istable(L, -1)) {
            errors->push_back(folder.origin.Where() + ": has no entries: folder \"" + folder.path + "\" { ... }");
        } else {
            FolderReader reader(L, folder, errors);
            const int entries = static_cast<int>(lua_objlen(L, -1));
            lua_pushnil(L);
            while (lua_next(L, -2) != 0) {
                lua_pop(L, 1);
                // Entries are values without a key. A key such as image = { ... } would be missed
                // by the walk from 1 to the length, so it is reported here.
                const bool positional = lua_type(L, -1) == LUA_TNUMBER && lua_tonumber(L, -1) >= 1 &&
                                        lua_tonumber(L, -1) <= entries &&
                                        lua_tonumber(L, -1) == std::floor(lua_tonumber(L, -1));
                if (!positional) {
                    const char* key = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "?";
                    errors->push_back(folder.origin.Where() + ": \"" + key +
                                      " = ...\" is not an entry; entries are listed: image { ... },");
                }
            }
            // Going by index keeps the order of the manifest, which lua_next does not promise.
            for (int e = 1; e <= entries; ++e) {
                lua_rawgeti(L, -1, e);
                lua_getfield(L, -1, kEntryKindKey);
                lua_getfield(L, -2, kEntryLineKey);
                const int line = static_cast<int>(lua_tointeger(L, -1));
                const std::string kind = lua_type(L, -2) == LUA_TSTRING ? lua_tostring(L, -2) : "";
                // Both marks are copied out before they are popped, and the pop has to come before
                // ReadEntry, which expects the entry's own table at the top.
                lua_pop(L, 2);
                // A table written without a kind in front of it, as { "door" }, has no mark from
                // Entry and is reported by its position in the list.
                if (kind.empty()) {
                    errors->push_back(
                        folder.origin.Where() + ": entry " + std::to_string(e) + " is not made by an entry kind (" +
                        Joined(std::set<std::string>(std::begin(kEntryKinds), std::end(kEntryKinds))) + ")");
                } else {
                    reader.ReadEntry(kind, Origin{shownPath, line, kind});
                }
                lua_pop(L, 1);
            }
        }
        // Removes the entries and the folder's record, which brings the list back to the top for
        // the next round.
        lua_pop(L, 2);
        // The folder is handed over even if it or its entries had faults, so the caller must go by
        // the returned value before using it.
        folders->push_back(std::move(folder));
    }
    lua_close(L);
    return errors->size() == errorsBefore;
}

// The first text of each pair is the path to read from, the second the one shown in messages.
// Folders of all files are gathered in one list, in the order of the files.
bool ReadManifests(const std::vector<std::pair<std::string, std::string>>& files, std::vector<Folder>* folders,
                   std::vector<std::string>* errors) {
    bool ok = true;
    for (const auto& file : files) {
        std::string text, error;
        if (!toolfiles::ReadFile(file.first, &text, &error)) {
            errors->push_back(error);
            ok = false;
            // An unreadable file does not end the run; the rest are still read, so their faults
            // appear together.
            continue;
        }
        // The call stands before && ok so that it is made even after an earlier file failed; the
        // other way round, the remaining manifests would be skipped and their faults not shown.
        ok = ReadManifestText(text, file.second, folders, errors) && ok;
    }
    return ok;
}

}  // namespace sample
