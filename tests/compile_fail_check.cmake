# A typed call refuses an argument of the wrong kind when it is compiled:
# FILE compiles with the define RIGHT (its right calls; may be empty), which
# shows the headers are found, and fails to compile with each define of
# CASES, with an error on a call in FILE (not a missing header).
# -DSRC=<source tree> -DCXX=<compiler> -DFILE=<path in the tree>
# -DRIGHT=<define or empty> -DCASES=<define,define,...>
cmake_policy(VERSION 3.25)
set(source ${SRC}/${FILE})
get_filename_component(name ${source} NAME)
string(REPLACE "." "\\." name_pattern ${name})
set(flags -std=c++20 -fsyntax-only -Wall -Wextra -Wno-unused-parameter -Werror -I${SRC})

set(right_define)
if(RIGHT)
  set(right_define -D${RIGHT})
endif()
execute_process(COMMAND ${CXX} ${flags} ${right_define} ${source} RESULT_VARIABLE code ERROR_VARIABLE errors OUTPUT_QUIET)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the calls of the right kinds in ${name} do not compile:\n${errors}")
endif()

string(REPLACE "," ";" cases "${CASES}")
foreach(case IN LISTS cases)
  execute_process(COMMAND ${CXX} ${flags} -D${case} ${source}
                  RESULT_VARIABLE code ERROR_VARIABLE errors OUTPUT_QUIET)
  if(code EQUAL 0)
    message(FATAL_ERROR "${name}: the wrong kind ${case} compiles")
  endif()
  if(errors MATCHES "No such file|file not found")
    message(FATAL_ERROR "${name}: ${case} fails on a missing header:\n${errors}")
  endif()
  if(NOT errors MATCHES "${name_pattern}:[0-9]+:[0-9]+: error: (no matching|no matches|cannot convert|could not convert|invalid conversion|no viable|no known conversion)")
    message(FATAL_ERROR "${name}: ${case} fails for another reason:\n${errors}")
  endif()
  message(STATUS "${name}: ${case} refused")
endforeach()
