# Fails when program code outside the Qt prompts includes one of Qt's question
# dialogs: every question goes through Prompts, so tests can answer it.
set(allowed "platform/QtFileDialogs.cpp;platform/QtPrompts.cpp")
file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/*.h ${SRC}/*.cpp)
set(bad "")
foreach(rel IN LISTS files)
  if(rel MATCHES "^(tests|bench|build[^/]*)/" OR rel IN_LIST allowed)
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
