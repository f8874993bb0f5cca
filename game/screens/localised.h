#pragma once

#include "core/base/tstring.h"

namespace Brassmoor {

// The loaded string table's text for the label, with its argument; the fallback while no table is loaded (tests, a
// start that stopped before loading one).
TS50::TString Localised(const char* label, const TS50::TString& argument, const TS50::TString& fallback);
// The label itself stands in for its text.
inline TS50::TString Localised(const char* label, const TS50::TString& argument = TS50::TString()) {
    return Localised(label, argument, TS50::TString(label));
}

}  // namespace Brassmoor
