# Fails when an #include names a folder that the including file's folder may not use. Every folder of the tree has
# an allow-list below; a file in a folder without one fails too, so a new folder gets its rule when it is made.
# Run as: cmake -DSOURCE_DIR=<tree> -P CheckLayers.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR not set")
endif()

# The folders that hold code; an include whose first part is none of them is a system or library header.
set(top_folders core host platform game samples tests bench fuzz tools proto)
# Library headers that only the host layer (and tests that drive it) may include: windowing, GL, EGL, HTTP.
set(device_headers "^(SDL|SDL2/|GL/|GLES|EGL/|KHR/|curl/)")

set(areas "")
# folder (or a single file): the folders (or single headers) it may include, its own included. "core/*" stands for
# every core folder.
macro(allow folder)
  list(APPEND areas ${folder})
  set(allow_${folder} ${folder} ${ARGN})
endmacro()
# As allow, for a folder that may also include the device headers.
macro(allow_device folder)
  allow(${folder} ${ARGN})
  set(device_${folder} TRUE)
endmacro()

# ---- host: host/os stands alone; the other stand-ins build on it and on each other one way.
allow(host/os)
allow_device(host/dx host/os)
allow_device(host/gl host/os)
allow_device(host/net host/os)
allow_device(host/win host/os)
allow_device(host/d3d9 host/dx host/gl host/os host/win)
allow_device(host/dsound host/dx host/os host/win)
allow_device(host/video host/d3d9 host/os host/win)
allow_device(host/framework host/d3d9 host/os host/video host/win)

# ---- core: each folder may include only folders declared above it, so no two core folders include each other
# (the check below refuses a rule that names a later folder). Only host/os of the host layer.
set(core_extra host/os)
allow(core/base ${core_extra})
allow(core/file core/base ${core_extra})
allow(core/image core/base core/file ${core_extra})
allow(core/prefs core/base core/file ${core_extra})
allow(core/system core/base core/file core/image ${core_extra})
allow(core/asset core/base core/file ${core_extra})
allow(core/anim core/asset core/base core/file ${core_extra})
allow(core/script core/anim core/asset core/base core/file ${core_extra})
allow(core/render core/anim core/asset core/base core/file core/image core/script proto ${core_extra})
allow(core/text core/asset core/base core/file core/image core/render core/system ${core_extra})
allow(core/sound core/asset core/base core/file core/prefs core/script core/system ${core_extra})
allow(core/sprite core/anim core/asset core/base core/file core/render core/script ${core_extra})
allow(core/particle core/anim core/asset core/base core/file core/render core/script core/sprite ${core_extra})
allow(core/model core/anim core/asset core/base core/file core/render core/script proto ${core_extra})
allow(core/online core/asset core/base core/file core/script core/sound core/system core/text ${core_extra})
allow(core/window core/anim core/asset core/base core/file core/image core/online core/render core/script core/sound
      core/sprite core/system core/text ${core_extra})
allow(core/video core/asset core/base core/file core/image core/render core/sound core/system core/window
      ${core_extra})
# The outside libraries each core folder may include, by name (library_<name> below); a core folder names none
# unless listed here, so that a new library in the engine is a decision, not an accident. The standard C++ library,
# the C library and POSIX are open to all.
set(library_TinyXML "tinyxml\\.h$")
set(library_zlib "zlib\\.h$")
set(library_libpng "png\\.h$")
set(library_libjpeg "(jpeglib|jerror)\\.h$")
set(library_OpenJPEG "openjpeg\\.h$")
set(library_SQLite "sqlite3\\.h$")
set(library_LuaJIT "luajit-2\\.1/")
set(library_Vorbis "vorbis/")
set(library_Ogg "ogg/")
set(library_Theora "theora/")
macro(libraries folder)
  set(libraries_${folder} ${ARGN})
endmacro()
libraries(core/anim TinyXML)
libraries(core/file TinyXML zlib)
libraries(core/image libpng libjpeg OpenJPEG)
libraries(core/prefs SQLite)
libraries(core/script LuaJIT TinyXML)
libraries(core/render TinyXML)
libraries(core/sound Vorbis)
libraries(core/particle LuaJIT)
libraries(core/model TinyXML)
libraries(core/online TinyXML)
libraries(core/window TinyXML)
libraries(core/video Ogg Theora)
# The system's own headers: C++ (no suffix), C and POSIX.
set(system_headers "^([a-z_]+|sys/[a-z_]+\\.h|(arpa|netinet)/[a-z_]+\\.h|(assert|ctype|dirent|dlfcn|errno|fcntl|float|\
inttypes|limits|locale|math|poll|pthread|sched|setjmp|signal|stdarg|stddef|stdint|stdio|stdlib|string|strings|time|\
unistd|wchar)\\.h)$")

# The set-up: builds every service, so it may use them all.
allow(core/app core/* ${core_extra})
# The scripted playthrough drives and reads the whole engine.
allow(core/walk core/* ${core_extra})

# ---- platform: the implementations behind the core facades, written against the host layer (never its device
# headers: SDL and GL are reached through host/).
allow(platform/online core/* host/net host/os)
allow(platform/render core/* host/d3d9 host/dx host/gl host/os)
allow(platform/sound core/* host/dsound host/dx host/os platform/render)
allow(platform/shell core/* host/* platform/*)

# ---- the game sees the engine through the core headers and the entry call only. Its rooms stand on floors as the
# core folders do: each may include only rooms declared above it (the check below refuses a rule that names a later
# one), so no two rooms include each other. samples/ is a corner over the game library that only the program file
# brings in, so the game's rooms never include it.
allow(game/data core/*)
allow(game/sound core/*)
allow(game/effects core/*)
# The player manager, the custom cursor and the play clock.
allow(game/player core/*)
allow(game/items game/data game/sound core/*)
# A scene's pictures and logic, its hints, the scene-name rule, the host interface with the puzzle arguments, and
# the interface of a compiled scene script.
allow(game/scene game/data game/effects game/items game/player game/sound core/*)
allow(game/minigames game/data game/effects game/items game/player game/scene game/sound core/*)
allow(game/scripts game/items game/scene game/sound core/*)
# The game window: one scene, the slide between two, the puzzle over it; it hands each scene its compiled script.
allow(game/gamewindow game/data game/effects game/items game/minigames game/player game/scene game/scripts
      game/sound core/*)
allow(game/screens game/data game/effects game/gamewindow game/items game/player game/scene game/sound core/*)
# The walk's game calls and the puzzle solvers.
allow(game/walk game/data game/effects game/gamewindow game/items game/minigames game/player game/scene game/screens
      game/scripts game/sound core/*)
# The entry: program start and end and the window-type table.
allow(game/app game/data game/effects game/gamewindow game/items game/minigames game/player game/scene game/screens
      game/scripts game/sound game/walk core/* platform/shell/enginemain.h)
allow(samples core/* game platform/shell/enginemain.h)
allow(game/app/main.cpp core/* game samples platform/shell/enginemain.h)

# ---- tests mirror the layers, and may use the layers below the one they test.
allow_device(tests/host host/* tests/support)
allow(tests/core core/* host/os proto tests/host/os/tempfolder.h tests/support tools/common tools/samplemovie
      tools/soundgen)
allow_device(tests/platform core/* host/* platform/* proto tests/core tests/host tests/support tools/*)
allow_device(tests/game core/* host/* platform/* game samples proto tests/core tests/host tests/platform
             tests/support tools/*)
# The game tests' fixture reads frames back and mixes sound through the host's and the platform's test helpers.
allow_device(tests/support/game core/* host/* platform/* game samples tests/core tests/host tests/platform
             tests/support)
allow_device(tests/support core/* host/* platform/* tests/core tests/host/os/tempfolder.h)
# The test-harness module is loaded into the game and stands alone.
allow(tests/harness)
# A tree the clock-read check runs on; it is never built.
allow(tests/clockreads)
# A tree the using-directive check runs on; it is never built.
allow(tests/usingnamespace)
# The sample content's tests read the generated folders through the game and run the generator; they play the
# generated puzzles with the puzzle tests' sample fixture and solver loop.
allow(tests/tools core/* game host/* platform/* tests/game/minigames/puzzletest.h
      tests/game/minigames/solverloop.h tests/host/os/tempfolder.h tests/platform tests/support tools/*)

# ---- around the engine: benchmarks, fuzz targets and the data tools.
allow(bench core/* host/* platform/* game proto tests/host/os/tempfolder.h tests/support tools/*)
allow(fuzz core/* host/os proto tests/core tests/support tools/common tools/samplemovie tools/soundgen)
# The font tool runs while core is built, so it stands alone; so do the other tools' own folders, over what the
# tools share. The sample generator runs at build time and uses no engine code, so that it reruns only when it or
# its manifests change; it writes model files with the file format's own message classes.
allow(tools/mvecfont)
allow(tools/common)
allow(tools/samplemovie tools/common)
allow(tools/soundgen tools/common)
allow(tools/sample tools/common tools/soundgen proto)
allow(tools core/* tools/*)

set(violations "")

# A core folder may name only core folders declared before it, and a game room only rooms declared before it.
set(floors_seen "")
foreach(area ${areas})
  if(NOT area MATCHES "^(core|game)/[^/.]+$")
    continue()
  endif()
  string(REGEX REPLACE "/.*$" "" layer "${area}")
  foreach(target ${allow_${area}})
    if(target MATCHES "^${layer}/[^*]+$" AND NOT target STREQUAL area)
      list(FIND floors_seen ${target} index)
      if(index LESS 0)
        string(APPEND violations "  the rule for ${area} allows ${target}, declared after it (a circle)\n")
      endif()
    endif()
  endforeach()
  list(APPEND floors_seen ${area})
endforeach()

# Each area's allow-list as one expression over include targets. Deepest areas first, so a file takes the rule of
# the innermost folder (or the file itself) that has one.
set(area_order ${areas})
list(SORT area_order COMPARE STRING ORDER DESCENDING)
foreach(area ${areas})
  set(alternatives "")
  foreach(target ${allow_${area}})
    string(REPLACE "." "\\." target "${target}")
    string(REPLACE "*" "[^/]+" target "${target}")
    if(target MATCHES "\\.h$")
      list(APPEND alternatives "${target}$")
    else()
      list(APPEND alternatives "${target}/")
    endif()
  endforeach()
  list(JOIN alternatives "|" alternatives)
  set(pattern_${area} "^(${alternatives})")
endforeach()
list(JOIN top_folders "|" top_pattern)
set(top_pattern "^(${top_pattern})/")

set(globs "")
foreach(folder ${top_folders})
  foreach(extension h hpp c cc cpp)
    list(APPEND globs "${SOURCE_DIR}/${folder}/*.${extension}")
  endforeach()
endforeach()
file(GLOB_RECURSE files ${globs})

foreach(file ${files})
  file(RELATIVE_PATH relative "${SOURCE_DIR}" "${file}")
  # The trees the check is tested on break the rules on purpose.
  if(relative MATCHES "^tests/layering/")
    continue()
  endif()
  set(area "")
  foreach(candidate ${area_order})
    if(relative MATCHES "^${candidate}(/|$)")
      set(area ${candidate})
      break()
    endif()
  endforeach()
  if(NOT area)
    string(REGEX REPLACE "/[^/]*$" "" folder "${relative}")
    string(APPEND violations "  ${relative}: the folder ${folder} has no rule in cmake/CheckLayers.cmake\n")
    continue()
  endif()
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" target "${line}")
    # A ".." would let a path that starts in an allowed folder end in any other.
    if(target MATCHES "(^|/)\\.\\.(/|$)")
      string(APPEND violations "  ${relative} includes ${target}, a path that climbs with \"..\"\n")
    elseif(target MATCHES "${top_pattern}")
      if(NOT target MATCHES "${pattern_${area}}")
        string(APPEND violations "  ${relative} includes ${target}\n")
      endif()
    elseif(target MATCHES "${device_headers}" AND NOT device_${area})
      string(APPEND violations "  ${relative} includes ${target}\n")
    elseif(area MATCHES "^core/" AND NOT target MATCHES "${system_headers}")
      set(named FALSE)
      foreach(library ${libraries_${area}})
        if(target MATCHES "^${library_${library}}")
          set(named TRUE)
        endif()
      endforeach()
      if(NOT named)
        string(APPEND violations "  ${relative} includes ${target}, a library ${area} does not name\n")
      endif()
    endif()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "Includes outside the folders' allow-lists (cmake/CheckLayers.cmake):\n${violations}")
endif()
message(STATUS "Layering holds in ${SOURCE_DIR}")
