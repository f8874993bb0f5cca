#pragma once

#include <map>
#include <string>

// The game's strings table ("strings.xml", a spreadsheet saved as XML: in each row the first data cell is the label
// and the second the text), read for the words the sample's pictures carry, so that a translated table makes
// translated pictures.
namespace sample {

using Strings = std::map<std::string, std::string>;

// The rows of the table's text, entities resolved; a later row of the same label wins, as in the game. False with
// the reason when a row or an entity is broken.
bool ReadStrings(const std::string& xml, Strings* out, std::string* error);

}  // namespace sample
