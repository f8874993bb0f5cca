# What keeps the sanitizer build and its test run short: precompiled headers, ccache's settings for them, and
# test executables registered with CTest a few GoogleTest suites of one folder per test.

# Precompiled headers measured slower than none on a 2-core sanitizer build (larger units, 64-166 MB headers read by
# every compile), so they are opt-in; without them every library file also proves it compiles on its own includes
# where it is compiled alone (BRASSMOOR_UNITY off, as in the tsan preset).
option(BRASSMOOR_PCH "Precompile the standard library headers, and GoogleTest's and the engine's for the tests" OFF)

# Library code and tools see only the C++ standard library through the precompiled header. An engine, device or
# other package header must still be included where it is used, so the layering check sees every include and a
# forgotten one fails the build.
set(BRASSMOOR_PCH_STANDARD
    <algorithm> <array> <atomic> <cerrno> <chrono> <climits> <cmath> <condition_variable> <cstddef> <cstdint>
    <cstdio> <cstdlib> <cstring> <deque> <functional> <limits> <list> <map> <memory> <mutex> <set> <string>
    <utility> <vector>)
# The test executables add GoogleTest, the heavier standard headers tests use and the engine headers most of their
# files include, each list within what its layer may include.
set(BRASSMOOR_PCH_TESTS <filesystem> <fstream> <sstream> <thread> <gtest/gtest.h>)
set(BRASSMOOR_PCH_host_tests [["host/os/files.h"]] [["host/os/clock.h"]] [["host/d3d9/gldevice.h"]]
    [["host/video/glwindow.h"]])
set(BRASSMOOR_PCH_core_tests [["core/base/settings.h"]] [["core/asset/assetmanager.h"]]
    [["core/render/renderer.h"]] [["core/render/effect.h"]] [["core/script/script.h"]]
    [["core/window/windowmanager.h"]] [["proto/p3d.pb.h"]] [["tests/core/file/filetestsupport.h"]])
set(BRASSMOOR_PCH_platform_tests [["core/base/settings.h"]] [["core/asset/assetmanager.h"]]
    [["core/render/renderer.h"]] [["core/render/effect.h"]] [["core/window/windowmanager.h"]]
    [["host/d3d9/direct3d.h"]] [["host/video/glwindow.h"]])
set(BRASSMOOR_PCH_game_tests [["core/base/settings.h"]] [["core/asset/assetmanager.h"]]
    [["core/render/renderer.h"]] [["core/window/windowmanager.h"]] [["game/scene/levelimages.h"]])

# Test cases that need a process of their own (full names, regular expressions); every other case runs in one
# process with the other suites of its part of a test folder. HostErrorsReachTheDebugLog: SDL reads the video driver it is to fail on only
# when its video part starts, which an earlier start in the same process has done already. Walks: each runs the
# game in processes of its own, so a suite of them would be one long serial test; apart they run side by side. The
# sample scenes' cases each draw every scene of the game: together, under ThreadSanitizer, they ran past the
# 900 s a test has. The part of the sample's tests holding the generator's two runs, the load of every generated
# folder and the two ship games run to their end came within seconds of it there (on a shared 8-core machine):
# each of these has a process of its own there. So has each way of closing the sample dialog, which runs the whole
# game: the suite of them took over eleven minutes there. Elsewhere they share processes, whose start-ups would cost
# more than they save on two cores.
set(BRASSMOOR_ISOLATED_TESTS
    "EngineMainTest\\.HostErrorsReachTheDebugLog|(Game)?Walk\\..*|SampleSceneTest\\..*|Parts/SampleSceneParts\\..*")
if(BRASSMOOR_SANITIZE MATCHES "thread")
  string(CONCAT BRASSMOOR_ISOLATED_TESTS "${BRASSMOOR_ISOLATED_TESTS}"
         "|SampleGeneratorTest\\.TwoRunsGiveIdenticalBytes|SampleContentTest\\.EveryGeneratedFolderLoadsThroughTheSceneParts"
         "|Sample(Vertical)?ShipGameTest\\..*|Input/SampleDialogClose\\..*")
endif()
set(BRASSMOOR_ISOLATED_TESTS "^(${BRASSMOOR_ISOLATED_TESTS})$")
# Suites that run the whole game in the test's process keep a process a suite: its start-up meets what other suites
# left behind in the process (a scene's hint tests leave the sample dialog's fountain without drops).
set(BRASSMOOR_APART_SUITES
    "^(StartGame|GameEntryRun|Steps/GameInitFails|Answers/CloseRequest|Signals/QuitSignal|Input/SampleDialogClose)$")
# The whole game's walks, one per part of the game (the screens' walk is one), each with ten minutes, and the check
# of what they covered together. A walk is one case that plays its part four times over (two players, each in two
# processes), so it cannot be cut like a suite; under ThreadSanitizer the longest part (the finale) ran past ten
# minutes on a shared 8-core machine, the others took up to eight: there a walk has twenty.
set(BRASSMOOR_GAME_WALKS "^(GameWalk\\.|Walk\\.TheScreensWalk)")
set(BRASSMOOR_GAME_WALK_CHECK "^GameWalk(Coverage|Checks)$")
set(BRASSMOOR_GAME_WALK_TIMEOUT 600)
if(BRASSMOOR_SANITIZE MATCHES "thread")
  set(BRASSMOOR_GAME_WALK_TIMEOUT 1200)
endif()

if(BRASSMOOR_PCH AND BRASSMOOR_CCACHE)
  # ccache caches a unit built on a precompiled header only with these.
  foreach(lang C CXX)
    set(CMAKE_${lang}_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros
                                        ${BRASSMOOR_CCACHE_ENV} ${BRASSMOOR_CCACHE})
  endforeach()
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fpch-preprocess>)
endif()

# Precompiled headers for the C++ units only; C units in the same target compile as they are.
function(brassmoor_cxx_only out)
  list(TRANSFORM ARGN PREPEND "$<$<COMPILE_LANGUAGE:CXX>:")
  list(TRANSFORM ARGN APPEND ">")
  set(${out} ${ARGN} PARENT_SCOPE)
endfunction()

# The sanitizer presets keep line tables only (-g1): a sanitizer report still names file and line, and a library
# unit compiles in a fifth less time without the variable and type records. Test code runs once per case and mostly
# waits on the engine, so it is not optimised: with -g1 that halves a test unit's compile, while the engine and game
# libraries it drives stay at the preset's level and set the test run's speed.
function(brassmoor_test_code_flags target)
  if(BRASSMOOR_SANITIZE)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-O0>)
  endif()
endfunction()

# A test executable compiles its files in batches: a test file is small beside the GoogleTest and engine headers it
# includes, which a batch reads and instantiates once. Up to 32 files a batch took a fifth less compile time than up
# to 8 on a clean sanitizer build (its longest unit about 30 s); a changed test file recompiles its whole batch, so
# a developer may pick a smaller size. Batches are cut within a folder, so a
# file added to a folder recompiles only that folder's batches, and name their files relative to the source tree, so
# that ccache (base_dir) shares them between clones. BRASSMOOR_UNITY=OFF compiles every file on its own, which is
# how a file that misses an include of its own shows.
option(BRASSMOOR_UNITY "Compile the test executables' files in batches" ON)
set(BRASSMOOR_UNITY_BATCH 32 CACHE STRING "The most test files compiled as one unit")
# The sanitizer build (preset "test") batches the engine's and game's library files the same way: a library file
# is small beside the standard, engine and package headers it includes, and a batch of 30 engine files compiled in
# under half the time its files took one by one. Off elsewhere, so that the optimised build the benchmarks time
# keeps its units as they are; the tsan preset (BRASSMOOR_UNITY off) still compiles every file on its own.
option(BRASSMOOR_UNITY_LIBRARIES "Compile the engine's and game's library files in batches too" OFF)

# Replaces the target's test files under dir by batch files that include them; called at the end of the target's
# folder, when every file's own properties are set. A folder's files are split into batches of even size; a file with
# compile settings of its own, one alone in its folder and one generated in the build folder stay as they are.
function(brassmoor_unity_batches target dir)
  if(NOT BRASSMOOR_UNITY OR BRASSMOOR_UNITY_BATCH LESS 2)
    return()
  endif()
  string(CONCAT batch_rule
         "\n// Made by the build (brassmoor_unity_batches): the files above compile as one unit, so they share their\n"
         "// file-scope names. A name one of them defines for itself (in an unnamed namespace, or static) must not be\n"
         "// defined by another file of its folder, nor may a file-scope `using namespace` reach the files after it.\n"
         "// Give a name more files need one owner (pi is TS50::kPi, core/base/numbers.h), name a file's own for its\n"
         "// file (kCreditsTimerMs, not kTimerMs), and write a using-directive inside a function or a per-file\n"
         "// namespace. Only a file that cannot share a unit is marked SKIP_UNITY_BUILD_INCLUSION.\n")
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(SORT sources)
  set(folders "")
  foreach(source IN LISTS sources)
    get_filename_component(source "${source}" ABSOLUTE)
    string(FIND "${source}" "${dir}/" at)
    set(alone FALSE)
    if(NOT at EQUAL 0)
      set(alone TRUE)
    endif()
    foreach(property COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FLAGS INCLUDE_DIRECTORIES SKIP_UNITY_BUILD_INCLUSION)
      get_source_file_property(value ${source} ${property})
      if(value)
        set(alone TRUE)
      endif()
    endforeach()
    if(NOT alone)
      get_filename_component(folder ${source} DIRECTORY)
      file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${folder})
      string(MAKE_C_IDENTIFIER "${folder}" folder)
      list(APPEND folders ${folder})
      list(APPEND files_${folder} ${source})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES folders)
  foreach(folder IN LISTS folders)
    list(LENGTH files_${folder} count)
    if(count LESS 2)
      continue()
    endif()
    math(EXPR batches "(${count} + ${BRASSMOOR_UNITY_BATCH} - 1) / ${BRASSMOOR_UNITY_BATCH}")
    foreach(batch RANGE 1 ${batches})
      math(EXPR first "(${batch} - 1) * ${count} / ${batches}")
      math(EXPR length "${batch} * ${count} / ${batches} - ${first}")
      list(SUBLIST files_${folder} ${first} ${length} files)
      set(content "")
      foreach(file IN LISTS files)
        file(RELATIVE_PATH file ${PROJECT_SOURCE_DIR} ${file})
        string(APPEND content "#include \"${file}\"\n")
      endforeach()
      # The rule, after the files so that their lines and ccache's results stay as they were.
      string(APPEND content "${batch_rule}")
      set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}_batches/${folder}_${batch}.cpp)
      file(CONFIGURE OUTPUT ${output} CONTENT "${content}")
      target_sources(${target} PRIVATE ${output})
    endforeach()
    set_source_files_properties(${files_${folder}} PROPERTIES HEADER_FILE_ONLY ON)
  endforeach()
endfunction()

# A library's files under dir in batches as brassmoor_unity_batches makes them, when BRASSMOOR_UNITY_LIBRARIES is on.
function(brassmoor_library_batches target dir)
  if(BRASSMOOR_UNITY_LIBRARIES)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL brassmoor_unity_batches [[${target}]] [[${dir}]])")
  endif()
endfunction()

# Gives a test executable the paths of tests/support/testpaths.h, as pairs of a name there and its value (generator
# expressions allowed). They are written into a source file of the executable's own in the build folder: as
# compile definitions they would make every test unit differ between clones and miss ccache.
function(brassmoor_test_paths target)
  set(content "#include \"tests/support/testpaths.h\"\n\nnamespace test_paths {\n\n")
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs name value)
    string(APPEND content "const char* const ${name} = R\"path(${value})path\";\n")
  endwhile()
  string(APPEND content "\n}  // namespace test_paths\n")
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}_paths.cpp)
  file(GENERATE OUTPUT ${output} CONTENT "${content}")
  target_sources(${target} PRIVATE ${output})
endfunction()

# lld links the large sanitizer executables in a fraction of the default linker's time. AddressSanitizer executables
# are linked at a fixed address: position-independent ones spend a third of each test process's start applying
# millions of relocations.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld BRASSMOOR_HAVE_LLD)
if(BRASSMOOR_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()
if(BRASSMOOR_SANITIZE MATCHES "address")
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()

# The standard-library header is built once, by a target of its own, and reused by every other C++ target.
if(BRASSMOOR_PCH)
  set(pch_source ${CMAKE_BINARY_DIR}/brassmoor_pch.cpp)
  if(NOT EXISTS ${pch_source})
    file(WRITE ${pch_source} "")
  endif()
  add_library(brassmoor_pch OBJECT ${pch_source})
  brassmoor_cxx_only(headers ${BRASSMOOR_PCH_STANDARD})
  target_precompile_headers(brassmoor_pch PRIVATE ${headers})
endif()

function(brassmoor_use_standard_pch target)
  if(NOT BRASSMOOR_PCH)
    return()
  endif()
  get_target_property(own ${target} PRECOMPILE_HEADERS)
  get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
  if(own OR reused)
    return()
  endif()
  target_precompile_headers(${target} REUSE_FROM brassmoor_pch)
endfunction()

function(brassmoor_use_test_pch target)
  if(BRASSMOOR_PCH)
    brassmoor_cxx_only(headers ${BRASSMOOR_PCH_STANDARD} ${BRASSMOOR_PCH_TESTS} ${BRASSMOOR_PCH_${target}})
    target_precompile_headers(${target} PRIVATE ${headers})
  endif()
endfunction()

# The most suites of one test folder that share a test process. A sanitized test process takes about half a second
# to start, and a GL test's device more; parts of eight keep a folder's long suites from making one long test.
set(BRASSMOOR_SUITES_PER_TEST 8 CACHE STRING "The most suites of a test folder run as one CTest test")

# Registers a GoogleTest executable's cases with CTest, one test per part of a test folder under source_root (see
# GTestSuites.cmake). The cases are listed when CTest starts, so a rebuilt executable's new cases are picked up
# without configuring again.
function(brassmoor_add_suite_tests target working_directory source_root timeout)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake)
  set(tests_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  set(script ${PROJECT_SOURCE_DIR}/cmake/GTestSuites.cmake)
  set(exe "$<TARGET_FILE:${target}>")
  string(CONCAT content
         "if(EXISTS [==[${exe}]==])\n"
         "  if(NOT EXISTS [==[${tests_file}]==] OR NOT [==[${tests_file}]==] IS_NEWER_THAN [==[${exe}]==] OR\n"
         "     NOT [==[${tests_file}]==] IS_NEWER_THAN \${CMAKE_CURRENT_LIST_FILE} OR\n"
         "     NOT [==[${tests_file}]==] IS_NEWER_THAN [==[${script}]==])\n"
         "    set(EXECUTABLE [==[${exe}]==])\n"
         "    set(PREFIX ${target})\n"
         "    set(WORKING_DIRECTORY [==[${working_directory}]==])\n"
         "    set(SOURCE_ROOT [==[${source_root}]==])\n"
         "    set(COMPILE_DIR [==[${CMAKE_BINARY_DIR}]==])\n"
         "    set(TIMEOUT ${timeout})\n"
         "    set(SUITES_PER_TEST ${BRASSMOOR_SUITES_PER_TEST})\n"
         "    set(ISOLATE [==[${BRASSMOOR_ISOLATED_TESTS}]==])\n"
         "    set(APART [==[${BRASSMOOR_APART_SUITES}]==])\n"
         "    set(GAME_WALKS [==[${BRASSMOOR_GAME_WALKS}]==])\n"
         "    set(GAME_WALK_CHECK [==[${BRASSMOOR_GAME_WALK_CHECK}]==])\n"
         "    set(GAME_WALK_TIMEOUT ${BRASSMOOR_GAME_WALK_TIMEOUT})\n"
         "    set(OUTPUT [==[${tests_file}]==])\n"
         "    include([==[${script}]==])\n"
         "  endif()\n"
         "  include([==[${tests_file}]==])\n"
         "else()\n"
         "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
         "endif()\n")
  file(GENERATE OUTPUT ${include_file} CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# Every C++ target made anywhere in the project without a precompiled header of its own reuses the standard one.
function(brassmoor_standard_pch_everywhere dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(imported ${target} IMPORTED)
    if(NOT imported AND type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|EXECUTABLE|OBJECT_LIBRARY)$"
       AND NOT target STREQUAL "brassmoor_pch")
      get_target_property(sources ${target} SOURCES)
      if(sources MATCHES "\\.(cpp|cc|cxx)(;|$)")
        brassmoor_use_standard_pch(${target})
      endif()
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    brassmoor_standard_pch_everywhere(${sub})
  endforeach()
endfunction()
if(BRASSMOOR_PCH)
  cmake_language(DEFER CALL brassmoor_standard_pch_everywhere ${PROJECT_SOURCE_DIR})
endif()
