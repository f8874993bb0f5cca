#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/base/settings.h"
#include "core/base/tstring.h"
#include "core/file/filenames.h"
#include "tests/host/os/tempfolder.h"

namespace TS50::prefs_test {

// The game's encryption key, which the preferences file is kept under.
constexpr char kKey[] = "Br4ssm00rKey";

// The preferences file "prefsdb.dat" in a fresh folder, the user data folder, under the game's key and install key.
class PrefsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearSettings();
        SetSetting("encryptionkey", kKey);
        SetSetting("installkey", "/Games/Brassmoor");
        ASSERT_FALSE(mFolder.empty());
        mPath = (mFolder / "prefsdb.dat").string();
        ClearFileTable();
        SetFileDataFolders(mFolder.c_str(), "", "");
    }
    void TearDown() override {
        ClearFileTable();
        SetFileDataFolders("", "", "");
        ClearSettings();
    }

    TString Path() const { return TString(mPath.c_str()); }
    std::vector<char> FileBytes() const {
        std::ifstream in(mPath, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    host_test::TempFolder mTemp;
    const std::filesystem::path mFolder = mTemp.path();
    std::string mPath;
};

}  // namespace TS50::prefs_test
