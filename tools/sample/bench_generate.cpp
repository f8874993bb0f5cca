// How long the whole sample takes to make from its manifests, and how large it is.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/common/toolfiles.h"
#include "tools/sample/generator.h"
#include "tools/sample/manifest.h"

namespace {

namespace fs = std::filesystem;

// Directory iteration has no defined order, so the paths are sorted to give every run the same
// input. A missing folder makes the iterator throw.
std::vector<fs::path> LuaFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".lua") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

void BM_GenerateWholeSample(benchmark::State& state) {
    const fs::path source = SAMPLE_SOURCE_DIR;
    std::vector<std::pair<std::string, std::string>> manifests;
    // Each pair holds the full path and the path relative to the sample's source, the latter with
    // forward slashes on every platform.
    for (const fs::path& file : LuaFiles(source / "content"))
        manifests.emplace_back(file.string(), fs::relative(file, source).generic_string());
    sample::Templates templates;
    for (const fs::path& file : LuaFiles(source / "templates")) {
        // Templates are keyed by file name without extension, so "glow.lua" in any subfolder is
        // the template "glow".
        toolfiles::ReadFile(file.string(), &templates[file.stem().string()]);
    }
    std::size_t bytes = 0, files = 0;
    // Listing the files and loading the templates happen before this loop and are not timed;
    // reading the manifests, generating and packing are.
    for (auto _ : state) {
        // Fresh containers each time, since generation appends to the output and to the errors.
        std::vector<sample::Folder> folders;
        std::vector<std::string> errors;
        sample::Output out;
        if (!sample::ReadManifests(manifests, &folders, &errors) ||
            !sample::Generate(folders, templates, &out, &errors)) {
            state.SkipWithError(errors.empty() ? "generation failed" : errors.front().c_str());
            return;
        }
        const std::string archive = sample::Archive(out);
        // Each pass overwrites the sizes, so the counters report the last one.
        bytes = archive.size();
        files = out.files.size();
        benchmark::DoNotOptimize(archive.data());
    }
    state.counters["archive_bytes"] = static_cast<double>(bytes);
    state.counters["files"] = static_cast<double>(files);
}
BENCHMARK(BM_GenerateWholeSample)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
