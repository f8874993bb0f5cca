#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/sample/geometry.h"

// The sample generator's input: one manifest per folder of game data, a Lua file of entries such as
//
//     folder "levels/sample1" {
//         back { hue = 30 },
//         image { "pazzle03", kind = "piece", done = true },
//         sector { "_door", over = "door" },
//         anim { "lamp", { layer = "glow", preset = "fade", blend = 1 } },
//         fx { "lampglow", template = "glow", bind = { "lamp", "glow" } },
//         sounds { "sfxS1Door" },
//         ambient { wind = { volume = "0.4/0.7", pause = "2/5" } },
//     }
//
// Every key of every entry is checked: a key the entry does not know, a value of the wrong type or a name the
// game could not use fails with the file, the line and the entry. The generator decides what a manifest leaves
// open (places, sizes, colours, sounds).
namespace sample {

// Where an entry was written, for messages.
struct Origin {
    std::string file;
    int line = 0;
    std::string entry;  // the entry's kind and name: image "pazzle03"

    // "file:line: entry"
    std::string Where() const;
};

struct BackEntry {
    Origin origin;
    std::string name = "back";
    int hue = -1;  // degrees; -1 takes the chapter's
};

// A picture of a set, or of a shared folder. Kinds: piece, item, banner, door, button (with "_hover" and "_click"
// twins), frame, plain, task; for the shared pictures ui_frame, sky, box, badge, cursor, meter, meterglass; for
// models white (a plain white texture) and toonramp (the toon effect's shading bands, dark to light across).
struct ImageEntry {
    Origin origin;
    std::string name;
    std::string kind = "plain";
    std::optional<Point> at;  // top-left; the layout places it when missing
    std::optional<Size> size;
    bool hidden = false;
    bool done = false;  // a twin name + "done" at the same place, hidden
    int hue = -1;
    // A shape on a grid of equal cells instead of the kind's: rows of '1' (filled) and '0' (empty), top first.
    std::vector<std::string> cells;
    std::string label;  // a short player word drawn on it ("key", "7"); none by default
    std::string text;   // a label of the strings table: the picture is a card with those words
    // A placed picture of the same scene folder this one is cut from: its part under this one's place, with the
    // label on a plate in the middle, so that pieces laid in their places show that picture.
    std::string cut;
    // A clue (kind "clue"): a picture that shows what a puzzle wants, in the form the puzzle shows it: the digits of
    // a lock's wheels, its knobs' or levers' positions, an order of buttons, marked pictures on a plan of the
    // puzzle's board, the numbered places of its pieces, an outline where something goes. Its index record ("clue
    // <folder>/<name> <puzzle> <form> <value>") is what the walk's solvers read.
    struct Clue {
        std::string puzzle;  // the instance it is for
        std::string form;    // wheels, knobs, levers, order, marks, places, outline
        std::string value;   // digits, or picture names of the puzzle's set joined by ','; empty for an outline
    };
    std::optional<Clue> clue;
};

// An invisible click sector ("_" + name): over a picture (its shape and rectangle), or a rounded box of its own.
struct SectorEntry {
    Origin origin;
    std::string name;
    std::string over;
    std::optional<Point> at;
    std::optional<Size> size;
    bool enabled = true;
    std::string label;  // a short player word the background prints in the sector's outline
};

// One layer of an ".ani" animation. Presets: path, swing, spin, bob, fade, blink (any combination).
struct LayerEntry {
    Origin origin;
    std::string name;
    std::vector<std::string> presets;
    int ms = 2000;            // one cycle
    std::optional<Point> at;  // centre; missing: the animation's place
    std::optional<Size> size;
    int blend = 0;            // 1 draws additively
    std::string shape;        // blob, gear, glow, bird, fly, marker; missing: chosen by the presets
    std::vector<Point> path;  // for "path", relative to the centre; missing: a loop of its own
    int amplitude = 0;        // pixels for bob and path, degrees for swing; 0 takes the preset's
};

struct AnimEntry {
    Origin origin;
    std::string name;
    std::vector<LayerEntry> layers;
};

// An effect script "fx/" + name + ".lua" made from a template; placed at a point, bound to an animation layer, or
// (flower) waiting for the scene to rest. Without at or bind the layout places it.
struct FxEntry {
    Origin origin;
    std::string name;
    std::string templ;
    std::optional<Point> at;
    std::string anim, layer;
    bool flower = false;
};

// A rope for the scene logic's rope commands: hanging between two points, or hanging from one (vertical).
struct RopeEntry {
    Origin origin;
    bool vertical = false;
    std::optional<Point> from, to;
    int length = 0;  // vertical ropes
};

// A task with up to two items and their counts; its picture and its items' pictures go to "levels/items".
struct TaskEntry {
    Origin origin;
    std::string name;
    std::vector<std::pair<std::string, int>> items;
};

// A name whose picture (and "none" twin) goes to "levels/items".
struct ItemEntry {
    Origin origin;
    std::string name;
    std::string label;  // the word on its picture in the inventory panel
};

// A puzzle's help page "help/<name>": a diagram of how its class is played and a line of words, the strings
// table's "HELP_" + how in capitals.
struct HelpEntry {
    Origin origin;
    std::string name;  // the puzzle's instance
    std::string how;   // wheels, knobs, levers, ...
};

// A sound effect registered under its name in "audio/sound.lua".
struct SoundEntry {
    Origin origin;
    std::string name;
};

// A section of the scene's ambient file and its looped sound "audio/ambient/" + name. Values are written as
// given (numbers, "a/b" ranges, comma lists).
struct AmbientEntry {
    Origin origin;
    std::string name;
    std::string volume, delay, pause, pan, fade;
    int loop = -1;  // -1: not written
};

struct PdtEntry {
    Origin origin;
    std::string name;
    std::vector<int> values;
};

// Music: a seamless loop in its own key, or (tune) a piece played once.
struct MusicEntry {
    Origin origin;
    std::string name;
    bool tune = false;
    int key = 0;  // semitones above A
    int seconds = 12;
};

struct TypingEntry {
    Origin origin;
    int count = 4;
};

// A 3D model turned on a lathe, "<folder>/<name>.p3d" or ".dae", with its textures. Shapes: pawn, tower.
struct ModelEntry {
    Origin origin;
    std::string name;
    std::string shape;
    std::string format = "p3d";
};

struct Folder {
    Origin origin;
    std::string path;
    std::optional<BackEntry> back;
    std::vector<ImageEntry> images;
    std::vector<SectorEntry> sectors;
    std::vector<AnimEntry> anims;
    std::vector<FxEntry> effects;
    std::vector<RopeEntry> ropes;
    std::vector<TaskEntry> tasks;
    std::vector<ItemEntry> items;
    std::vector<SoundEntry> sounds;
    std::vector<AmbientEntry> ambient;
    std::vector<PdtEntry> pdts;
    std::vector<MusicEntry> music;
    std::vector<TypingEntry> typing;
    std::vector<ModelEntry> models;
    std::vector<HelpEntry> helps;

    // A folder under "levels/" other than the item pictures: the game builds a picture set of it, so it gets an
    // "images.lua".
    bool IsPictureSet() const;
    // The scene name of a picture set ("levels/11" -> "11").
    std::string SceneName() const;
};

// Reads the manifest files in the order given; shownPath names each in messages. Appends the folders; false with
// one message per fault in errors when any manifest fails.
bool ReadManifests(const std::vector<std::pair<std::string, std::string>>& files, std::vector<Folder>* folders,
                   std::vector<std::string>* errors);

// Reads one manifest from its text.
bool ReadManifestText(const std::string& text, const std::string& shownPath, std::vector<Folder>* folders,
                      std::vector<std::string>* errors);

}  // namespace sample
