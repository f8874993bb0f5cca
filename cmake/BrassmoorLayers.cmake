include(BrassmoorBuildSpeed)

# One static library per layer, its sources picked up from the layer's folder tree (less the sources whose path
# matches the optional EXCLUDE expression). A layer without sources yet is an interface library so that dependants
# link regardless.
function(brassmoor_layer name dir)
  cmake_parse_arguments(PARSE_ARGV 2 layer "" "EXCLUDE" "")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  if(layer_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${layer_EXCLUDE}")
  endif()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    brassmoor_library_batches(${name} ${dir})
    set(scope PUBLIC)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    set(scope INTERFACE)
  endif()
  set(BRASSMOOR_LAYER_SCOPE ${scope} PARENT_SCOPE)
endfunction()

# One GoogleTest executable per test folder (on its own precompiled header when those are on, its files compiled in
# batches unless BRASSMOOR_UNITY is off); each test suite is a CTest test. A suite may start the whole program many
# times, so its limit is the sum of many cases' limits.
function(brassmoor_test_suite name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  brassmoor_use_test_pch(${name})
  brassmoor_test_code_flags(${name})
  cmake_language(EVAL CODE "cmake_language(DEFER CALL brassmoor_unity_batches [[${name}]] [[${dir}]])")
  brassmoor_add_suite_tests(${name} ${CMAKE_CURRENT_BINARY_DIR} ${dir} 900)
endfunction()
