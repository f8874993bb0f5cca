#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/sample/geometry.h"
#include "tools/sample/manifest.h"

// The text files the generator writes for the game: the description files of a picture set, ".ani" animations,
// the sound table, ambient ".ini" files (CRLF), ".pdt" number lists and effect scripts from their templates.
namespace sample {

// A number as the files write it: whole numbers without a point, others with at most three decimals.
std::string Number(double value);

// A Lua string literal of a plain name.
std::string Quoted(const std::string& name);

// One layer of an animation as it is written: its entry, its centre in set coordinates and its frame pictures
// (frameB only for blinking layers).
struct LayerPlan {
    const LayerEntry* entry = nullptr;
    Point centre;
    std::string frameA, frameB;
};

// The default swing (degrees), bob and path reach (pixels) of a layer whose amplitude is 0.
int LayerAmplitude(const LayerEntry& layer);
// The rectangle a layer's picture can cover while it plays, relative to its centre.
Rect LayerExtent(const LayerEntry& layer, Size frame);

std::string AniText(const std::string& source, const std::vector<LayerPlan>& layers);

// The ambient file of a scene: one section per entry, keys as the reader takes them, CRLF line ends.
std::string AmbientIni(const std::vector<AmbientEntry>& sections);

std::string PdtText(const std::string& source, const std::vector<int>& values);

// An effect script: the template's text with {{NAME}}, {{TEMPLATE}}, {{R}}, {{G}} and {{B}} filled in. False, with
// the placeholder in error, when the template holds another one.
bool FillTemplate(const std::string& templ, const std::map<std::string, std::string>& values, std::string* out,
                  std::string* error);

}  // namespace sample
