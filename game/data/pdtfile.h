#pragma once

#include <vector>

#include "core/base/tstring.h"

namespace Brassmoor {

// A ".pdt" number list: the integers of a text file in file order, each optionally followed by one comma,
// separated by white space, with "//" and "/* */" comments. A minigame reads its data (piece shapes, a course)
// from values and gives the numbers their meaning.
class PdtFile {
public:
    // Keeps the path and loads the file.
    explicit PdtFile(const TS50::TString& path);

    // Appends the file's integers to values. A file that does not open adds nothing. An empty place between two
    // commas reads as 0; so does a character that cannot start a number, which is stepped over and logged.
    void Load();

    const TS50::TString& GetPath() const { return mPath; }

    std::vector<int> values;

private:
    TS50::TString mPath;
};

}  // namespace Brassmoor
