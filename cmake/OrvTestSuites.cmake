# Registers the GoogleTest suites of a test program as CTest tests (run after
# each link).
#
# With PER_RUN "all" (the plain build), all suites of the program but the
# slow ones run as one test `<folder>.all` in one process, in the order of
# gtest's shuffle with a fixed seed: the run shows that each suite passes
# whatever ran before it in the process, and one process start serves the
# whole program. Its time limit is PROGRAM_TIMEOUT. Each slow suite runs
# alone as `<folder>.<Suite>` with its own time limit.
#
# With PER_RUN a number (the sanitizer build: 8, where starting and ending a
# process costs a quarter of a second), up to that many suites share one
# process and test, `<folder>.<FirstSuite>+<more>` (`<folder>.<Suite>` for
# one), with the time limit of all of them; a slow suite always runs alone.
# gtest's output names every failing test, and its [ RUN ] lines the one that
# crashed or hung.
#
# Script mode, called with:
#   EXE      the test program
#   OUT      the CTest include file to write
#   PREFIX   the folder name that starts every test name
#   TIMEOUT  seconds a suite may run
#   SLOW     optional "Suite=seconds,..." for suites that need longer
#   ENV      optional environment (VAR=value, several apart by '|') for
#            discovery and tests
#   PER_RUN  optional: suites per test, or "all" (default 1)
#   SEED     the shuffle's seed with PER_RUN "all"
#   PROGRAM_TIMEOUT  seconds the program may run with PER_RUN "all"
#   PROPS    optional further test properties ("NAME value ...")

cmake_policy(VERSION 3.25)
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

# add_test_line(name timeout args...): one test running the program with
# the arguments given.
function(add_test_line name timeout)
  set(line "add_test([=[${name}]=] [=[${EXE}]=]")
  foreach(arg IN LISTS ARGN)
    string(APPEND line " [=[${arg}]=]")
  endforeach()
  string(APPEND script "${line})\n"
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
  add_test_line("${name}" ${timeout} "--gtest_filter=${filter}")
  set(script "${script}" PARENT_SCOPE)
endfunction()

# The slow suites with their own time limits: slow_<Suite> = seconds.
set(slow_suites "")
foreach(entry IN LISTS slow)
  if(entry MATCHES "^(.+)=([0-9]+)$")
    set(suite ${CMAKE_MATCH_1})
    set(seconds ${CMAKE_MATCH_2})
    if(suite IN_LIST suites)
      set(slow_${suite} ${seconds})
      list(APPEND slow_suites ${suite})
    endif()
  endif()
endforeach()

if(PER_RUN STREQUAL "all")
  list(LENGTH suites count)
  list(LENGTH slow_suites slowCount)
  if(count GREATER slowCount)
    set(filter "*")
    if(slow_suites)
      list(TRANSFORM slow_suites APPEND ".*" OUTPUT_VARIABLE filter)
      string(REPLACE ";" ":" filter "-${filter}")
    endif()
    add_test_line("${PREFIX}.all" ${PROGRAM_TIMEOUT} "--gtest_filter=${filter}" --gtest_shuffle
                  "--gtest_random_seed=${SEED}")
  endif()
  foreach(suite IN LISTS slow_suites)
    add_run("${suite}" ${slow_${suite}})
  endforeach()
  file(WRITE "${OUT}" "${script}")
  return()
endif()

set(run_suites "")
set(run_timeout 0)
foreach(suite IN LISTS suites)
  if(DEFINED slow_${suite})
    add_run("${suite}" ${slow_${suite}})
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
