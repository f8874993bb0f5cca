/*
 * Loads a small shared library from the folder of the test program, calls a function in it, and
 * checks that lookups and loads that cannot work give null. Modules are named by plain file name
 * only, so the tests place or expect their files in GetProgramFolder().
 */
#include "host/os/module.h"

#include <gtest/gtest.h>

#include <string>

#include "host/os/files.h"
#include "host/os/program.h"
#include "tests/host/os/tempfolder.h"

namespace host {
namespace {

TEST(Module, LoadsFromTheProgramFolderAndFindsExports) {
    ModuleHandle module = LoadModule("testmodule.so");
    ASSERT_NE(module, nullptr);
    auto answer = reinterpret_cast<int (*)()>(GetModuleExport(module, "test_module_answer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(GetModuleExport(module, "no_such_export"), nullptr);
    EXPECT_EQ(GetModuleExport(module, nullptr), nullptr);
    // Must come after the last call through answer, whose code lives in the module.
    FreeModule(module);
    EXPECT_EQ(GetModuleExport(nullptr, "test_module_answer"), nullptr);
    FreeModule(nullptr);
}

TEST(Module, RefusesAnythingButAPlainNameOfAnExistingModule) {
    // This path names a module that exists, so its refusal proves that the form of the name is
    // checked, not just the file's presence.
    const std::string self = GetProgramFolder() + "/testmodule.so";
    const std::string names[] = {"",   "missing.so",        "../tests/testmodule.so", "./testmodule.so",
                                 self, "sub/testmodule.so", "..\\testmodule.so",      ".."};
    for (const std::string& name : names) EXPECT_EQ(LoadModule(name), nullptr) << name;
}

TEST(Module, BrokenModuleFailsCleanly) {
    const std::string path = GetProgramFolder() + "/brokenmodule.so";
    host_test::WriteFile(path, "not a shared object");
    EXPECT_EQ(LoadModule("brokenmodule.so"), nullptr);
    // The program folder outlasts the test, unlike a TempFolder, so the file has to be removed by
    // hand.
    DeleteFile(path);
}

}  // namespace
}  // namespace host
