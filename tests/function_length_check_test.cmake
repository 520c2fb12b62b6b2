# Shows that the function-length check catches what it is meant to: a body
# of 150 lines passes, one of 151 fails, a listed function passes up to its
# ceiling and fails above it, a stale row fails and so does a row raised
# above the earlier table's. CHECK is the check script.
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
  execute_process(COMMAND ${CMAKE_COMMAND} -DSRC=${root} -DLIMITS=${root}/limits.txt ${ARGN} -P ${CHECK}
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
# A row holds the present length: one that allows more, or lists a function
# that fell below the limit, is stale.
plant(151)
run("app/Long.cpp  Planted  152\n" fail)
plant(150)
run("app/Long.cpp  Planted  151\n" fail)
# Against an earlier table a row may only fall.
plant(151)
file(WRITE ${root}/base.txt "app/Long.cpp  Planted  160\n")
run("app/Long.cpp  Planted  151\n" pass -DBASE=${root}/base.txt)
file(WRITE ${root}/base.txt "app/Long.cpp  Other  160\n")
run("app/Long.cpp  Planted  151\n" fail -DBASE=${root}/base.txt)
plant(152)
file(WRITE ${root}/base.txt "app/Long.cpp  Planted  151\n")
run("app/Long.cpp  Planted  152\n" fail -DBASE=${root}/base.txt)
file(REMOVE_RECURSE ${root})
