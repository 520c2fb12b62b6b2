# Registers one CTest test per GoogleTest suite of a test program (run after
# each link): `<folder>.<Suite>` runs `<program> --gtest_filter=<Suite>.*`, so
# one process runs a whole TEST group or parameterised instantiation; gtest's
# output names every failing test, and its [ RUN ] lines the one that crashed
# or hung.
#
# Script mode, called with:
#   EXE      the test program
#   OUT      the CTest include file to write
#   PREFIX   the folder name that starts every test name
#   TIMEOUT  seconds a suite may run
#   SLOW     optional "Suite=seconds,..." for suites that need longer
#   ENV      optional environment (one VAR=value) for discovery and tests

if(ENV)
  string(REGEX MATCH "^[^=]+" env_name "${ENV}")
  string(REGEX REPLACE "^[^=]+=" "" env_value "${ENV}")
  set(ENV{${env_name}} "${env_value}")
endif()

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

string(REPLACE "," ";" slow "${SLOW}")
set(script "# Written by OrvTestSuites.cmake from ${EXE} --gtest_list_tests\n")
foreach(suite IN LISTS suites)
  set(timeout ${TIMEOUT})
  foreach(entry IN LISTS slow)
    if(entry MATCHES "^(.+)=([0-9]+)$" AND CMAKE_MATCH_1 STREQUAL suite)
      set(timeout ${CMAKE_MATCH_2})
    endif()
  endforeach()
  set(name "${PREFIX}.${suite}")
  string(APPEND script
    "add_test([=[${name}]=] [=[${EXE}]=] [=[--gtest_filter=${suite}.*]=])\n"
    "set_tests_properties([=[${name}]=] PROPERTIES TIMEOUT ${timeout}")
  if(ENV)
    string(APPEND script " ENVIRONMENT [=[${ENV}]=]")
  endif()
  string(APPEND script ")\n")
endforeach()
file(WRITE "${OUT}" "${script}")
