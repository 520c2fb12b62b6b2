# Runs a design-guard check script in the process of its own test and
# compares the outcome with the one expected ("pass" or "fail"); what names
# the case. Shared by the tests that show each guard failing on a planted case.
function(expect_check expect what)
  execute_process(COMMAND ${CMAKE_COMMAND} ${ARGN} -P ${CHECK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expect STREQUAL "pass" AND NOT rc EQUAL 0)
    message(FATAL_ERROR "clean tree refused (${what}):\n${out}${err}")
  elseif(expect STREQUAL "fail" AND rc EQUAL 0)
    message(FATAL_ERROR "planted case not found: ${what}\n${out}")
  endif()
  if(expect STREQUAL "pass")
    message(STATUS "${what}: passes as expected")
  else()
    message(STATUS "${what}: fails as expected")
  endif()
endfunction()

# git(dir args...): runs git in dir as a developer would, failing the test
# when it fails; its output in git_out.
function(git dir)
  execute_process(COMMAND git -C ${dir} -c user.name=Dev -c user.email=dev@example.org
                          -c init.defaultBranch=main -c advice.detachedHead=false ${ARGN}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "git ${ARGN}: ${out}${err}")
  endif()
  set(git_out "${out}" PARENT_SCOPE)
endfunction()
