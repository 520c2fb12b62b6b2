# Registers one CTest test per GoogleTest suite of a test program (run after
# each link): `<folder>.<Suite>` runs `<program> --gtest_filter=<Suite>.*`, so
# one process runs a whole TEST group or parameterised instantiation; gtest's
# output names every failing test, and its [ RUN ] lines the one that crashed
# or hung.
#
# With PER_RUN above 1, up to that many suites share one process and test,
# `<folder>.<FirstSuite>+<more>`, with the time limit of all of them: the
# sanitizer build does this, where starting and ending a process costs a
# quarter of a second. A slow suite always runs alone.
#
# Script mode, called with:
#   EXE      the test program
#   OUT      the CTest include file to write
#   PREFIX   the folder name that starts every test name
#   TIMEOUT  seconds a suite may run
#   SLOW     optional "Suite=seconds,..." for suites that need longer
#   ENV      optional environment (VAR=value, several apart by '|') for
#            discovery and tests
#   PER_RUN  optional: suites per test (default 1)
#   PROPS    optional further test properties ("NAME value ...")

string(REPLACE "|" ";" ENV "${ENV}")
foreach(entry IN LISTS ENV)
  string(REGEX MATCH "^[^=]+" env_name "${entry}")
  string(REGEX REPLACE "^[^=]+=" "" env_value "${entry}")
  set(ENV{${env_name}} "${env_value}")
endforeach()

execute_process(COMMAND "${EXE}" --gtest_list_tests
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE rc
  TIMEOUT 60)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${rc}):\n${listing}\n${errors}")
endif()

# Suite lines start in column 0 and end in '.', optionally followed by
# "  # TypeParam = ..."; test lines are indented.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.( |$)")
    list(APPEND suites "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(REMOVE_DUPLICATES suites)
if(NOT suites)
  message(FATAL_ERROR "${EXE} lists no tests")
endif()

if(NOT PER_RUN)
  set(PER_RUN 1)
endif()

string(REPLACE "," ";" slow "${SLOW}")
set(script "# Written by OrvTestSuites.cmake from ${EXE} --gtest_list_tests\n")

# add_run(suites timeout): one test for the suites given.
function(add_run suites timeout)
  list(LENGTH suites count)
  list(GET suites 0 first)
  if(count EQUAL 1)
    set(name "${PREFIX}.${first}")
  else()
    math(EXPR more "${count} - 1")
    set(name "${PREFIX}.${first}+${more}")
  endif()
  list(TRANSFORM suites APPEND ".*" OUTPUT_VARIABLE filter)
  string(REPLACE ";" ":" filter "${filter}")
  string(APPEND script
    "add_test([=[${name}]=] [=[${EXE}]=] [=[--gtest_filter=${filter}]=])\n"
    "set_tests_properties([=[${name}]=] PROPERTIES TIMEOUT ${timeout}")
  if(ENV)
    string(APPEND script " ENVIRONMENT [=[${ENV}]=]")
  endif()
  if(PROPS)
    string(APPEND script " ${PROPS}")
  endif()
  string(APPEND script ")\n")
  set(script "${script}" PARENT_SCOPE)
endfunction()

set(run_suites "")
set(run_timeout 0)
foreach(suite IN LISTS suites)
  set(own_timeout "")
  foreach(entry IN LISTS slow)
    if(entry MATCHES "^(.+)=([0-9]+)$" AND CMAKE_MATCH_1 STREQUAL suite)
      set(own_timeout ${CMAKE_MATCH_2})
    endif()
  endforeach()
  if(own_timeout)
    add_run("${suite}" ${own_timeout})
    continue()
  endif()
  list(APPEND run_suites ${suite})
  math(EXPR run_timeout "${run_timeout} + ${TIMEOUT}")
  list(LENGTH run_suites run_count)
  if(run_count GREATER_EQUAL PER_RUN)
    add_run("${run_suites}" ${run_timeout})
    set(run_suites "")
    set(run_timeout 0)
  endif()
endforeach()
if(run_suites)
  add_run("${run_suites}" ${run_timeout})
endif()
file(WRITE "${OUT}" "${script}")
