# Between the image built-ins and the image window's port, a payload of the
# wrong kind does not compile: each call below hands a method another
# method's argument struct (or the generic numbers the requests carried) and
# must be refused by the compiler, while the same calls with their own
# payloads compile. CXX is the compiler, SRC the tree, WORK a scratch folder.
cmake_policy(VERSION 3.25)
set(prelude [=[
#include "script/CmdImageRecords.h"
#include "script/CmdPorts.h"
#include "script/ImageWindowPort.h"
void Calls(ImageWindowPort& p, CmdWindowOpener& o, Arry& a)
{
    const double numbers[8] = {};
    const int32_t words[3] = {};
    (void)numbers;
    (void)words;
]=])
set(right
    "p.FindStars(a, StarSearch{})"
    "p.AddStars(a, StarPainting{})"
    "p.NewImage(NewImageForm{})"
    "p.SetView(ImageViewChange{})"
    "p.SaveImage(\"b\", ImageSaveForm{})"
    "p.SetData(ImageDataChange{})"
    "p.MatchStars(CmdMatchStarsBlock{})"
    "p.MapImage(CmdMapImageBlock{})"
    "o.OpenImageWindow(ImageWindowOpenForm{})")
set(wrong
    "p.FindStars(a, StarPainting{})"
    "p.FindStars(a, numbers)"
    "p.AddStars(a, StarSearch{})"
    "p.AddStars(a, numbers)"
    "p.NewImage(ImageViewChange{})"
    "p.NewImage(numbers)"
    "p.SetView(NewImageForm{})"
    "p.SaveImage(\"b\", words)"
    "p.SaveImage(\"b\", NewImageForm{})"
    "p.SetData(ImageViewChange{})"
    "p.MatchStars(CmdMapImageBlock{})"
    "p.MapImage(CmdMatchStarsBlock{})"
    "o.OpenImageWindow(ImageViewChange{})"
    "o.OpenImageWindow(words)")
file(MAKE_DIRECTORY ${WORK})
function(compiles body result)
  file(WRITE ${WORK}/payload.cpp "${prelude}${body}\n}\n")
  execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only -I${SRC} ${WORK}/payload.cpp
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(rc EQUAL 0)
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
    set(last_error "${err}" PARENT_SCOPE)
  endif()
endfunction()
set(all "")
foreach(call IN LISTS right)
  string(APPEND all "    ${call};\n")
endforeach()
compiles("${all}" ok)
if(NOT ok)
  message(FATAL_ERROR "the calls with their own payloads do not compile:\n${last_error}")
endif()
set(failures "")
foreach(call IN LISTS wrong)
  compiles("    ${call};" ok)
  if(ok)
    string(APPEND failures "  ${call}\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "a payload of the wrong kind compiles:\n${failures}")
endif()
list(LENGTH wrong n)
message(STATUS "${n} payloads of the wrong kind refused")
