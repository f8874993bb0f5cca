#pragma once

// Where a test program finds the built program and its parts, the source tree's data and its own output folders.
// The build writes the values into a small source file of each test program's own (brassmoor_test_paths), so the
// test files carry no path and compile to the same object, and hit ccache, from any clone's folder. A test program
// that uses a path its build does not give fails to link.
namespace test_paths {

extern const char* const kAssets;        // the sample data under assets/ in the source tree
extern const char* const kExecutable;    // the built game
extern const char* const kFuzzCorpus;    // the fuzz targets' kept inputs under fuzz/corpus
extern const char* const kHarness;       // the test-harness module the walks load
extern const char* const kSampleDir;     // what the sample generator made in the build folder
extern const char* const kSampleSource;  // the generator's input under tools/sample
extern const char* const kShaderCache;   // the shader cache the started programs share
extern const char* const kStagedAssets;  // the assets folder staged beside the built game
extern const char* const kTestShots;     // where frames worth a look are saved
extern const char* const kToolSample;    // the built sample generator
extern const char* const kWalkKeep;      // where the game's walks keep screenshots, traces and contact sheets
extern const char* const kWalks;         // the walk scripts under tests/walk

}  // namespace test_paths

#define BRASSMOOR_ASSETS ::test_paths::kAssets
#define BRASSMOOR_EXECUTABLE ::test_paths::kExecutable
#define BRASSMOOR_FUZZ_CORPUS ::test_paths::kFuzzCorpus
#define BRASSMOOR_HARNESS ::test_paths::kHarness
#define BRASSMOOR_SAMPLE_DIR ::test_paths::kSampleDir
#define BRASSMOOR_SAMPLE_SOURCE ::test_paths::kSampleSource
#define BRASSMOOR_SHADER_CACHE ::test_paths::kShaderCache
#define BRASSMOOR_STAGED_ASSETS ::test_paths::kStagedAssets
#define BRASSMOOR_TEST_SHOTS ::test_paths::kTestShots
#define BRASSMOOR_TOOL_SAMPLE ::test_paths::kToolSample
#define BRASSMOOR_WALK_KEEP ::test_paths::kWalkKeep
#define BRASSMOOR_WALKS ::test_paths::kWalks
