# Shows that a request of the language to a window takes the four files
# docs/developers.md names, and no fifth: PLANTED is added to copies of the
# plot family's file (row with its guide entry, and body), the plot port (the
# method with its "nothing done" answer) and the plot window's implementation
# (header and source). The planted sources are compiled as the libraries
# compile them (in their batch when the libraries are batched, so the
# libraries' own object of that batch is left out, alone otherwise);
# everything else comes from what is built already, so no fake, count, list
# or guide file changes. Then
# - the program request_recipe/planted_main.cpp runs the request through the
#   command language and finds it whole in the guide's reference, and
# - the script test program, linked again over the planted objects, passes
#   whole: a test that counted the built-ins or wanted a file of its own
#   for each would fail here.
# SRC is the tree, BIN the build folder, CXX the compiler, LAUNCHER its
# launcher (words separated by '|', may be empty), WORK a scratch folder,
# LIBS the built libraries and TESTS the objects and libraries of the script
# test program (both comma-separated).
cmake_policy(VERSION 3.25)
set(tree "${WORK}/request_recipe")
file(REMOVE_RECURSE ${tree})

# Copies a file of the recipe and puts text after (or, with BEFORE, before)
# the anchor, which must stand in it once.
function(plant rel anchor text)
  cmake_parse_arguments(P "BEFORE" "" "" ${ARGN})
  if(NOT EXISTS ${tree}/${rel})
    configure_file(${SRC}/${rel} ${tree}/${rel} COPYONLY)
  endif()
  file(READ ${tree}/${rel} content)
  string(FIND "${content}" "${anchor}" at)
  if(at LESS 0)
    message(FATAL_ERROR "${rel}: the recipe's place is gone (${anchor}); update request_recipe_test.cmake and docs/developers.md")
  endif()
  if(P_BEFORE)
    string(REPLACE "${anchor}" "${text}${anchor}" content "${content}")
  else()
    string(REPLACE "${anchor}" "${anchor}${text}" content "${content}")
  endif()
  file(WRITE ${tree}/${rel} "${content}")
endfunction()

# 1. The family's file: the body, and the row naming the port with its guide
# entry.
plant(script/CmdPlots.cpp "constexpr CmdRowSpec kPlotRows[] = {"
  "void Planted(CmdValue& result, PlotPort* plot, CmdValue* args, int32_t count)\n{\n    const int32_t value = CmdArgIntOr(args, count, 1, 0);\n    result.SetNumber(CmdPlotCall(plot, [&](PlotPort& p) { return p.Planted(PlotAddress{}, value); }));\n}\n\n" BEFORE)
plant(script/CmdPlots.cpp "constexpr CmdRowSpec kPlotRows[] = {"
  "\n    {\"PLANTED\", 2, 2, CmdWithPort<PlotPort, Planted>,\n     {\"plot, value\", \"the value plus one\",\n      \"HANDLE P; P = PLOT(); PRINT(P.PLANTED(41)); P.SETDIRTY(0); P.CLOSE()\", \"42\"}},")
# 2. The port's method, last among its virtual methods.
plant(diagram/PlotPort.h "    virtual int32_t AddDiagramFromFile(const std::string& path, int32_t number) { return 0; }"
  "\n    virtual int32_t Planted(const PlotAddress& t, int32_t value) { return 0; }")
# 3. and 4. The window's implementation, declared and defined.
plant(plot/PlotRequests.h "    int32_t AddDiagramFromFile(const std::string& path, int32_t number) override;"
  "\n    int32_t Planted(const PlotAddress& t, int32_t value) override;")
plant(plot/PlotRequests.cpp "int32_t PlotRequests::AddDiagramFromFile("
  "int32_t PlotRequests::Planted(const PlotAddress&, int32_t value)\n{\n    return value + 1;\n}\n\n" BEFORE)

string(REPLACE "," ";" libs "${LIBS}")
string(REPLACE "," ";" tests "${TESTS}")
string(REPLACE "|" ";" launcher "${LAUNCHER}")

# The source to compile for a planted file: the library's batch that
# includes it (its other sources come from the tree, the planted files from
# the copy, which stands first among the include folders), or the file.
function(planted_source rel out)
  get_filename_component(dir ${rel} DIRECTORY)
  file(GLOB batches ${BIN}/${dir}/unity/*.cpp)
  foreach(batch IN LISTS batches)
    file(STRINGS ${batch} hit REGEX "#include \"${rel}\"")
    if(hit)
      set(${out} ${batch} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} ${tree}/${rel} PARENT_SCOPE)
endfunction()

set(planted "")
foreach(rel IN ITEMS script/CmdPlots.cpp plot/PlotRequests.cpp)
  planted_source(${rel} source)
  string(REPLACE "/" "_" name ${rel})
  set(object ${tree}/${name}.o)
  execute_process(COMMAND ${launcher} ${CXX} -std=c++20 -O0 -fopenmp -I${tree} -I${SRC} -c ${source} -o ${object}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "The planted request does not compile in ${rel} (${source}):\n${out}")
  endif()
  list(APPEND planted ${object})
endforeach()
execute_process(COMMAND ${CXX} -std=c++20 -O0 -I${tree} -I${SRC} -c ${SRC}/tests/request_recipe/planted_main.cpp
                        -o ${tree}/planted_main.o
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "The planted request's program does not compile:\n${out}")
endif()

# The planted objects come first, so their definitions stand for the
# libraries' own.
function(planted_link program)
  execute_process(COMMAND ${CXX} ${ARGN} -Wl,--start-group ${libs} -Wl,--end-group -fopenmp -lz -lexpat -lpthread
                          -o ${program}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "The planted request does not link into ${program}:\n${out}")
  endif()
endfunction()

planted_link(${tree}/planted ${planted} ${tree}/planted_main.o)
execute_process(COMMAND ${tree}/planted RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
message(STATUS "${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "The planted request fails")
endif()

# The test program stands beside the script tests' own (build/tests), where
# the tests find their sources and data.
set(tests_program ${WORK}/request_recipe_script_tests)
planted_link(${tests_program} ${planted} ${tests})
execute_process(COMMAND ${tests_program} --gtest_brief=1 WORKING_DIRECTORY ${WORK}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
file(REMOVE ${tests_program})
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "The script tests fail with the planted request: it needs more than its four files\n${out}")
endif()
message(STATUS "The script tests pass with the planted request")
file(REMOVE_RECURSE ${tree})
