# Run by CTest before the tests (see brassmoor_add_suite_tests): lists the cases of a GoogleTest executable and
# writes CTest tests that each run the suites of one test folder in one process, "<PREFIX>.<folder>" (the folder
# under SOURCE_ROOT, "/" as ".", or SOURCE_ROOT's own name), cut into even parts of at most SUITES_PER_TEST suites,
# "<PREFIX>.<folder>.<n>". A sanitized test process takes about half a second to start, more than most suites take to
# run. Cases whose full name matches ISOLATE keep a process, and a CTest test ("<PREFIX>.<suite>.<case>"), of their
# own; suites whose name matches APART keep one a suite ("<PREFIX>.<suite>").
# Variables: EXECUTABLE, PREFIX, WORKING_DIRECTORY, SOURCE_ROOT, COMPILE_DIR (where relative file names of the
# listing start), TIMEOUT, SUITES_PER_TEST, ISOLATE and APART (regular expressions, may be empty), OUTPUT, and for
# the whole game's walks GAME_WALKS and GAME_WALK_CHECK (regular expressions, may be empty) and GAME_WALK_TIMEOUT
# (seconds, ten minutes when empty): a walk's test has that long and sets up the fixture "gamewalks"; the check of
# what all walks covered is a test of its own ("<PREFIX>.<suite>") that requires it, so it runs after every walk and
# fails when one of them failed.

# Listing the cases starts a sanitized process; on a loaded machine that takes far longer than a few seconds. The
# JSON listing names each case's file.
set(json_file "${OUTPUT}.listing.json")
file(REMOVE "${json_file}")
execute_process(COMMAND "${EXECUTABLE}" --gtest_list_tests "--gtest_output=json:${json_file}"
                WORKING_DIRECTORY "${WORKING_DIRECTORY}" TIMEOUT 120 OUTPUT_VARIABLE listing ERROR_VARIABLE listing
                RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT EXISTS "${json_file}")
  message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}")
endif()
file(READ "${json_file}" json)
file(REMOVE "${json_file}")

# A file's folder under the source root, as part of a test name.
get_filename_component(root_name "${SOURCE_ROOT}" NAME)
function(folder_of file out)
  # ccache (base_dir) hands the compiler the paths inside the source tree relative to the folder it compiles in.
  get_filename_component(file "${file}" ABSOLUTE BASE_DIR "${COMPILE_DIR}")
  get_filename_component(dir "${file}" DIRECTORY)
  file(RELATIVE_PATH rel "${SOURCE_ROOT}" "${dir}")
  if(rel STREQUAL "" OR rel MATCHES "^\\.\\.")
    set(rel "${root_name}")
  endif()
  string(REPLACE "/" "." rel "${rel}")
  set(${out} "${rel}" PARENT_SCOPE)
endfunction()

# A test counts as skipped only when every case it ran was skipped, so that a skip never hides a failure.
function(emit name filter count)
  set(timeout ${TIMEOUT})
  set(more "")
  if(GAME_WALKS AND name MATCHES "${GAME_WALKS}")
    set(timeout 600)
    if(GAME_WALK_TIMEOUT)
      set(timeout ${GAME_WALK_TIMEOUT})
    endif()
    set(more " FIXTURES_SETUP gamewalks")
  elseif(GAME_WALK_CHECK AND name MATCHES "${GAME_WALK_CHECK}")
    set(more " FIXTURES_REQUIRED gamewalks")
  endif()
  set(name "${PREFIX}.${name}")
  string(APPEND script
         "add_test([==[${name}]==] [==[${EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
         "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==] "
         "TIMEOUT ${timeout}${more} "
         "SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\] ${count} tests?, listed below]==])\n")
  set(script "${script}" PARENT_SCOPE)
endfunction()

# Each suite's cases: isolated ones become tests at once; the rest are counted and grouped by folder, in listing
# order.
set(script "")
set(folders "")
string(JSON suite_count LENGTH "${json}" testsuites)
if(suite_count GREATER 0)
  math(EXPR last_suite "${suite_count} - 1")
  foreach(i RANGE ${last_suite})
    string(JSON suite_json GET "${json}" testsuites ${i})
    string(JSON suite GET "${suite_json}" name)
    string(JSON case_count LENGTH "${suite_json}" testsuite)
    math(EXPR last_case "${case_count} - 1")
    set(isolated "")
    foreach(j RANGE ${last_case})
      string(JSON case GET "${suite_json}" testsuite ${j} name)
      if(ISOLATE AND "${suite}.${case}" MATCHES "${ISOLATE}")
        emit("${suite}.${case}" "${suite}.${case}" 1)
        list(APPEND isolated "${suite}.${case}")
      endif()
    endforeach()
    list(LENGTH isolated apart)
    math(EXPR count "${case_count} - ${apart}")
    if(count EQUAL 0)
      continue()
    endif()
    string(REPLACE ";" ":" isolated "${isolated}")
    # The walks' coverage check waits for every walk, and a suite that runs the whole game wants a process of its
    # own: neither shares one.
    if((GAME_WALK_CHECK AND suite MATCHES "${GAME_WALK_CHECK}") OR (APART AND suite MATCHES "${APART}"))
      set(filter "${suite}.*")
      if(isolated)
        string(APPEND filter "-${isolated}")
      endif()
      emit("${suite}" "${filter}" ${count})
      continue()
    endif()
    string(JSON file GET "${suite_json}" testsuite 0 file)
    folder_of("${file}" folder)
    list(FIND folders "${folder}" known)
    if(known EQUAL -1)
      list(APPEND folders "${folder}")
      set(suites_${folder} "")
    endif()
    list(APPEND suites_${folder} "${suite}")
    set(cases_${suite} ${count})
    set(isolated_${suite} "${isolated}")
  endforeach()
endif()

# A folder's suites in even parts; a part's filter joins its suites' patterns, the isolated cases after one "-".
foreach(folder IN LISTS folders)
  list(LENGTH suites_${folder} n)
  math(EXPR parts "(${n} + ${SUITES_PER_TEST} - 1) / ${SUITES_PER_TEST}")
  math(EXPR last_part "${parts} - 1")
  foreach(p RANGE ${last_part})
    math(EXPR from "${n} * ${p} / ${parts}")
    math(EXPR to "${n} * (${p} + 1) / ${parts} - 1")
    set(positive "")
    set(negative "")
    set(count 0)
    foreach(k RANGE ${from} ${to})
      list(GET suites_${folder} ${k} suite)
      math(EXPR count "${count} + ${cases_${suite}}")
      list(APPEND positive "${suite}.*")
      if(isolated_${suite})
        list(APPEND negative "${isolated_${suite}}")
      endif()
    endforeach()
    string(REPLACE ";" ":" filter "${positive}")
    if(negative)
      string(REPLACE ";" ":" negative "${negative}")
      string(APPEND filter "-${negative}")
    endif()
    set(name "${folder}")
    if(parts GREATER 1)
      math(EXPR number "${p} + 1")
      string(APPEND name ".${number}")
    endif()
    emit("${name}" "${filter}" ${count})
  endforeach()
endforeach()
file(WRITE "${OUTPUT}" "${script}")
