/*
 * Checks the functions that work on asset names as text, and the search that turns a name without
 * extension into a file name. Options end up sorted, unique and joined by commas after one
 * question mark, so different spellings of the same set compare equal. The text functions need no
 * files; only the extension search uses a fixture with an asset tree on disk.
 */
#include <gtest/gtest.h>

#include "core/asset/asset.h"
#include "core/file/filenames.h"
#include "tests/core/file/filetestsupport.h"

namespace TS50 {
namespace {

struct OptionCase {
    const char* operation;
    const char* name;
    // Used by "add" and "remove" only; the other operations take the name alone.
    const char* options;
    const char* expected;
};

TEST(AssetNames, OptionSetsAreSortedUniqueAndJoinedByComma) {
    // In "a.png?y,,x" the options are "y", an empty one and "x"; sorting puts the empty one first,
    // giving "?,x,y". Removing the last option also removes the question mark, and removing an
    // absent one changes nothing. A selector such as "<hull>" stands before the options and is
    // kept.
    const OptionCase cases[] = {
        {"add", "snd/door.ogg?inmemory", "group=0", "snd/door.ogg?group=0,inmemory"},
        {"add", "snd/door.ogg", "inmemory?group=0", "snd/door.ogg?group=0,inmemory"},
        {"add", "snd/door.ogg?group=0", "group=0", "snd/door.ogg?group=0"},
        {"remove", "snd/door.ogg?group=0,inmemory", "inmemory", "snd/door.ogg?group=0"},
        {"remove", "snd/door.ogg?group=0", "group=0", "snd/door.ogg"},
        {"remove", "snd/door.ogg?group=0", "absent", "snd/door.ogg?group=0"},
        {"canonical", "a.ogg?inmemory?group=0", "", "a.ogg?group=0,inmemory"},
        {"canonical", "a.ogg?group=0,inmemory,group=0", "", "a.ogg?group=0,inmemory"},
        {"canonical", "a.png?y,,x", "", "a.png?,x,y"},  // two separators in a row keep an empty option
        {"canonical", "m.p3d<hull>?b?a", "", "m.p3d<hull>?a,b"},
        {"canonical", "plain.png", "", "plain.png"},
        {"strip", "m.p3d<hull>?a<b>", "", "m.p3d<hull>"},
    };
    for (const OptionCase& c : cases) {
        const std::string operation = c.operation;
        // Stays empty if a case misspells its operation, which then fails because each case
        // expects some text.
        TString result;
        if (operation == "add") result = AddAssetOptions(c.name, c.options);
        if (operation == "remove") result = RemoveAssetOptions(c.name, c.options);
        if (operation == "canonical") result = CanonicalAssetName(c.name);
        if (operation == "strip") result = StripAssetOptions(c.name);
        EXPECT_STREQ(result.CStr(), c.expected) << operation << " " << c.name << " " << c.options;
    }
}

TEST(AssetNames, AddressNamesKeepTheWholePointer) {
    // The two addresses share their low 32 bits, so a name cut to that width would be
    // "atlas:12345678" for both and they would collide. The pointers are only printed, never
    // followed.
    const void* low = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(0x0000000012345678ull));
    const void* high = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(0x00007f0012345678ull));
    EXPECT_STREQ(AddressAssetName("atlas:", low).CStr(), "atlas:12345678");
    EXPECT_STREQ(AddressAssetName("atlas:", high).CStr(), "atlas:7f0012345678");
}

class AssetFileNames : public file_test::FileLayerTest {};

TEST_F(AssetFileNames, ProbesTheStandardExtensionsInOrder) {
    // Two files with the same stem, so the result for "pics/both" depends only on the order in
    // which extensions are tried.
    Write("assets/pics/both.png", "p");
    Write("assets/pics/both.xml", "x");
    Write("assets/pics/only.pvr", "v");
    Write("assets/pics/exact.dat", "d");
    Write("assets/models/hull.mesh", "m");
    InitFileSystem();

    const std::pair<const char*, const char*> cases[] = {
        {"pics/both", "pics/both.xml"},  // ".xml" comes before ".png"
        {"pics/only", "pics/only.pvr"},      {"pics/exact.dat", "pics/exact.dat"},
        {"models/hull", "models/hull.mesh"}, {"pics/none", ""},
    };
    // A name that already matches a file comes back unchanged, even with an extension such as
    // ".dat"; a name that matches no file gives an empty string.
    for (const auto& c : cases) EXPECT_STREQ(ResolveAssetFileName(c.first).CStr(), c.second) << c.first;
}

}  // namespace
}  // namespace TS50
