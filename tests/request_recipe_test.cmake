# Shows that a request of the language to a window takes the four files
# docs/developers.md names: PLANTED is added to copies of the plot family's
# file (row and body), the plot port (the method with its "nothing done"
# answer) and the plot window's implementation (header and source). Only
# those three sources and the test's program are compiled; everything else
# comes from the libraries already built, so no fake, count or other file
# changes. The program (request_recipe/planted_main.cpp) runs the request
# through the command language.
# SRC is the tree, CXX the compiler, WORK a scratch folder, LIBS the built
# libraries (comma-separated).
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

# 1. The family's file: the body and the row naming the port.
plant(script/CmdPlots.cpp "constexpr CmdRowSpec kPlotRows[] = {"
  "void Planted(CmdValue& result, PlotPort* plot, CmdValue* args, int32_t count)\n{\n    const int32_t value = CmdArgIntOr(args, count, 1, 0);\n    result.SetNumber(CmdPlotCall(plot, [&](PlotPort& p) { return p.Planted(PlotAddress{}, value); }));\n}\n\n" BEFORE)
plant(script/CmdPlots.cpp "constexpr CmdRowSpec kPlotRows[] = {"
  "\n    {\"PLANTED\", 2, 2, CmdWithPort<PlotPort, Planted>},")
# 2. The port's method, last among its virtual methods.
plant(diagram/PlotPort.h "    virtual int32_t AddDiagramFromFile(const std::string& path, int32_t number) { return 0; }"
  "\n    virtual int32_t Planted(const PlotAddress& t, int32_t value) { return 0; }")
# 3. and 4. The window's implementation, declared and defined.
plant(plot/PlotRequests.h "    int32_t AddDiagramFromFile(const std::string& path, int32_t number) override;"
  "\n    int32_t Planted(const PlotAddress& t, int32_t value) override;")
plant(plot/PlotRequests.cpp "int32_t PlotRequests::AddDiagramFromFile("
  "int32_t PlotRequests::Planted(const PlotAddress&, int32_t value)\n{\n    return value + 1;\n}\n\n" BEFORE)

string(REPLACE "," ";" libs "${LIBS}")
set(objects "")
foreach(source IN ITEMS ${tree}/script/CmdPlots.cpp ${tree}/plot/PlotRequests.cpp ${SRC}/tests/request_recipe/planted_main.cpp)
  get_filename_component(name ${source} NAME_WE)
  set(object ${tree}/${name}.o)
  execute_process(COMMAND ${CXX} -std=c++20 -O0 -I${tree} -I${SRC} -c ${source} -o ${object}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "The planted request does not compile in ${source}:\n${out}")
  endif()
  list(APPEND objects ${object})
endforeach()
# The planted objects come first, so their definitions stand for the
# libraries' own.
execute_process(COMMAND ${CXX} ${objects} -Wl,--start-group ${libs} -Wl,--end-group -fopenmp -lz -lpthread
                        -o ${tree}/planted
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "The planted request does not link:\n${out}")
endif()
execute_process(COMMAND ${tree}/planted RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
message(STATUS "${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "The planted request fails")
endif()
file(REMOVE_RECURSE ${tree})
