// The sample-content generator: reads the manifests under a content folder and the effect templates, and writes
// the sample's archive and its index.
//
//   tool_sample <content folder> <templates folder> <output folder> [--strings <strings.xml>] [--names]
//               [--loose <folder>]
//
// Writes <output>/sample.vtp and <output>/sample.index; with --loose also every file of the archive below the
// folder, for looking at. --strings names the strings table the cards' and help pages' words come from; --names
// draws the internal names on the pictures, for screenshots that debug a walk. Any fault in a manifest is printed with
// its file, line and entry, and nothing is written.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/common/toolfiles.h"
#include "tools/sample/generator.h"
#include "tools/sample/manifest.h"
#include "tools/sample/strings.h"

namespace {

namespace fs = std::filesystem;

int Fail(const std::string& why) {
    std::fprintf(stderr, "tool_sample: %s\n", why.c_str());
    return 1;
}

// The ".lua" files below the folder by their path relative to it, in name order.
std::vector<std::string> LuaFiles(const fs::path& folder, std::string* error) {
    std::vector<std::string> files;
    std::error_code listed;
    for (fs::recursive_directory_iterator it(folder, listed), end; !listed && it != end; it.increment(listed)) {
        if (it->is_regular_file() && it->path().extension() == ".lua")
            files.push_back(fs::relative(it->path(), folder).generic_string());
    }
    if (listed) *error = "cannot list " + folder.string() + ": " + listed.message();
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    const char* const usage =
        "usage: tool_sample <content folder> <templates folder> <output folder> [--strings <strings.xml>] [--names] "
        "[--loose <folder>]";
    if (argc < 4) return Fail(usage);
    const auto started = std::chrono::steady_clock::now();
    const fs::path content = argv[1], templatesFolder = argv[2], output = argv[3];
    std::string loose, stringsFile;
    sample::Options options;
    for (int i = 4; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--names") {
            options.names = true;
        } else if ((option == "--loose" || option == "--strings") && i + 1 < argc) {
            (option == "--loose" ? loose : stringsFile) = argv[++i];
        } else {
            return Fail(usage);
        }
    }

    std::string error;
    if (!stringsFile.empty()) {
        std::string xml;
        if (!toolfiles::ReadFile(stringsFile, &xml, &error)) return Fail(error);
        if (!sample::ReadStrings(xml, &options.strings, &error)) return Fail(stringsFile + ": " + error);
    }
    const std::vector<std::string> manifestNames = LuaFiles(content, &error);
    if (!error.empty()) return Fail(error);
    if (manifestNames.empty()) return Fail("no manifest (.lua) under " + content.string());
    std::vector<std::pair<std::string, std::string>> manifests;
    for (const std::string& name : manifestNames) manifests.emplace_back((content / name).string(), "content/" + name);

    sample::Templates templates;
    for (const std::string& name : LuaFiles(templatesFolder, &error)) {
        std::string text;
        if (!toolfiles::ReadFile((templatesFolder / name).string(), &text, &error)) return Fail(error);
        templates[fs::path(name).stem().string()] = text;
    }
    if (!error.empty()) return Fail(error);

    std::vector<sample::Folder> folders;
    std::vector<std::string> errors;
    sample::Output out;
    if (!sample::ReadManifests(manifests, &folders, &errors) ||
        !sample::Generate(folders, templates, &out, &errors, options)) {
        std::fprintf(stderr, "tool_sample: the manifests under %s cannot be made into the sample:\n",
                     content.string().c_str());
        for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
        return 1;
    }

    const std::string archive = sample::Archive(out);
    if (archive.empty()) return Fail("the sample does not fit an archive");
    if (!toolfiles::WriteFile((output / "sample.vtp").string(), archive, &error) ||
        !toolfiles::WriteFile((output / "sample.index").string(), out.index, &error))
        return Fail(error);
    if (!loose.empty()) {
        for (const auto& [name, bytes] : out.files) {
            if (!toolfiles::WriteFile((fs::path(loose) / name).string(), bytes, &error)) return Fail(error);
        }
    }
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    std::printf("tool_sample: %zu files, %zu bytes in %s (%lld ms)\n", out.files.size(), archive.size(),
                (output / "sample.vtp").string().c_str(), static_cast<long long>(ms));
    return 0;
}
