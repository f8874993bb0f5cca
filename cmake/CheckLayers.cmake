# Fails when an #include crosses the layers the wrong way: game -> platform -> core -> host/os, platform -> host.
# Run as: cmake -DSOURCE_DIR=<tree> -P CheckLayers.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR not set")
endif()

set(device_headers "SDL|SDL2/|GL/|GLES|EGL/|KHR/|curl/")
# Folder -> regular expression of the include targets it must not name.
set(rule_host_os "^(core|platform|game|tests)/|^host/(d3d9|dx|framework|gl|video|win)/|^(${device_headers})")
set(rule_host "^(core|platform|game|tests)/")
set(rule_core "^(platform|game|tests)/|^host/(d3d9|dx|framework|gl|video|win)/|^(${device_headers})")
set(rule_tests_core "^(platform|game)/|^host/(d3d9|dx|framework|gl|video|win)/|^(${device_headers})")
set(rule_platform "^game/")
# The game sees the engine through the core headers and the entry call only.
set(rule_game "^host/|^platform/|^(${device_headers})")
set(allowed_game "^platform/shell/enginemain\\.h$")

set(violations "")
foreach(area host_os host core tests_core platform game)
  string(REPLACE "_" "/" folder "${area}")
  if(NOT IS_DIRECTORY "${SOURCE_DIR}/${folder}")
    continue()
  endif()
  file(GLOB_RECURSE files "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.hpp" "${SOURCE_DIR}/${folder}/*.c"
       "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(file ${files})
    file(RELATIVE_PATH relative "${SOURCE_DIR}" "${file}")
    # host/os has its own, stricter rule.
    if(area STREQUAL "host" AND relative MATCHES "^host/os/")
      continue()
    endif()
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" target "${line}")
      if(target MATCHES "${rule_${area}}")
        if(DEFINED allowed_${area} AND target MATCHES "${allowed_${area}}")
          continue()
        endif()
        string(APPEND violations "  ${relative} includes ${target}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "Includes that break the layering (game -> platform -> core -> host/os; platform -> host):\n"
                      "${violations}")
endif()
message(STATUS "Layering holds in ${SOURCE_DIR}")
