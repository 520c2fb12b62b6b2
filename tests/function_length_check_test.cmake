# Shows that the function-length check catches what it is meant to: a body
# of 150 lines passes, one of 151 fails, a listed function passes up to its
# ceiling and fails above it. CHECK is the check script.
set(root "${WORK}/function_length_check_tree")

# Writes app/Long.cpp with one function of the given body length (the lines
# from "{" to "}"), its head over two lines.
function(plant lines)
  file(REMOVE_RECURSE ${root})
  math(EXPR inner "${lines} - 2")
  set(text "// planted\nint Planted(int a,\n            int b)\n{\n")
  foreach(i RANGE 1 ${inner})
    string(APPEND text "    a += b * ${i}\;\n")
  endforeach()
  string(APPEND text "}\n")
  file(WRITE ${root}/app/Long.cpp "${text}")
endfunction()

function(run table expect)
  file(WRITE ${root}/limits.txt "${table}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSRC=${root} -DLIMITS=${root}/limits.txt -P ${CHECK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expect STREQUAL "pass" AND NOT rc EQUAL 0)
    message(FATAL_ERROR "expected to pass:\n${out}${err}")
  elseif(expect STREQUAL "fail" AND rc EQUAL 0)
    message(FATAL_ERROR "expected to fail:\n${out}${err}")
  endif()
endfunction()

plant(150)
run("# none\n" pass)
plant(151)
run("# none\n" fail)
run("app/Long.cpp  Planted  151\n" pass)
plant(152)
run("app/Long.cpp  Planted  151\n" fail)
run("app/Other.cpp  Planted  200\n" fail)
file(REMOVE_RECURSE ${root})
