#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/host/os/tempfolder.h"
#include "tests/support/testpaths.h"
#include "tools/common/toolfiles.h"
#include "tools/sample/generator.h"
#include "tools/sample/manifest.h"

namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int status = -1;     // exit code; -1 when the program did not end normally
    std::string output;  // what it wrote to stdout and stderr
};

// Runs the generator with the arguments, collecting its output.
ToolRun RunTool(const std::vector<std::string>& args) {
    ToolRun run;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return run;
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], 1);
        dup2(pipeEnds[1], 2);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        std::vector<char*> argv;
        std::string tool = BRASSMOOR_TOOL_SAMPLE;
        argv.push_back(tool.data());
        std::vector<std::string> copies = args;
        for (std::string& a : copies) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(tool.c_str(), argv.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    char buffer[4096];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        run.output.append(buffer, static_cast<std::size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    return run;
}

std::string ReadAll(const fs::path& path) {
    std::string bytes;
    toolfiles::ReadFile(path.string(), &bytes);
    return bytes;
}

class SampleGeneratorTest : public ::testing::Test {
protected:
    void SetUp() override {
        temp_ = std::make_unique<host_test::TempFolder>();
        ASSERT_FALSE(temp_->path().empty());
        root_ = temp_->path();
    }
    void TearDown() override { temp_.reset(); }

    static std::string Source(const char* part) { return std::string(BRASSMOOR_SAMPLE_SOURCE) + "/" + part; }

    std::unique_ptr<host_test::TempFolder> temp_;

    fs::path root_;
};

// Two runs on the same manifests give the same archive and index, byte for byte: the build's own run, and this one
// in another process, folder and time.
TEST_F(SampleGeneratorTest, TwoRunsGiveIdenticalBytes) {
    const ToolRun result = RunTool({Source("content"), Source("templates"), (root_ / "again").string()});
    ASSERT_EQ(result.status, 0) << result.output;
    for (const char* file : {"sample.vtp", "sample.index"}) {
        const std::string again = ReadAll(root_ / "again" / file);
        ASSERT_GT(again.size(), 100u) << file;
        EXPECT_TRUE(again == ReadAll(fs::path(BRASSMOOR_SAMPLE_DIR) / file)) << file << " differs from the build's";
    }
}

// A manifest with a misspelt key stops the generator with the file, the line and the entry, and writes nothing:
// the build fails there.
TEST_F(SampleGeneratorTest, AMisspeltKeyFailsNamingTheFileLineAndEntry) {
    toolfiles::WriteFile((root_ / "content" / "levels" / "bad.lua").string(),
                         "folder \"levels/bad\" {\n"
                         "    back { hue = 30 },\n"
                         "    image { \"pazzle03\", knd = \"piece\" },\n"
                         "}\n");
    const ToolRun result = RunTool({(root_ / "content").string(), Source("templates"), (root_ / "out").string()});
    EXPECT_NE(result.status, 0);
    EXPECT_NE(result.output.find("content/levels/bad.lua:3: image \"pazzle03\": unknown key \"knd\" (did you mean "
                                 "\"kind\"?)"),
              std::string::npos)
        << result.output;
    EXPECT_FALSE(fs::exists(root_ / "out" / "sample.vtp"));
}

// Faults in a manifest, each named with its line and entry; the generator answers with every one of them.
TEST(SampleManifestTest, FaultsAreNamedWithTheirLineAndEntry) {
    const struct {
        const char* manifest;
        const char* message;
    } cases[] = {
        {"folder \"levels/x\" {\n  image { \"a\", kind = \"pice\" },\n}",
         "m.lua:2: image \"a\": kind \"pice\" is none of"},
        {"folder \"levels/x\" {\n  image { \"a\", at = { 1 } },\n}", "m.lua:2: image \"a\": at is not a pair"},
        {"folder \"levels/x\" {\n  image { \"a\", hidden = 1 },\n}",
         "m.lua:2: image \"a\": hidden is not true or false"},
        {"folder \"levels/x\" {\n  imgae { \"a\" },\n}", "m.lua:2: unknown name \"imgae\" (did you mean \"image\"?)"},
        {"folder \"levels/x\" {\n  sector { \"door\" },\n}", "m.lua:2: sector \"door\": a sector name begins with '_'"},
        {"folder \"levels/x\" {\n  anim { \"a\", { layer = \"l\", preset = \"spinn\" } },\n}",
         "m.lua:2: anim \"a\" layer \"l\": preset \"spinn\" is none of"},
        {"folder \"levels/x\" {\n  fx { \"f\", template = \"smoke\", at = { 1, 2 }, colour = 3 },\n}",
         "m.lua:2: fx \"f\": unknown key \"colour\""},
        {"folder \"levels/x\" {\n  ambient { wind = { volum = 1 } },\n}",
         "m.lua:2: ambient section \"wind\": unknown key \"volum\" (did you mean \"volume\"?)"},
        {"folder \"levels/x\" {\n  task { \"t\", items = { { \"gear\" } } },\n}",
         "m.lua:2: task \"t\": an item of items is not { name, count }"},
        {"folder \"levels/x\" {\n  image { \"a b\" },\n}", "m.lua:2: image \"a b\": name may hold only"},
        {"folder \"../x\" {\n}", "m.lua:1: folder \"../x\": the path is not a folder"},
    };
    for (const auto& c : cases) {
        std::vector<sample::Folder> folders;
        std::vector<std::string> errors;
        EXPECT_FALSE(sample::ReadManifestText(c.manifest, "m.lua", &folders, &errors)) << c.manifest;
        ASSERT_FALSE(errors.empty()) << c.manifest;
        EXPECT_EQ(errors[0].rfind(c.message, 0), 0u) << errors[0];
    }
}

// Faults that only show once the folders are put together.
TEST(SampleManifestTest, FaultsBetweenEntriesAreNamedToo) {
    const struct {
        const char* manifest;
        const char* message;
    } cases[] = {
        {"folder \"levels/x\" {\n  sector { \"_d\", over = \"door\" },\n}",
         "m.lua:2: sector \"_d\": over names no picture of levels/x: door"},
        {"folder \"levels/x\" {\n  anim { \"a\", { layer = \"l\" } },\n  fx { \"f\", template = \"glow\", bind = { "
         "\"a\", \"m\" } },\n}",
         "m.lua:3: fx \"f\": bind names no layer m of an animation a in levels/x"},
        {"folder \"levels/x\" {\n  image { \"a\" },\n  image { \"a\" },\n}",
         "m.lua:3: image \"a\": the folder has a picture a"},
        {"folder \"levels/x\" {\n  image { \"a\", done = true },\n  image { \"adone\" },\n}",
         "m.lua:3: image \"adone\": the folder has a picture adone"},
        {"folder \"levels/x\" {\n  task { \"gear\", items = { { \"gear\", 1 } } },\n}",
         "m.lua:2: task \"gear\": the task gear has the name of an item"},
        {"folder \"qen\" {\n  sector { \"_a\" },\n}", "m.lua:1: folder \"qen\": sectors belong to a scene folder"},
        {"folder \"qen\" {\n  image { \"Box\" },\n  image { \"box\" },\n}",
         "m.lua:3: image \"box\": makes qen/box.png, which m.lua:2: image \"Box\" makes too"},
    };
    const sample::Templates templates = {{"glow", "-- {{NAME}}"}};
    for (const auto& c : cases) {
        std::vector<sample::Folder> folders;
        std::vector<std::string> errors;
        ASSERT_TRUE(sample::ReadManifestText(c.manifest, "m.lua", &folders, &errors)) << errors[0];
        sample::Output out;
        EXPECT_FALSE(sample::Generate(folders, templates, &out, &errors)) << c.manifest;
        ASSERT_FALSE(errors.empty()) << c.manifest;
        EXPECT_EQ(errors[0].rfind(c.message, 0), 0u) << errors[0];
    }
}

}  // namespace
