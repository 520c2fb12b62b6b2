# Fails when program code outside the Qt prompts includes one of Qt's question
# dialogs: every question goes through Prompts, so tests can answer it.
cmake_policy(VERSION 3.25)
# The plot's font dialog embeds Qt's font chooser as a widget of its own
# dialog (no buttons of its own, never run by itself): it asks nothing.
set(allowed "platform/QtFileDialogs.cpp;platform/QtPrompts.cpp;plotwin/FontDialog.cpp")
# The program's folders: those with a CMakeLists.txt, but the tests and
# benchmarks.
file(GLOB lists RELATIVE ${SRC} ${SRC}/*/CMakeLists.txt)
set(files "")
foreach(list IN LISTS lists)
  get_filename_component(dir ${list} DIRECTORY)
  if(NOT dir MATCHES "^(tests|bench)$")
    file(GLOB_RECURSE found RELATIVE ${SRC} ${SRC}/${dir}/*.h ${SRC}/${dir}/*.cpp)
    list(APPEND files ${found})
  endif()
endforeach()
set(bad "")
foreach(rel IN LISTS files)
  if(rel IN_LIST allowed)
    continue()
  endif()
  file(STRINGS ${SRC}/${rel} hits
       REGEX "^[ \t]*#[ \t]*include[ \t]*<Q(FileDialog|ColorDialog|FontDialog|InputDialog|MessageBox)>")
  if(hits)
    list(APPEND bad "${rel}: ${hits}")
  endif()
endforeach()
if(bad)
  string(REPLACE ";" "\n" text "${bad}")
  message(FATAL_ERROR "Questions asked past the prompts:\n${text}")
endif()
