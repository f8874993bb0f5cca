#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/sample/manifest.h"
#include "tools/sample/strings.h"

// Turns the manifests into the sample's files: pictures, sector masks, backgrounds, "images.lua" and "fx.lua",
// ".ani" animations and their frames, effect scripts, sounds, music, the sound table, ambient files and number
// lists, plus an index of what tests look for. The same manifests and templates always give the same bytes.
namespace sample {

struct Output {
    std::map<std::string, std::string> files;  // name in the archive -> bytes, in name order
    // One record a line, fields separated by blanks (names hold none):
    //   picture <name> <x> <y> <w> <h> <key x> <key y> <AARRGGBB> shown|hidden|file [<label>]
    //   sector <name> <x> <y> <w> <h> <hit x> <hit y> enabled|disabled [<label>]
    //   button <folder> <name>
    //   anim <folder> <name>  and  layer <folder> <anim> <layer> <centre x> <centre y> <blend>
    //   effect <name> <template>  (the script "fx/" + name + ".lua")
    //   fx <folder> <name> <x> <y> | boundfx <folder> <name> <anim> <layer> | flower <folder> <name> <x> <y>
    //   rope <folder> hanging <x1> <y1> <x2> <y2> | rope <folder> vertical <x> <y> <length>
    //   task <folder> <task> <item1> <count1> [<item2> <count2>]
    //   sound <effect> <file> | music <name> | ambient <scene> <section> | pdt <name> <count> | typing <count>
    //   model <file> <shape>  (the ".p3d" or ".dae" file)
    //   help <file> <how>  (a help page, "help/<instance>")
    //   clue <folder>/<name> <puzzle> <form> <value>  (value "-" for an outline; the clue's picture has its record)
    //   folder <path> set|shared
    // A placed picture's rectangle and key are in set coordinates; a picture that is only a file has them relative
    // to its own top-left (x and y 0).
    std::string index;
};

// The effect templates by name (their file stems).
using Templates = std::map<std::string, std::string>;

struct Options {
    // The words of cards and help pages by their labels (the game's strings table).
    Strings strings;
    // Pictures carry their internal names (pictures, sectors, folders), for screenshots that debug a walk; a player
    // never sees them otherwise.
    bool names = false;
};

// False with one message per fault (naming the manifest, its line and the entry) when the manifests cannot be
// made into content.
bool Generate(const std::vector<Folder>& folders, const Templates& templates, Output* out,
              std::vector<std::string>* errors, const Options& options = {});

// The ".vtp" archive of the files, in name order.
std::string Archive(const Output& out);

}  // namespace sample
