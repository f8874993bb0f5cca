/*
 * Parses a line-based text index into typed lists, one record a line, and answers lookups over
 * them. The first word of a line picks its branch in Read, which takes the remaining words in a
 * fixed order and appends the result to the matching list. Reading stops at the first line that
 * does not parse. PointOf and In then search the filled lists, so Read has to succeed before
 * either is useful. Pictures and sectors carry their folder inside the name, which is why the two
 * path helpers exist; the other scene records keep the folder as a field of its own.
 */
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The generated sample's index (tools/sample/generator.h describes its records), read for the tests.
namespace sample_test {

// "levels/sample1/door" -> "levels/sample1"
inline std::string FolderOf(const std::string& name) { return name.substr(0, name.rfind('/')); }
// "levels/sample1/door" -> "door"
inline std::string LeafOf(const std::string& name) { return name.substr(name.rfind('/') + 1); }

struct PictureRecord {
    std::string name;  // folder + "/" + picture
    int x = 0, y = 0, w = 0, h = 0;
    // False when the line has "-" for the key's x; keyX, keyY and colour then stay 0, whatever the
    // line holds in their places.
    bool hasKey = false;
    int keyX = 0, keyY = 0;
    std::uint32_t colour = 0;  // 0xAARRGGBB
    std::string state;         // shown, hidden or file
    std::string label;         // the player's word on it; empty for none
};

struct SectorRecord {
    std::string name;
    int x = 0, y = 0, w = 0, h = 0, hitX = 0, hitY = 0;
    bool enabled = false;
};

struct LayerRecord {
    std::string folder, anim, layer;
    int x = 0, y = 0, blend = 0;
};

// The kind decides which fields are filled: fx and flower set x and y, boundfx sets anim and
// layer, and the others keep their defaults.
struct EffectRecord {
    std::string kind;  // fx, flower or boundfx
    std::string folder, name;
    int x = 0, y = 0;
    std::string anim, layer;
};

// A vertical rope fills x1, y1 and length; one of another kind fills both end points and leaves
// length 0.
struct RopeRecord {
    std::string folder;
    bool vertical = false;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0, length = 0;
};

// A task with a single item leaves item2 empty and count2 at 0.
struct TaskRecord {
    std::string folder, task, item1, item2;
    int count1 = 0, count2 = 0;
};

// Two words whose meaning depends on the list that holds them, as noted beside each list in
// SampleIndex.
struct Named {
    std::string first, second;
};

struct ClueRecord {
    std::string picture, puzzle, form, value;  // value "-" for an outline
};

struct SampleIndex {
    std::vector<std::string> sets, shared;
    std::vector<PictureRecord> pictures;
    std::vector<SectorRecord> sectors;
    std::vector<Named> buttons;  // folder, name
    std::vector<Named> anims;    // folder, name
    std::vector<LayerRecord> layers;
    std::vector<Named> scripts;  // effect name, template
    std::vector<EffectRecord> effects;
    std::vector<RopeRecord> ropes;
    std::vector<TaskRecord> tasks;
    std::vector<Named> sounds;  // effect, file
    std::vector<std::string> music;
    std::vector<Named> ambient;  // scene, section
    std::vector<Named> pdts;     // name, count
    std::vector<Named> models;   // file, shape
    std::vector<Named> helps;    // page, how
    std::vector<ClueRecord> clues;
    int typing = 0;

    // False, with the line in error, when the file does not read.
    bool Read(const std::string& path, std::string* error) {
        // Nothing is cleared first, so a second Read adds to the records already held. The error
        // string is written only on failure and must not be null then.
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            *error = "cannot read " + path;
            return false;
        }
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            std::istringstream f(line);
            std::string kind;
            f >> kind;
            bool ok = true;
            if (kind == "folder") {
                // This path hides the parameter within the branch only; the error message below
                // still names the index file.
                std::string path, what;
                ok = static_cast<bool>(f >> path >> what);
                (what == "set" ? sets : shared).push_back(path);
            } else if (kind == "picture") {
                PictureRecord p;
                // The key columns are read as text because they may hold "-", which would fail as
                // a number and refuse the line.
                std::string kx, ky, colour;
                ok = static_cast<bool>(f >> p.name >> p.x >> p.y >> p.w >> p.h >> kx >> ky >> colour >> p.state);
                // The label is the rest of the line and may contain spaces. It is read after ok is
                // settled, so a picture without one is still accepted.
                std::getline(f >> std::ws, p.label);
                p.hasKey = kx != "-";
                if (p.hasKey) {
                    p.keyX = std::atoi(kx.c_str());
                    p.keyY = std::atoi(ky.c_str());
                    // Hexadecimal, alpha first: "FF204060" gives 0xFF204060.
                    p.colour = static_cast<std::uint32_t>(std::strtoul(colour.c_str(), nullptr, 16));
                }
                pictures.push_back(p);
            } else if (kind == "sector") {
                SectorRecord s;
                std::string state;
                ok = static_cast<bool>(f >> s.name >> s.x >> s.y >> s.w >> s.h >> s.hitX >> s.hitY >> state);
                // Another word than "enabled" leaves the sector disabled and is not an error.
                s.enabled = state == "enabled";
                sectors.push_back(s);
            } else if (kind == "button" || kind == "anim" || kind == "effect" || kind == "sound" || kind == "ambient" ||
                       kind == "pdt") {
                // The condition above admits six kinds, so the last choice below is reached by pdt
                // alone.
                Named n;
                ok = static_cast<bool>(f >> n.first >> n.second);
                (kind == "button"    ? buttons
                 : kind == "anim"    ? anims
                 : kind == "effect"  ? scripts
                 : kind == "sound"   ? sounds
                 : kind == "ambient" ? ambient
                                     : pdts)
                    .push_back(n);
            } else if (kind == "layer") {
                LayerRecord l;
                ok = static_cast<bool>(f >> l.folder >> l.anim >> l.layer >> l.x >> l.y >> l.blend);
                layers.push_back(l);
            } else if (kind == "fx" || kind == "flower") {
                EffectRecord e;
                e.kind = kind;
                ok = static_cast<bool>(f >> e.folder >> e.name >> e.x >> e.y);
                effects.push_back(e);
            } else if (kind == "boundfx") {
                EffectRecord e;
                e.kind = kind;
                ok = static_cast<bool>(f >> e.folder >> e.name >> e.anim >> e.layer);
                effects.push_back(e);
            } else if (kind == "rope") {
                RopeRecord r;
                std::string how;
                ok = static_cast<bool>(f >> r.folder >> how);
                r.vertical = how == "vertical";
                // The word after the folder sets how many numbers follow: "vertical 10 20 300"
                // gives x1 10, y1 20 and length 300, while other words need four coordinates.
                ok = ok && (r.vertical ? static_cast<bool>(f >> r.x1 >> r.y1 >> r.length)
                                       : static_cast<bool>(f >> r.x1 >> r.y1 >> r.x2 >> r.y2));
                ropes.push_back(r);
            } else if (kind == "task") {
                TaskRecord t;
                ok = static_cast<bool>(f >> t.folder >> t.task >> t.item1 >> t.count1);
                // Left out of ok on purpose of the format: the second item is optional, and a line
                // ending after count1 is complete.
                f >> t.item2 >> t.count2;
                tasks.push_back(t);
            } else if (kind == "music") {
                std::string name;
                ok = static_cast<bool>(f >> name);
                music.push_back(name);
            } else if (kind == "typing") {
                ok = static_cast<bool>(f >> typing);
            } else if (kind == "model" || kind == "help") {
                Named m;
                ok = static_cast<bool>(f >> m.first >> m.second);
                (kind == "model" ? models : helps).push_back(m);
            } else if (kind == "clue") {
                ClueRecord c;
                ok = static_cast<bool>(f >> c.picture >> c.puzzle >> c.form >> c.value);
                clues.push_back(c);
            } else {
                // An unknown kind is refused, and so is a blank line, whose kind stays empty.
                ok = false;
            }
            // The record was appended before this check, so after a failure the lists hold the
            // earlier lines and possibly a half-filled last record.
            if (!ok) {
                *error = path + " line " + std::to_string(number) + " does not read: " + line;
                return false;
            }
        }
        return true;
    }

    // The point a click at which the scene's hit test takes for the sector or picture ("levels/31/_32"); false when
    // the index has no such sector nor a picture with a key point.
    bool PointOf(const std::string& name, int* x, int* y) const {
        // Sectors come before pictures, so a sector wins over a picture of the same name, even
        // when it is disabled. Without a match x and y are left untouched.
        for (const SectorRecord& s : sectors) {
            if (s.name != name) continue;
            *x = s.hitX;
            *y = s.hitY;
            return true;
        }
        for (const PictureRecord& p : pictures) {
            if (p.name != name || !p.hasKey) continue;
            *x = p.keyX;
            *y = p.keyY;
            return true;
        }
        return false;
    }

    // Works for records whose name includes the folder. The match is exact: "levels/a/b/door" is
    // in "levels/a/b" but not in "levels/a". File order is kept.
    template <class R>
    static std::vector<R> In(const std::vector<R>& records, const std::string& folder) {
        std::vector<R> out;
        for (const R& r : records)
            if (FolderOf(r.name) == folder) out.push_back(r);
        return out;
    }
};

}  // namespace sample_test
