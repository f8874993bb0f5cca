# Fails when a test file has a `using namespace` outside a function or a namespace named for the file. The test
# executables compile the files of a folder as one unit, where a using-directive at file scope, or in the file's
# unnamed namespace (one for the whole unit), reaches the files after it: a file that misses a name of its own then
# compiles in the batch and fails only where it is compiled alone (the tsan preset).
# Run as: cmake -DSOURCE_DIR=<tree> -P CheckUsingNamespace.cmake
cmake_policy(SET CMP0007 NEW)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR not set")
endif()

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/tests/*.cpp)
# The small tree this check is tried on.
list(FILTER files EXCLUDE REGEX "^tests/usingnamespace/")
set(found "")
foreach(file IN LISTS files)
  file(STRINGS ${SOURCE_DIR}/${file} lines)
  set(opened "")
  foreach(line IN LISTS lines)
    # Namespace bodies are not indented, so a block's opening and closing lines start their line.
    if(line MATCHES "^namespace ([A-Za-z0-9_:]*) *{ *$")
      list(APPEND opened "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^namespace *{ *$")
      list(APPEND opened "-")
    elseif(line MATCHES "^}  // namespace" AND opened)
      list(POP_BACK opened)
    elseif(line MATCHES "^using namespace ")
      # Allowed inside a namespace of the file's own (named after it), which no other file opens.
      get_filename_component(stem ${file} NAME_WE)
      list(FIND opened "${stem}" own)
      if(own EQUAL -1)
        string(APPEND found "${file}: ${line}\n")
      endif()
    endif()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "A using-directive at file scope reaches the other files of its batch; put it inside a function "
                      "or a namespace named after the file (`namespace <file name> {`):\n${found}")
endif()
message(STATUS "No test file's using-directive reaches another file")
