#pragma once

#include <deque>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/file/filenames.h"
#include "tests/core/file/filetestsupport.h"
#include "tests/support/testpaths.h"

namespace game_test {

// The file-layer fixture with in-memory files: the game's readers find them by virtual name as they would a
// loose file or an archive entry.
class GameDataTest : public file_test::FileLayerTest {
protected:
    // Registers the bytes under a virtual name for the rest of the test.
    void Put(const std::string& name, const std::string& bytes) {
        files_.push_back(bytes);
        TS50::RegisterMemoryFile(name.c_str(), files_.back().data(), static_cast<std::uint32_t>(files_.back().size()));
    }

    // The shared scene scripts that the scenes call (their messages and hints), from the source tree's assets as the
    // game has them beside its archive: each one's name under the assets, and its bytes.
    static std::vector<std::pair<std::string, std::string>> SharedSceneScripts() {
        std::vector<std::pair<std::string, std::string>> scripts;
        for (const char* name : {"scripts/scenemessages.lua", "scripts/scenehints.lua"})
            scripts.emplace_back(name, ReadFile(std::string(BRASSMOOR_ASSETS) + "/" + name));
        return scripts;
    }

    static bool LogHas(const std::string& text) { return file_test::LogContains(text); }
    static std::string LogText() {
        std::ifstream in(TS50::GetLogFileName().CStr(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

private:
    std::deque<std::string> files_;  // stable addresses behind the registered names
};

}  // namespace game_test
