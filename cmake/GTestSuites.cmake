# Run by CTest before the tests (see brassmoor_add_suite_tests): lists the cases of a GoogleTest executable and
# writes one CTest test per test suite, "<PREFIX>.<suite>", that runs the suite's cases in one process. Cases whose
# full name matches ISOLATE keep a process, and a CTest test ("<PREFIX>.<suite>.<case>"), of their own.
# Variables: EXECUTABLE, PREFIX, WORKING_DIRECTORY, TIMEOUT, ISOLATE (a regular expression, may be empty), OUTPUT,
# and for the whole game's walks GAME_WALKS and GAME_WALK_CHECK (regular expressions, may be empty): a walk's test
# has ten minutes and sets up the fixture "gamewalks"; the check of what all walks covered requires it, so it runs
# after every walk and fails when one of them failed.

# Listing the cases starts a sanitized process; on a loaded machine that takes far longer than a few seconds.
execute_process(COMMAND "${EXECUTABLE}" --gtest_list_tests WORKING_DIRECTORY "${WORKING_DIRECTORY}"
                TIMEOUT 120 OUTPUT_VARIABLE listing ERROR_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}")
endif()

# The listing: "Suite." lines, each followed by "  Case" lines; parameterised ones carry a "  # ..." comment.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #]+)\\.( *#.*)?$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(cases_${suite} "")
  elseif(line MATCHES "^  ([^ #]+)" AND DEFINED suite)
    list(APPEND cases_${suite} "${CMAKE_MATCH_1}")
  endif()
endforeach()

function(emit name filter count)
  set(timeout ${TIMEOUT})
  set(more "")
  if(GAME_WALKS AND name MATCHES "${GAME_WALKS}")
    set(timeout 600)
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

# A test counts as skipped only when every case it ran was skipped, so that a skip never hides a failure.
set(script "")
foreach(suite IN LISTS suites)
  set(isolated "")
  foreach(case IN LISTS cases_${suite})
    if(ISOLATE AND "${suite}.${case}" MATCHES "${ISOLATE}")
      emit("${suite}.${case}" "${suite}.${case}" 1)
      list(APPEND isolated "${suite}.${case}")
    endif()
  endforeach()
  list(LENGTH cases_${suite} count)
  list(LENGTH isolated apart)
  math(EXPR count "${count} - ${apart}")
  if(count EQUAL 0)
    continue()
  endif()
  set(filter "${suite}.*")
  if(isolated)
    string(REPLACE ";" ":" isolated "${isolated}")
    string(APPEND filter "-${isolated}")
  endif()
  emit("${suite}" "${filter}" ${count})
endforeach()
file(WRITE "${OUTPUT}" "${script}")
