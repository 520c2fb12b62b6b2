# A window port's typed call refuses a payload of the wrong kind at compile
# time: tests/compile_fail/wrong_payload.cpp compiles with its right calls,
# and each of its wrong cases fails to compile with an error on the call (not
# on a missing header). CXX is the project's compiler, SRC the source tree.
cmake_policy(VERSION 3.25)
set(source ${SRC}/tests/compile_fail/wrong_payload.cpp)
set(flags -std=c++20 -fsyntax-only -Wall -Wextra -Wno-unused-parameter -Werror -I${SRC})

execute_process(COMMAND ${CXX} ${flags} ${source} RESULT_VARIABLE code ERROR_VARIABLE errors OUTPUT_QUIET)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the right payloads do not compile:\n${errors}")
endif()

# The cases the source holds: each "#elif WRONG_PAYLOAD_CASE == n".
file(STRINGS ${source} case_lines REGEX "WRONG_PAYLOAD_CASE == [0-9]+")
set(cases "")
foreach(line IN LISTS case_lines)
  string(REGEX MATCH "[0-9]+$" n "${line}")
  list(APPEND cases ${n})
endforeach()
foreach(case IN LISTS cases)
  execute_process(COMMAND ${CXX} ${flags} -DWRONG_PAYLOAD_CASE=${case} ${source}
                  RESULT_VARIABLE code ERROR_VARIABLE errors OUTPUT_QUIET)
  if(code EQUAL 0)
    message(FATAL_ERROR "wrong payload case ${case} compiles")
  endif()
  if(errors MATCHES "No such file|file not found")
    message(FATAL_ERROR "wrong payload case ${case} fails on a missing header:\n${errors}")
  endif()
  if(NOT errors MATCHES "wrong_payload\\.cpp:[0-9]+:[0-9]+: error: (no matching|cannot convert|could not convert|invalid conversion|invalid initialization|no viable)")
    message(FATAL_ERROR "wrong payload case ${case} fails for another reason:\n${errors}")
  endif()
  message(STATUS "wrong payload case ${case} refused")
endforeach()
