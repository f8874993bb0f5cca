#pragma once

#include "core/base/tstring.h"

// Stand-in for the localised string table until the text subsystem lands: it loads nothing.
namespace TS50 {

class TStringTable {
public:
    bool Load(const TString& fileName) { return false; }
    void Merge(const TString& fileName) {}
};

}  // namespace TS50
