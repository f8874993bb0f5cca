# Fails when engine or game code reads the system clock other than through the engine's time source
# (core/base/clock.h: GetEngineTime, TClock, and the clocks the walk installs). A walk advances that source by a fixed
# step per frame, so a direct read would make a run depend on the machine's speed.
# Run as: cmake -DSOURCE_DIR=<tree> -P CheckClockReads.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR not set")
endif()

set(clock_reads "steady_clock|system_clock|high_resolution_clock|clock_gettime|gettimeofday|GetTimeMs|SDL_GetTicks|SDL_GetPerformanceCounter|timeGetTime|GetTickCount|std::time\\(|[^a-zA-Z_:.>]time\\((nullptr|NULL|0)\\)")

# The files that read it on purpose, each with its reason.
set(allowed
  "core/base/clock.cpp|the time source itself: the host clock until another source is installed"
  "core/base/debuglog.cpp|the log's time stamps are calendar dates"
  "core/online/metrics.cpp|the statistics' calendar day, and a network wait's budget in real time"
  "core/online/metricshandler.cpp|the metrics' calendar date"
  "core/prefs/prefsdb.cpp|waiting for another program's lock on the preferences file takes real time"
  "core/script/luabudget.cpp|a Lua run's time bound is real time, watched from outside the run; a walk's runs end far within it"
  "platform/shell/enginesetup.cpp|the unseeded start of the 15-bit generator; a walk seeds it from \"seed\""
  "platform/shell/walkdriver.cpp|the walk's pace, its wall-time statistics and its frame times"
)
set(allowed_files "")
foreach(entry ${allowed})
  string(REGEX REPLACE "\\|.*$" "" file "${entry}")
  list(APPEND allowed_files ${file})
endforeach()

set(globs "")
foreach(folder core platform game samples)
  foreach(extension h hpp c cc cpp)
    list(APPEND globs "${SOURCE_DIR}/${folder}/*.${extension}")
  endforeach()
endforeach()
file(GLOB_RECURSE files ${globs})

set(violations "")
foreach(file ${files})
  file(RELATIVE_PATH relative "${SOURCE_DIR}" "${file}")
  list(FIND allowed_files "${relative}" index)
  if(index GREATER -1)
    continue()
  endif()
  file(STRINGS "${file}" lines REGEX "${clock_reads}")
  foreach(line ${lines})
    string(STRIP "${line}" line)
    string(APPEND violations "  ${relative}: ${line}\n")
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "The system clock is read other than through the engine's time source (GetEngineTime):\n"
                      "${violations}")
endif()
message(STATUS "Only the time source reads the clock in ${SOURCE_DIR}")
