# Shows that the function-length check catches what it is meant to: a body
# of 150 lines passes, one of 151 fails, a listed function passes up to its
# ceiling and fails above it, a stale row fails and so does a row raised
# above the earlier table's. CHECK is the check script.
set(root "${WORK}/function_length_check_tree")

# Writes app/Long.cpp with one function of the given body length (the lines
# from "{" to "}"), its head over two lines.
function(plant lines)
  file(REMOVE_RECURSE ${root})
  plant_file(${lines})
endfunction()
function(plant_file lines)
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

# Bodies whose '{' ends the head's line, inline in a header, defined in a
# class body, after a constructor's brace initializers, with braces in
# comments and literals around them: one of 151 lines fails, of 150 passes.
# statements(n): n - 2 lines of a body's inside.
function(statements n out)
  math(EXPR inner "${n} - 2")
  set(text "")
  foreach(i RANGE 1 ${inner})
    math(EXPR odd "${i} % 7")
    if(odd EQUAL 0)
      string(APPEND text "    text += \"}{\"\; // a brace { in a comment\n")
    elseif(odd EQUAL 3)
      string(APPEND text "    if (a > b) { a -= '}'\; }\n")
    else()
      string(APPEND text "    a += b * ${i}\;\n")
    endif()
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
# plant_case(lines path kind): one function of that length, of a kind:
# head_line (in a source), inline (a header's inline function), member (in
# a class body of a header), constructor (brace initializers in its list).
function(plant_case lines path kind)
  file(REMOVE_RECURSE ${root})
  statements(${lines} body)
  if(kind STREQUAL "head_line")
    set(text "namespace {\nconst char* kText = \"{\"\;\n}\n\nint Planted(int a, int b) {\n${body}}\n")
  elseif(kind STREQUAL "inline")
    set(text "#pragma once\n#include <string>\n\ninline int Planted(int a, int b) {\n${body}}\n")
  elseif(kind STREQUAL "member")
    set(text "#pragma once\nclass Widget {\npublic:\n    int size_{3}\;\n    int Planted(int a, int b) const {\n${body}    }\nprivate:\n    int b_ = 0\;\n}\;\n")
  elseif(kind STREQUAL "constructor")
    set(text "Planted::Planted(int a)\n    : a_{a}, b_(2), c_{std::max(a, 3)} {\n${body}}\n")
  endif()
  file(WRITE ${root}/${path} "${text}")
endfunction()
foreach(entry "head_line|app/Long.cpp|Planted" "inline|plot/Long.h|Planted" "member|ui/Widget.h|Planted"
              "constructor|stack/Planted.cpp|Planted::Planted")
  string(REPLACE "|" ";" cells "${entry}")
  list(GET cells 0 kind)
  list(GET cells 1 path)
  list(GET cells 2 name)
  plant_case(150 ${path} ${kind})
  run("# none\n" pass)
  plant_case(151 ${path} ${kind})
  run("# none\n" fail)
  run("${path}  ${name}  151\n" pass)
endforeach()

# Against the main line's history: a row raised and landed by a
# fast-forward, with a commit after it, fails.
include(${CMAKE_CURRENT_LIST_DIR}/guard_check_run.cmake)
plant(160)
file(WRITE ${root}/limits.txt "# counting rule 2\napp/Long.cpp  Planted  160\n")
file(COPY ${root}/limits.txt DESTINATION ${root}/landed)
file(RENAME ${root}/landed/limits.txt ${root}/limits.landed.txt)
git(${root} init -q)
git(${root} add -A)
git(${root} commit -q -m "A long function listed")
git(${root} checkout -q -b feature)
plant_file(161)
file(WRITE ${root}/limits.txt "# counting rule 2\napp/Long.cpp  Planted  161\n")
file(WRITE ${root}/limits.landed.txt "# counting rule 2\napp/Long.cpp  Planted  160\n")
git(${root} add -A)
git(${root} commit -q -m "It grows, its row follows")
git(${root} commit -q --allow-empty -m "Another commit")
git(${root} checkout -q main)
git(${root} merge -q --ff-only feature)
execute_process(COMMAND ${CMAKE_COMMAND} -DSRC=${root} -DLIMITS=${root}/limits.txt -DBASE=git -P ${CHECK}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "a raise landed by a fast-forward passed:\n${out}${err}")
endif()
file(REMOVE_RECURSE ${root})
