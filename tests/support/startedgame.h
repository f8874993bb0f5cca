#pragma once

#include <string>
#include <vector>

#include "tests/support/testpaths.h"

namespace test_support {

// These "NAME=value" entries, then the renderer's environment of a game a test starts: its pipelines come from the
// shader cache the started programs share (only the first run of a build compiles them, which is most of what starting
// costs on the software renderer; Mesa writes its cache files whole and renames them into place, so parallel runs share
// it safely), and its device warms up as a player's does, which the test processes themselves leave out.
inline std::vector<std::string> WithStartedGameRendering(std::vector<std::string> entries) {
    entries.insert(entries.end(),
                   {"MESA_SHADER_CACHE_DISABLE=false", "MESA_SHADER_CACHE_DIR=" + std::string(BRASSMOOR_SHADER_CACHE),
                    "TS50_DEVICE_WARMUP=1"});
    return entries;
}

}  // namespace test_support
