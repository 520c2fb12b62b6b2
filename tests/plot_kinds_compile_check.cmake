# Compiles tests/compile_fail/plot_port_kinds.cpp once per case: the case
# of the right kinds must compile, every case of a wrong kind must not.
# -DSRC=<source tree> -DCXX=<compiler>
set(file ${SRC}/tests/compile_fail/plot_port_kinds.cpp)
set(flags -std=c++20 -fsyntax-only -I${SRC})

execute_process(COMMAND ${CXX} ${flags} -DCASE_RIGHT_KINDS ${file}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "The calls of the right kinds do not compile:\n${out}")
endif()

foreach(case STYLE_WORDS COLOR_REF_WORDS AXIS_RECORD_AS_CURVE CURVE_AS_AXIS NUMBER_AS_ARRAY
             FIT_HANDLER_ON_PLOT)
  execute_process(COMMAND ${CXX} ${flags} -DCASE_${case} ${file}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(rc EQUAL 0)
    message(FATAL_ERROR "A call of a wrong kind compiles: ${case}")
  endif()
endforeach()
