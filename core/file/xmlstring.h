#pragma once

#include "core/base/tstring.h"

class TiXmlDocument;

namespace TS50 {

// The document printed as text, as saving it to a file would write it: the UTF-8 byte-order mark first when the
// document was read with one. Empty when printing fails.
TString SaveToString(const TiXmlDocument& document);

}  // namespace TS50
