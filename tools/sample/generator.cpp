/*
 * Turns folder manifests into the sample's files: pictures, scripts, animations, sounds, models
 * and a text index of what was made. Generate runs one Generator over the folders in path order;
 * each is laid out, drawn and written, while tasks, items, sounds and ambient loops are collected.
 * The files for those are made only after the last folder, since several folders may name the same
 * one. A fault is added to the error list and work goes on, so one run can report many. AddFile
 * takes the finished files, and Archive packs them afterwards.
 */
#include "tools/sample/generator.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>

#include "tools/common/vtpwriter.h"
#include "tools/sample/guides.h"
#include "tools/sample/layout.h"
#include "tools/sample/models.h"
#include "tools/sample/pictures.h"
#include "tools/sample/pixelfont.h"
#include "tools/sample/scenefiles.h"
#include "tools/sample/synth.h"
#include "tools/soundgen/vorbisencode.h"

namespace sample {

namespace {

// Hues of the chapters, by the first digit of a scene's name; other scenes take the first.
constexpr int kChapterHues[] = {45, 30, 200, 110, 280, 350};
constexpr Size kSectorSize{120, 90};
// The room kept free round an effect, with the effect's point in its middle.
constexpr Size kEffectBox{40, 40};
constexpr Size kHangingRopeBox{200, 60};
// A hanging rope's ends lie this far below the top of the box it is given; a rope with places of
// its own reserves four times this much below its lower end.
constexpr int kRopeSag = 10;
constexpr float kVorbisQuality = 0.0f;

// Scene "3a" takes entry 3, hue 110. A name that starts with 0, 6 to 9 or a letter falls back to
// entry 0, hue 45, as does an empty name.
int ChapterHue(const std::string& scene) {
    const int digit = scene.empty() ? 0 : scene[0] - '0';
    return kChapterHues[digit >= 1 && digit <= 5 ? digit : 0];
}

std::string Hex(Argb c) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", c);
    return text;
}

// Changes only ASCII letters and does not depend on the locale, so other bytes pass through as
// they are.
std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return text;
}

// Fields are separated by one space and not quoted. Callers therefore write "-" where a value is
// absent, to keep later fields in position, and put labels last.
std::string Join(const std::vector<std::string>& fields) {
    std::string line;
    for (const std::string& f : fields) line += (line.empty() ? "" : " ") + f;
    return line;
}

std::string Int(int v) { return std::to_string(v); }

// The entry pointer leads into the folders passed to Run, which must outlive the plan. The key is
// filled in only when the picture is drawn; sectors over the picture read it afterwards.
struct ImagePlan {
    const ImageEntry* entry;
    Size size;
    Rect rect;
    std::optional<Point> key;  // of the picture itself, set coordinates
};

// The picture pieces are cut from, drawn whole, and where it lies in the set.
struct CutSource {
    Picture whole;
    Rect rect;
};

struct SectorPlan {
    const SectorEntry* entry;
    Rect rect;
};

// The three vectors run in parallel: index i means the same layer in each. The shape and size
// chosen during layout are kept so that drawing uses the very same ones.
struct AnimPlan {
    const AnimEntry* entry;
    std::vector<LayerPlan> layers;
    std::vector<Size> frameSizes;
    std::vector<std::string> shapes;
};

// The point stays (0, 0) for an effect that is bound to an animation layer and has no place of its
// own.
struct FxPlan {
    const FxEntry* entry;
    Point at;
};

struct RopePlan {
    const RopeEntry* entry;
    Point from, to;
};

// Made for a single Run: it keeps references to the templates, options, output and error list, and
// its maps gather names across folders. Only mNames starts afresh for each folder.
class Generator {
public:
    Generator(const Templates& templates, const Options& options, Output* out, std::vector<std::string>* errors)
        : mTemplates(templates), mOptions(options), mOut(*out), mErrors(*errors) {}

    void Run(const std::vector<Folder>& folders) {
        std::vector<const Folder*> sorted;
        std::map<std::string, const Folder*> byPath;
        for (const Folder& folder : folders) {
            // The first manifest of a path wins; a second one is reported with the place of the
            // first and otherwise left out.
            const auto [it, fresh] = byPath.emplace(folder.path, &folder);
            if (!fresh) {
                Fail(folder.origin, "the folder has a manifest already: " + it->second->origin.Where());
            } else {
                sorted.push_back(&folder);
            }
        }
        // Sorting by path makes the order of the index, and which of two rival makers of a file
        // comes first, independent of the order the caller passes the folders in.
        std::sort(sorted.begin(), sorted.end(), [](const Folder* a, const Folder* b) { return a->path < b->path; });
        // Must be set before the first scene is made, because a clue looks up its puzzle's folder,
        // which may come later in the order.
        mFolders = byPath;
        for (const Folder* folder : sorted) {
            Record(Join({"folder", folder->path, folder->IsPictureSet() ? "set" : "shared"}));
            if (folder->IsPictureSet()) {
                Scene(*folder);
            } else {
                Shared(*folder);
            }
            Common(*folder);
        }
        // These run after all folders because any folder can add to the maps they read. The
        // particle pictures are made only when at least one effect script was.
        Items();
        SoundTable();
        AmbientSounds();
        if (!mEffects.empty()) Particles();
    }

private:
    void Fail(const Origin& origin, const std::string& message) { mErrors.push_back(origin.Where() + ": " + message); }
    void Record(const std::string& line) { mOut.index += line + "\n"; }

    void AddFile(const std::string& name, std::string bytes, const Origin& origin) {
        if (!vtp::FitsEntryName(name))
            return Fail(origin, "the file name " + name + " is longer than an archive holds");
        // The game finds files without regard to case, so names that differ only in case are one file.
        std::string key = name;
        std::transform(key.begin(), key.end(), key.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // The lower-cased name is only the key for finding clashes; the file keeps its own
        // spelling. On a clash the first file stays, and the error names both makers.
        const auto [it, fresh] = mFileOrigins.emplace(key, origin);
        if (!fresh) return Fail(origin, "makes " + name + ", which " + it->second.Where() + " makes too");
        mOut.files[name] = std::move(bytes);
    }

    void AddSound(const std::string& name, const std::vector<std::int16_t>& pcm, const Origin& origin) {
        // The Ogg stream's serial number comes from the name, so a sound gets the same bytes on
        // every run. The mask keeps it from being negative, and the set lowest bit keeps it from
        // being 0.
        const int serial = static_cast<int>(Hash(name) & 0x7FFFFFFFu) | 1;
        const std::vector<std::uint8_t> ogg = soundgen::EncodeVorbis(pcm, 1, synth::kRate, kVorbisQuality, serial);
        if (ogg.empty()) return Fail(origin, "the Vorbis encoder refused " + name);
        AddFile(name, std::string(ogg.begin(), ogg.end()), origin);
    }

    // Writes the picture and its index record; rect is its place in the set, or (0, 0, w, h) for a file only.
    std::optional<Point> AddPicture(const std::string& folder, const std::string& name, const Picture& picture,
                                    const Rect& rect, const char* state, const Origin& origin,
                                    const std::string& label = "") {
        AddFile(folder + "/" + name + ".png", picture.canvas.Png(), origin);
        std::optional<Point> key;
        // The picture knows its key point in its own pixels; the index wants set coordinates. A
        // key at (8, 12) in a picture placed at (100, 50) is recorded as (108, 62).
        if (picture.key) key = Point{rect.x + picture.key->x, rect.y + picture.key->y};
        std::vector<std::string> fields = {"picture",
                                           folder + "/" + name,
                                           Int(rect.x),
                                           Int(rect.y),
                                           Int(rect.w),
                                           Int(rect.h),
                                           key ? Int(key->x) : "-",
                                           key ? Int(key->y) : "-",
                                           key ? Hex(picture.keyColour) : "-",
                                           state};
        // The label comes last and only when there is one, so the fields before it keep their
        // positions.
        if (!label.empty()) fields.push_back(label);
        Record(Join(fields));
        return key;
    }

    // The picture of an image entry and its twins; answers the picture's own key (set coordinates).
    std::optional<Point> ImagePictures(const std::string& dir, const ImageEntry& e, Size size, const Rect& rect,
                                       bool placed, std::string* imagesLua, const CutSource* cut = nullptr) {
        // The seed is made from the entry's name, not the variant's, so a picture and its twins
        // are drawn from the same one.
        const std::string seed = dir + "/" + e.name;
        struct Variant {
            std::string name, variant;
            bool shown;
        };
        // The picture itself always comes first and is the only one that can start shown; the
        // done, hover and click twins are always placed hidden.
        std::vector<Variant> variants = {{e.name, "", !e.hidden}};
        if (e.done) variants.push_back({e.name + "done", "done", false});
        if (e.kind == "button") {
            variants.push_back({e.name + "_hover", "hover", false});
            variants.push_back({e.name + "_click", "click", false});
        }
        std::optional<Point> key;
        std::string words;
        if (!e.text.empty()) {
            // A text missing from the table, or one with signs the font lacks, is reported, but
            // drawing goes on so that further faults of the folder show up in the same run.
            const auto found = mOptions.strings.find(e.text);
            if (found == mOptions.strings.end()) {
                Fail(e.origin, "the strings table has no text " + e.text);
            } else {
                words = found->second;
                if (!std::all_of(words.begin(), words.end(), pixelfont::Draws))
                    Fail(e.origin, "the text " + e.text + " holds a sign the pixel font cannot draw");
            }
        }
        for (const Variant& v : variants) {
            // Catches twins too: an entry "doordone" clashes with the done twin of "door".
            if (!mNames.insert(v.name).second) Fail(e.origin, "the folder has a picture " + v.name + " already");
            const std::string label = mOptions.names ? v.name : e.label;
            // A clue is drawn from its puzzle, a cut piece is taken from the whole, and anything
            // else is drawn from its seed. The cut is given in the whole's own pixels: a piece at
            // (130, 80) of a whole at (100, 50) starts at (30, 30).
            const Picture picture =
                e.clue ? Clue(dir, e, rect, label)
                : cut  ? CutPicture(cut->whole, {rect.x - cut->rect.x, rect.y - cut->rect.y, size.w, size.h}, label)
                       : DrawPicture({seed, label, e.kind, v.variant, size, e.hue, words}, e.cells);
            const std::optional<Point> k = AddPicture(
                dir, v.name, picture, rect, placed ? (v.shown ? "shown" : "hidden") : "file", e.origin, e.label);
            // Only the picture itself, whose variant is empty, supplies the key that is answered;
            // the twins' keys appear in the index alone.
            if (v.variant.empty()) key = k;
            if (placed && imagesLua) {
                *imagesLua += "addImage(" + Quoted(v.name) + ", " + Int(rect.x) + ", " + Int(rect.y) + ", " +
                              (v.shown ? "true" : "false") + ")\n";
            }
        }
        if (e.kind == "button" && placed) Record(Join({"button", dir, e.name}));
        if (e.clue) {
            Record(Join({"clue", dir + "/" + e.name, e.clue->puzzle, e.clue->form,
                         e.clue->value.empty() ? "-" : e.clue->value}));
        }
        return key;
    }

    // A clue's picture (at rect in its set). Plans of marks and places are drawn from the puzzle's own manifest:
    // marks from its placed, shown pictures, places from the listed pictures' places and labels.
    Picture Clue(const std::string& dir, const ImageEntry& e, const Rect& rect, const std::string& label) {
        const ImageEntry::Clue& clue = *e.clue;
        ClueRequest request{dir + "/" + e.name, clue.form, clue.value, {rect.w, rect.h}, {}, label};
        const auto puzzle = mFolders.find("levels/" + clue.puzzle);
        // Without the puzzle's folder the clue is still drawn, with an empty plan, so the caller
        // always has a picture to file under the clue's name.
        if (puzzle == mFolders.end()) {
            Fail(e.origin, "there is no puzzle folder levels/" + clue.puzzle);
            return DrawClue(request);
        }
        if (clue.form == "marks" || clue.form == "places") {
            const std::vector<std::string> listed = Listed(clue);
            // Holds the listed names not met so far. Erasing one tells in the same step whether
            // the current picture is listed, and what is left after the loop matched no picture at
            // all.
            std::set<std::string> left(listed.begin(), listed.end());
            for (const ImageEntry& picture : puzzle->second->images) {
                const bool mark = left.erase(picture.name) > 0;
                // A plan of places takes only the listed pictures. A plan of marks takes every
                // placed picture that is shown, and a hidden one only if it is listed; the mark
                // flag tells the listed ones apart.
                if (!picture.at || (clue.form == "places" && !mark)) continue;
                if (clue.form == "marks" && picture.hidden && !mark) continue;
                const Size s = SizeOf(picture);
                Rect at{picture.at->x, picture.at->y, s.w, s.h};
                // A plan of places lies over the places themselves, so they are made relative to
                // the clue: a place at (230, 140) under a clue at (200, 100) becomes (30, 40).
                // Marks keep the coordinates of the puzzle's set.
                if (clue.form == "places") at = {at.x - rect.x, at.y - rect.y, at.w, at.h};
                request.plan.push_back({at, mark, picture.label});
            }
            for (const std::string& name : left)
                Fail(e.origin, "lists " + name + ", which is no placed picture of levels/" + clue.puzzle);
        }
        return DrawClue(request);
    }

    // The pictures a clue's value lists (of its puzzle's set, joined by ',').
    static std::vector<std::string> Listed(const ImageEntry::Clue& clue) {
        std::vector<std::string> names;
        // The loop ends at the first stretch without a comma after it. "a,b" gives two names; an
        // empty value gives one empty name, not an empty list.
        for (std::size_t start = 0;;) {
            const std::size_t comma = clue.value.find(',', start);
            names.push_back(clue.value.substr(start, comma == std::string::npos ? comma : comma - start));
            if (comma == std::string::npos) return names;
            start = comma + 1;
        }
    }

    // Where a clue of places lies: round the places it lists, unless the manifest places it; none for other
    // pictures, for an unknown puzzle and for places that are not all placed (Clue names those).
    std::optional<Rect> PlacesRect(const ImageEntry& e) const {
        if (!e.clue || e.clue->form != "places") return std::nullopt;
        const auto puzzle = mFolders.find("levels/" + e.clue->puzzle);
        if (puzzle == mFolders.end()) return std::nullopt;
        std::optional<Rect> all;
        for (const std::string& name : Listed(*e.clue)) {
            const auto found = std::find_if(puzzle->second->images.begin(), puzzle->second->images.end(),
                                            [&](const ImageEntry& i) { return i.name == name; });
            // One listed picture that is missing or has no place is enough to give up: a rectangle
            // round only some of the places would put the clue in the wrong spot.
            if (found == puzzle->second->images.end() || !found->at) return std::nullopt;
            const Size s = SizeOf(*found);
            const Rect r{found->at->x, found->at->y, s.w, s.h};
            all = all ? all->United(r) : r;
        }
        return all;
    }

    // The whole picture a piece is cut from, when it names one: a placed picture of the set, drawn as it is shown,
    // that holds the piece's place. None (and the fault named) otherwise.
    std::optional<CutSource> CutFrom(const std::string& dir, const ImageEntry& e, const Rect& rect,
                                     const std::map<std::string, const ImagePlan*>& byName) {
        if (e.cut.empty()) return std::nullopt;
        const auto found = byName.find(e.cut);
        // An entry that names itself is refused along with unknown names, since a piece needs
        // another picture to come from.
        if (found == byName.end() || found->second->entry == &e) {
            Fail(e.origin, "cut names no other picture of " + dir + ": " + e.cut);
            return std::nullopt;
        }
        const ImageEntry& whole = *found->second->entry;
        const Rect at = found->second->rect;
        // The whole is drawn again below from its seed, kind, size, hue and cells alone. A clue, a
        // text or another cut piece would need more than that and would not come out as it is
        // shown.
        if (!whole.at || whole.clue || !whole.cut.empty() || !whole.text.empty()) {
            Fail(e.origin, "is cut from " + e.cut + ", which is no placed picture of its own drawing");
            return std::nullopt;
        }
        // Shared edges are allowed, so a piece may be as large as the whole.
        if (rect.x < at.x || rect.y < at.y || rect.Right() > at.Right() || rect.Bottom() > at.Bottom()) {
            Fail(e.origin, "lies outside " + e.cut + ", which it is cut from");
            return std::nullopt;
        }
        const std::string label = mOptions.names ? whole.name : whole.label;
        // The same request ImagePictures makes for the picture's plain variant, so that the
        // piece's pixels match the whole beside it.
        return CutSource{
            DrawPicture({dir + "/" + whole.name, label, whole.kind, "", {at.w, at.h}, whole.hue, ""}, whole.cells), at};
    }

    // A size in the manifest wins. Otherwise a clue is sized by its form and value, and other
    // pictures by their kind and label.
    static Size SizeOf(const ImageEntry& e) {
        if (e.size) return *e.size;
        return e.clue ? DefaultClueSize(e.clue->form, e.clue->value) : DefaultSize(e.kind, e.label);
    }

    std::string LayerShape(const LayerEntry& layer) const {
        if (!layer.shape.empty()) return layer.shape;
        auto has = [&](const char* p) {
            return std::find(layer.presets.begin(), layer.presets.end(), p) != layer.presets.end();
        };
        // The order decides when several apply: blend 1 beats any preset, and spin beats blink. A
        // shape named in the manifest beats them all.
        if (layer.blend == 1) return "glow";
        if (has("spin")) return "gear";
        if (has("blink")) return "bird";
        return "blob";
    }

    // Works in phases that must keep their order: plan the entries and reserve their given places,
    // find room for the rest, then draw and write. The background needs the final places, sectors
    // need the keys of the pictures they lie over, and so each is made after what it depends on.
    void Scene(const Folder& folder) {
        mNames.clear();
        for (const HelpEntry& e : folder.helps) Fail(e.origin, "help pages belong to a shared folder such as help");
        const std::string& dir = folder.path;
        const std::string header =
            "-- Made by tools/sample from " + folder.origin.file + "; change the manifest, not this file.\n";
        // The title's box is taken from the start, even when the build draws no title, so both
        // kinds of build lay the scene out alike.
        Layout layout(BackgroundTitleBox(Upper(dir)));

        // What the manifest places comes first; the rest fills the free room in manifest order.
        std::vector<ImagePlan> images;
        for (const ImageEntry& e : folder.images) {
            ImagePlan plan{&e, SizeOf(e), {}, std::nullopt};
            // A clue of places without a place of its own gets its position and size from the
            // puzzle's pictures, so its rectangle is reserved like one given in the manifest and
            // the search for room below passes it over.
            if (const std::optional<Rect> places = PlacesRect(e); places && !e.at) {
                plan.size = {places->w, places->h};
                plan.rect = *places;
                layout.Reserve(plan.rect);
                images.push_back(plan);
                continue;
            }
            if (e.at) {
                plan.rect = {e.at->x, e.at->y, plan.size.w, plan.size.h};
                layout.Reserve(plan.rect);
            }
            images.push_back(plan);
        }
        std::vector<SectorPlan> sectors;
        for (const SectorEntry& e : folder.sectors) {
            SectorPlan plan{&e, {}};
            if (e.at) {
                const Size size = e.size ? *e.size : kSectorSize;
                plan.rect = {e.at->x, e.at->y, size.w, size.h};
                layout.Reserve(plan.rect);
            }
            sectors.push_back(plan);
        }
        std::vector<AnimPlan> anims;
        for (const AnimEntry& e : folder.anims) {
            AnimPlan plan{&e, {}, {}, {}};
            // Unites the extents of the layers without a place, each measured from a centre they
            // will share, so that one free area can hold them all.
            Rect together;
            bool any = false;
            for (const LayerEntry& layer : e.layers) {
                const std::string shape = LayerShape(layer);
                const Size size = layer.size ? *layer.size : DefaultLayerSize(shape);
                const Rect extent = LayerExtent(layer, size);
                plan.shapes.push_back(shape);
                plan.frameSizes.push_back(size);
                LayerPlan lp{&layer, {}, e.name + "_" + layer.name, {}};
                // A blinking layer has a second frame, named after the first with "_b"; other
                // layers leave frameB empty, which Animation skips.
                if (std::find(layer.presets.begin(), layer.presets.end(), "blink") != layer.presets.end())
                    lp.frameB = lp.frameA + "_b";
                if (layer.at) {
                    lp.centre = *layer.at;
                    layout.Reserve({layer.at->x + extent.x, layer.at->y + extent.y, extent.w, extent.h});
                } else {
                    together = any ? together.United(extent) : extent;
                    any = true;
                }
                plan.layers.push_back(lp);
            }
            if (any) {
                const std::optional<Rect> room = layout.Place({together.w, together.h});
                if (!room) {
                    Fail(e.origin, "no room is left in " + dir + " for the animation");
                } else {
                    // The extents are measured from the centre, so their left and top are usually
                    // negative. With extents from (-20, -30) and room at (300, 200), every free
                    // layer is centred on (320, 230).
                    for (LayerPlan& lp : plan.layers)
                        if (!lp.entry->at) lp.centre = {room->x - together.x, room->y - together.y};
                }
            }
            anims.push_back(plan);
        }
        std::vector<FxPlan> effects;
        for (const FxEntry& e : folder.effects) {
            FxPlan plan{&e, {}};
            if (e.at) {
                plan.at = *e.at;
                // An effect at (100, 80) keeps x from 80 to 120 and y from 60 to 100 free.
                layout.Reserve({e.at->x - kEffectBox.w / 2, e.at->y - kEffectBox.h / 2, kEffectBox.w, kEffectBox.h});
            }
            effects.push_back(plan);
        }
        std::vector<RopePlan> ropes;
        for (const RopeEntry& e : folder.ropes) {
            RopePlan plan{&e, {}, {}};
            if (e.from) {
                plan.from = *e.from;
                // A vertical rope needs only its start and length. A hanging rope that gives from
                // must give to as well, because it is read here without a test.
                plan.to = e.vertical ? Point{e.from->x, e.from->y + e.length} : *e.to;
                // A vertical rope reserves 15 pixels to either side and 10 below its end. A
                // hanging one from (100, 50) to (300, 60) reserves 201 by 50 pixels from (100,
                // 50), which leaves room for the sag.
                const Rect box = e.vertical ? Rect{plan.from.x - 15, plan.from.y, 30, e.length + 10}
                                            : Rect{std::min(plan.from.x, plan.to.x), std::min(plan.from.y, plan.to.y),
                                                   std::abs(plan.to.x - plan.from.x) + 1,
                                                   std::abs(plan.to.y - plan.from.y) + kRopeSag * 4};
                layout.Reserve(box);
            }
            ropes.push_back(plan);
        }
        // By now every place the manifest gives is reserved. Pictures choose first, then sectors,
        // effects and ropes, so an added rope without a place cannot move any of the others.
        for (ImagePlan& plan : images) {
            if (plan.entry->at || PlacesRect(*plan.entry)) continue;
            const std::optional<Rect> room = layout.Place(plan.size);
            if (!room) Fail(plan.entry->origin, "no room is left in " + dir + " for the picture");
            // When no room is left the picture still gets a rectangle of its right size at the
            // origin, so the drawing code below can go on; the error already makes the run fail.
            plan.rect = room.value_or(Rect{0, 0, plan.size.w, plan.size.h});
        }
        for (SectorPlan& plan : sectors) {
            // A sector over a picture needs no room of its own; it takes the picture's rectangle
            // further down, once all pictures have theirs.
            if (plan.entry->at || !plan.entry->over.empty()) continue;
            const Size size = plan.entry->size ? *plan.entry->size : kSectorSize;
            const std::optional<Rect> room = layout.Place(size);
            if (!room) Fail(plan.entry->origin, "no room is left in " + dir + " for the sector");
            plan.rect = room.value_or(Rect{0, 0, size.w, size.h});
        }
        for (FxPlan& plan : effects) {
            // An effect bound to an animation layer needs no room, as its line in the script names
            // the layer and no point.
            if (plan.entry->at || !plan.entry->anim.empty()) continue;
            const std::optional<Rect> room = layout.Place(kEffectBox);
            if (!room) Fail(plan.entry->origin, "no room is left in " + dir + " for the effect");
            plan.at = room ? room->Centre() : Point{};
        }
        for (RopePlan& plan : ropes) {
            if (plan.entry->from) continue;
            const int length = plan.entry->length;
            const Size box = plan.entry->vertical ? Size{30, length + 10} : kHangingRopeBox;
            const std::optional<Rect> room = layout.Place(box);
            if (!room) Fail(plan.entry->origin, "no room is left in " + dir + " for the rope");
            const Rect r = room.value_or(Rect{0, 0, box.w, box.h});
            // Undoes the margins of the box: a vertical rope runs down its middle, 15 pixels in. A
            // hanging rope given room at (40, 100) runs from (40, 110) to the box's right edge at
            // the same height.
            plan.from = plan.entry->vertical ? Point{r.x + 15, r.y} : Point{r.x, r.y + kRopeSag};
            plan.to = plan.entry->vertical ? Point{r.x + 15, r.y + length} : Point{r.Right(), r.y + kRopeSag};
        }

        std::string imagesLua = header;
        // The sectors over pictures take the pictures' rectangles.
        std::map<std::string, const ImagePlan*> byName;
        // The map points into images, so that vector must not grow from here on. If two entries
        // share a name the later one is found; ImagePictures reports the clash.
        for (const ImagePlan& plan : images) byName[plan.entry->name] = &plan;
        for (SectorPlan& plan : sectors) {
            if (plan.entry->over.empty()) continue;
            const auto over = byName.find(plan.entry->over);
            if (over == byName.end()) {
                Fail(plan.entry->origin, "over names no picture of " + dir + ": " + plan.entry->over);
            } else {
                plan.rect = over->second->rect;
            }
        }
        if (folder.back) {
            const BackEntry& back = *folder.back;
            // A player sees where a click lands and the sectors' words; the names of the folder and the sectors only
            // a build for names.
            std::vector<SectorMark> marks;
            // Needs the final rectangles, which is why the sectors over pictures were resolved
            // first.
            for (const SectorPlan& plan : sectors)
                marks.push_back({plan.rect, mOptions.names ? plan.entry->name : plan.entry->label});
            const Picture picture =
                DrawBackground(mOptions.names ? Upper(dir) : "",
                               back.hue >= 0 ? back.hue : ChapterHue(folder.SceneName()), marks, layout.Taken());
            if (!picture.key) Fail(back.origin, "the background has no free grid cell left for its key point");
            mNames.insert(back.name);
            AddPicture(dir, back.name, picture, {0, 0, kScreenWidth, kScreenHeight}, "shown", back.origin);
            // Written before the lines of the other pictures and sectors, so the script adds the
            // background first.
            imagesLua += "addImage(" + Quoted(back.name) + ", 0, 0, true)\n";
        }
        for (ImagePlan& plan : images) {
            const std::optional<CutSource> cut = CutFrom(dir, *plan.entry, plan.rect, byName);
            // The key is stored in the plan because a sector over this picture uses it as its hit
            // point below; pictures must therefore be made before sectors.
            plan.key = ImagePictures(dir, *plan.entry, plan.size, plan.rect, true, &imagesLua, cut ? &*cut : nullptr);
        }
        for (const SectorPlan& plan : sectors) {
            const SectorEntry& e = *plan.entry;
            if (!mNames.insert(e.name).second) Fail(e.origin, "the folder has a sector " + e.name + " already");
            const auto over = byName.find(e.over);
            const bool isOver = !e.over.empty() && over != byName.end();
            // A sector over a picture has the picture's shape, so that clicks hit what is seen.
            PictureRequest request{dir + "/" + e.name, "", "plain", "sector", {plan.rect.w, plan.rect.h}, -1, ""};
            if (isOver) {
                // Seed, kind and hue come from the picture while the variant remains "sector", so
                // the outline follows the picture's. When over names no picture, the plain sector
                // is drawn and the error was reported above.
                request.seed = dir + "/" + e.over;
                request.kind = over->second->entry->kind;
                request.hue = over->second->entry->hue;
            }
            AddFile(dir + "/" + e.name + ".png", DrawPicture(request).canvas.Png(), e.origin);
            // The picture's key point is preferred where there is one, since the middle of the
            // rectangle need not lie on the picture itself.
            const Point hit = isOver && over->second->key ? *over->second->key : plan.rect.Centre();
            std::vector<std::string> fields = {
                "sector",         dir + "/" + e.name, Int(plan.rect.x),
                Int(plan.rect.y), Int(plan.rect.w),   Int(plan.rect.h),
                Int(hit.x),       Int(hit.y),         e.enabled ? "enabled" : "disabled"};
            if (!e.label.empty()) fields.push_back(e.label);
            Record(Join(fields));
            imagesLua += "addImage(" + Quoted(e.name) + ", " + Int(plan.rect.x) + ", " + Int(plan.rect.y) + ", " +
                         (e.enabled ? "true" : "false") + ")\n";
        }
        AddFile(dir + "/images.lua", imagesLua, folder.origin);

        for (const AnimPlan& plan : anims) Animation(dir, plan);
        std::string fxLua;
        for (const FxPlan& plan : effects) {
            const FxEntry& e = *plan.entry;
            // Without a script an effect gets neither a line in fx.lua nor a record, so the scene
            // never refers to one that was not made.
            if (!Effect(e)) continue;
            if (!e.anim.empty()) {
                const auto anim = std::find_if(folder.anims.begin(), folder.anims.end(),
                                               [&](const AnimEntry& a) { return a.name == e.anim; });
                const bool hasLayer =
                    anim != folder.anims.end() && std::any_of(anim->layers.begin(), anim->layers.end(),
                                                              [&](const LayerEntry& l) { return l.name == e.layer; });
                // A bad binding is only reported; the line is written all the same, as the error
                // already fails the run.
                if (!hasLayer)
                    Fail(e.origin, "bind names no layer " + e.layer + " of an animation " + e.anim + " in " + dir);
                fxLua += "addAnimationFx(" + Quoted(e.name) + ", " + Quoted(e.anim) + ", " + Quoted(e.layer) + ")\n";
                Record(Join({"boundfx", dir, e.name, e.anim, e.layer}));
            } else {
                fxLua += std::string(e.flower ? "addFlower(" : "addFx(") + Quoted(e.name) + ", " + Int(plan.at.x) +
                         ", " + Int(plan.at.y) + ")\n";
                Record(Join({e.flower ? "flower" : "fx", dir, e.name, Int(plan.at.x), Int(plan.at.y)}));
            }
        }
        // Unlike images.lua, which every scene gets, this file exists only when the scene has at
        // least one usable effect.
        if (!fxLua.empty()) AddFile(dir + "/fx.lua", header + fxLua, folder.origin);
        for (const RopePlan& plan : ropes) {
            if (plan.entry->vertical) {
                Record(Join({"rope", dir, "vertical", Int(plan.from.x), Int(plan.from.y), Int(plan.entry->length)}));
            } else {
                Record(
                    Join({"rope", dir, "hanging", Int(plan.from.x), Int(plan.from.y), Int(plan.to.x), Int(plan.to.y)}));
            }
        }
        if (!folder.ambient.empty()) {
            AddFile("audio/environmental/" + folder.SceneName() + ".ini", AmbientIni(folder.ambient), folder.origin);
            for (const AmbientEntry& a : folder.ambient) {
                // Several scenes may name the same loop; emplace keeps the first origin, and the
                // sound itself is made once, after all folders.
                mAmbient.emplace(a.name, a.origin);
                Record(Join({"ambient", folder.SceneName(), a.name}));
            }
        }
    }

    void Animation(const std::string& dir, const AnimPlan& plan) {
        const AnimEntry& e = *plan.entry;
        Record(Join({"anim", dir, e.name}));
        for (std::size_t i = 0; i < plan.layers.size(); ++i) {
            const LayerPlan& lp = plan.layers[i];
            // The hue depends on the folder and the animation but not on the layer, so all layers
            // of an animation share it.
            const int hue = static_cast<int>(Hash(dir + "/" + e.name) % 360);
            for (const std::string& frame : {lp.frameA, lp.frameB}) {
                if (frame.empty()) continue;
                if (!mNames.insert(frame).second)
                    Fail(lp.entry->origin, "the folder has a picture " + frame + " already");
                const Picture picture = DrawLayerFrame(dir + "/" + frame, plan.shapes[i], plan.frameSizes[i],
                                                       frame == lp.frameA ? 0 : 1, hue);
                const Size s = plan.frameSizes[i];
                // Frames are recorded as files at (0, 0): their place comes from the layer's
                // centre, which the layer record holds.
                AddPicture(dir, frame, picture, {0, 0, s.w, s.h}, "file", lp.entry->origin);
            }
            Record(
                Join({"layer", dir, e.name, lp.entry->name, Int(lp.centre.x), Int(lp.centre.y), Int(lp.entry->blend)}));
        }
        AddFile(dir + "/" + e.name + ".ani", AniText(e.origin.file, plan.layers), e.origin);
    }

    // The effect script of an entry, made once per name; false when it cannot be made.
    bool Effect(const FxEntry& e) {
        const auto known = mEffects.find(e.name);
        if (known != mEffects.end()) {
            // Scenes may share an effect. The same name from the same template is already made and
            // counts as success; a different template would need a second script under the same
            // file name.
            if (known->second.templ == e.templ) return true;
            Fail(e.origin, "fx/" + e.name + ".lua is made from " + known->second.templ + " by " +
                               known->second.origin.Where() + "; one name, one template");
            return false;
        }
        const auto templ = mTemplates.find(e.templ);
        if (templ == mTemplates.end()) {
            Fail(e.origin, "there is no effect template " + e.templ);
            return false;
        }
        // Hashing the name gives each effect a fixed hue of its own. The template receives the
        // channels as fractions, so 255 becomes 1.
        const Argb colour = Hsl(Hash(e.name) % 360, 0.8, 0.6);
        const std::map<std::string, std::string> values = {{"NAME", e.name},
                                                           {"TEMPLATE", e.templ},
                                                           {"R", Number(((colour >> 16) & 0xFF) / 255.0)},
                                                           {"G", Number(((colour >> 8) & 0xFF) / 255.0)},
                                                           {"B", Number((colour & 0xFF) / 255.0)}};
        std::string script, error;
        if (!FillTemplate(templ->second, values, &script, &error)) {
            Fail(e.origin, "the template " + e.templ + " holds " + error);
            return false;
        }
        // Registered only after the template was filled, so an entry that fails is tried, and
        // reported, again at its next use.
        mEffects.emplace(e.name, EffectMade{e.templ, e.origin});
        AddFile("fx/" + e.name + ".lua", script, e.origin);
        Record(Join({"effect", e.name, e.templ}));
        return true;
    }

    // Entries that make sense only in a scene are reported, not made. What a shared folder can
    // hold, namely effect scripts, pictures and help pages, is made even if such an error was
    // found.
    void Shared(const Folder& folder) {
        mNames.clear();
        const auto sceneOnly = [&](bool has, const char* what) {
            if (has) Fail(folder.origin, std::string(what) + " belong to a scene folder under levels/");
        };
        sceneOnly(folder.back.has_value(), "a background and its pictures' places");
        sceneOnly(!folder.sectors.empty(), "sectors");
        sceneOnly(!folder.anims.empty(), "animations");
        sceneOnly(!folder.ropes.empty(), "ropes");
        sceneOnly(!folder.ambient.empty(), "ambient sounds");
        // Effects of a shared folder are their scripts only, for the game to place.
        for (const FxEntry& e : folder.effects) {
            if (e.at || !e.anim.empty() || e.flower)
                Fail(e.origin, "an effect of a shared folder has no place or binding");
            // The result can be ignored here: Effect has reported any fault, and there is no
            // placement to write.
            Effect(e);
        }
        for (const ImageEntry& e : folder.images) {
            if (e.at) Fail(e.origin, "a picture of a shared folder has no place; at is not taken");
            if (e.clue) Fail(e.origin, "a clue belongs to a scene folder under levels/, where a player finds it");
            const Size size = SizeOf(e);
            // Passing false for placed, and no script, turns the entry into plain files: every
            // variant is recorded as "file", and no addImage line is written.
            ImagePictures(folder.path, e, size, {0, 0, size.w, size.h}, false, nullptr);
        }
        for (const HelpEntry& e : folder.helps) HelpPage(folder.path, e);
    }

    // The help page of a puzzle: the diagram of its way of playing and the strings table's line for it. Pages of
    // one way are the same but in a build for names.
    void HelpPage(const std::string& dir, const HelpEntry& e) {
        if (!IsKnownHow(e.how)) {
            std::string known;
            for (const std::string& how : KnownHows()) known += (known.empty() ? "" : ", ") + how;
            return Fail(e.origin, "how \"" + e.how + "\" is none of " + known);
        }
        if (!mNames.insert(e.name).second) Fail(e.origin, "the folder has a picture " + e.name + " already");
        // The strings table's key follows from the way of playing: "slide" would look up
        // HELP_SLIDE.
        const std::string label = "HELP_" + Upper(e.how);
        const auto words = mOptions.strings.find(label);
        if (words == mOptions.strings.end()) return Fail(e.origin, "the strings table has no text " + label);
        if (!std::all_of(words->second.begin(), words->second.end(), pixelfont::Draws))
            return Fail(e.origin, "the text " + label + " holds a sign the pixel font cannot draw");
        auto page = mHelpPages.find(e.how);
        // A page is drawn once for each way of playing and reused for the other puzzles. A build
        // for names prints the entry's name on the page, so there each one is drawn anew and
        // replaces the stored one.
        if (page == mHelpPages.end() || mOptions.names)
            page = mHelpPages.insert_or_assign(e.how, DrawHelpPage(e.how, words->second, mOptions.names ? e.name : ""))
                       .first;
        AddPicture(dir, e.name, page->second, {0, 0, kHelpPageSize.w, kHelpPageSize.h}, "file", e.origin);
        Record(Join({"help", dir + "/" + e.name, e.how}));
    }

    // What any folder may name: tasks and items, sounds, number lists, music, typing clicks and models.
    void Common(const Folder& folder) {
        for (const ModelEntry& m : folder.models) {
            // The list MakeModel returns is a temporary, so the bytes of each file can be moved
            // out of it instead of copied.
            for (auto& [name, bytes] : MakeModel(folder.path, m.name, m.shape, m.format))
                AddFile(name, std::move(bytes), m.origin);
            Record(Join({"model", folder.path + "/" + m.name + "." + m.format, m.shape}));
        }
        for (const TaskEntry& t : folder.tasks) {
            mTasks.emplace(t.name, t.origin);
            // The record is the folder and the task, followed by a pair for each item: its name
            // and its number.
            std::string line = Join({"task", folder.path, t.name});
            for (const auto& item : t.items) {
                // Naming an item in a task is enough to have its pictures made; no item entry is
                // needed. The first origin is kept for error messages.
                mItems.emplace(item.first, t.origin);
                line += " " + item.first + " " + Int(item.second);
            }
            Record(line);
        }
        for (const ItemEntry& i : folder.items) {
            mItems.emplace(i.name, i.origin);
            // Repeating an item with the same label, or with none, is fine. Only a different label
            // is a fault, because all folders share one picture of the item.
            if (!i.label.empty() && !mItemLabels.emplace(i.name, i.label).second && mItemLabels[i.name] != i.label)
                Fail(i.origin, "the item " + i.name + " has another label already: " + mItemLabels[i.name]);
        }
        // Only the name is collected here; a sound named in several folders is made once, in
        // SoundTable.
        for (const SoundEntry& s : folder.sounds) mSounds.emplace(s.name, s.origin);
        for (const PdtEntry& p : folder.pdts) {
            AddFile(folder.path + "/" + p.name + ".pdt", PdtText(p.origin.file, p.values), p.origin);
            Record(Join({"pdt", folder.path + "/" + p.name, Int(static_cast<int>(p.values.size()))}));
        }
        for (const MusicEntry& m : folder.music) {
            AddSound("audio/music/" + m.name + ".ogg",
                     m.tune ? synth::Tune(m.name, m.key, m.seconds) : synth::MusicLoop(m.name, m.key, m.seconds),
                     m.origin);
            Record(Join({"music", m.name}));
        }
        for (const TypingEntry& t : folder.typing) {
            // The files count from 1 with at least two digits, so the third is sfx_typing_03.ogg.
            // A second folder with typing entries would make the same names, which AddFile
            // reports.
            for (int i = 1; i <= t.count; ++i) {
                char name[64];
                std::snprintf(name, sizeof name, "audio/sfx/sfx_typing_%02d.ogg", i);
                AddSound(name, synth::TypingClick(i), t.origin);
            }
            Record(Join({"typing", Int(t.count)}));
        }
    }

    void Items() {
        // All of these pictures go into levels/items, so the names of the last folder made must
        // not count as taken here.
        mNames.clear();
        for (const auto& [name, origin] : mTasks) {
            // Tasks and items are kept in separate maps but write into one folder, so the clash
            // has to be looked for here.
            if (mItems.count(name))
                Fail(origin, "the task " + name + " has the name of an item; their pictures would be one");
            ImageEntry e;
            e.origin = origin;
            e.name = name;
            e.kind = "task";
            ImagePictures("levels/items", e, DefaultSize("task"), {0, 0, DefaultSize("task").w, DefaultSize("task").h},
                          false, nullptr);
        }
        for (const auto& [name, origin] : mItems) {
            const std::string seed = "levels/items/" + name;
            const auto found = mItemLabels.find(name);
            const std::string label = found != mItemLabels.end() ? found->second : "";
            const Size size = DefaultSize("item", label);
            // Each item gets two pictures, the plain one and one with "none" added to its name.
            // Both use the same seed, size and place, and differ in the variant and, in a build
            // for names, in the printed name.
            AddPicture("levels/items", name,
                       DrawPicture({seed, mOptions.names ? name : label, "item", "", size, -1, ""}),
                       {0, 0, size.w, size.h}, "file", origin);
            AddPicture("levels/items", name + "none",
                       DrawPicture({seed, mOptions.names ? name + "none" : label, "item", "none", size, -1, ""}),
                       {0, 0, size.w, size.h}, "file", origin);
        }
    }

    void SoundTable() {
        // Returning early leaves out the table's file altogether, and it guards the begin() at the
        // end, which needs at least one sound.
        if (mSounds.empty()) return;
        std::string table = "-- Made by tools/sample from the manifests' sounds entries; change them, not this file.\n";
        for (const auto& [name, origin] : mSounds) {
            // The registered path is relative to the audio folder and has no extension: "click" is
            // registered as "sfx/click" and stored as audio/sfx/click.ogg.
            table += "registerSFX(" + Quoted(name) + ", " + Quoted("sfx/" + name) + ")\n";
            AddSound("audio/sfx/" + name + ".ogg", synth::Effect(name), origin);
            Record(Join({"sound", name, "sfx/" + name}));
        }
        // The table belongs to all folders together, so the first sound's origin stands for it in
        // error messages.
        AddFile("audio/sound.lua", table, mSounds.begin()->second);
    }

    void AmbientSounds() {
        for (const auto& [name, origin] : mAmbient)
            AddSound("audio/ambient/" + name + ".ogg", synth::AmbientLoop(name), origin);
    }

    void Particles() {
        // Run calls this only when an effect was made, so there is a first entry to take the
        // origin from.
        const Origin& origin = mEffects.begin()->second.origin;
        for (const char* which : {"soft", "petal", "ring"})
            AddFile(std::string("fx/sample_") + which + ".png", DrawParticle(which).Png(), origin);
    }

    struct EffectMade {
        std::string templ;
        Origin origin;
    };

    const Templates& mTemplates;
    const Options& mOptions;
    Output& mOut;
    std::vector<std::string>& mErrors;
    // Keyed by the lower-cased file name, unlike the output's files, which keep their spelling.
    std::map<std::string, Origin> mFileOrigins;
    std::set<std::string> mNames;  // picture and sector names of the folder being made
    // The scripts made so far by effect name, with the template and the entry that first asked for
    // each.
    std::map<std::string, EffectMade> mEffects;
    // Each maps a name to the place that named it first. They are sorted, so the files made from
    // them after the folders always come in the same order.
    std::map<std::string, Origin> mTasks, mItems, mSounds, mAmbient;
    std::map<std::string, std::string> mItemLabels;  // an item's word by its name (item entries' labels)
    std::map<std::string, const Folder*> mFolders;   // every folder by its path
    std::map<std::string, Picture> mHelpPages;       // by the way of playing
};

}  // namespace

bool Generate(const std::vector<Folder>& folders, const Templates& templates, Output* out,
              std::vector<std::string>* errors, const Options& options) {
    // The caller's list may already hold errors, such as those from reading the manifests, so
    // success means that none were added, not that the list is empty. After a failure the output
    // still holds whatever could be made.
    const std::size_t before = errors->size();
    Generator(templates, options, out, errors).Run(folders);
    return errors->size() == before;
}

std::string Archive(const Output& out) {
    // Copies the files into the list of name and content pairs the archive writer takes. Only the
    // files are packed; the index stays outside the archive.
    std::vector<std::pair<std::string, std::string>> files(out.files.begin(), out.files.end());
    return vtp::Build(files);
}

}  // namespace sample
