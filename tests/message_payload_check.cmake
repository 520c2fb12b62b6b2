# Fails when a window library or the command language carries an address in
# a message word: a reinterpret_cast (or C-style cast) from a pointer to an
# integer, or from a message's wParam/lParam back to a pointer. Records go
# with messages as typed payloads (platform/MessagePayload.h), queries as
# typed calls. A request of the command language is a typed call on its
# host: a void* in the host's calls (script/CmdHost.h,
# script/CmdWindowRequests.h), a cast of a request word to a pointer, or a
# window's own request switch (the image window's script switch, the
# client's window switch) fails too. SRC is the
# tree, DIRS the folders (comma-separated; a folder includes its subfolders).
cmake_policy(VERSION 3.25)
string(REPLACE "," ";" dirs "${DIRS}")
set(int_type "(const[ \t]+)?(u?intptr_t|int64_t|uint64_t|LPARAM|WPARAM|LRESULT|long)")
set(word "([A-Za-z_][A-Za-z_0-9]*(\\.|->))?(lParam|wParam|lp|wp)")
set(request_word "([A-Za-z_][A-Za-z_0-9]*(\\.|->))?(arg[ABC]|a|arg)")
set(patterns
    # a pointer made an integer
    "reinterpret_cast<[ \t]*${int_type}[ \t]*>"
    # a message word made a pointer
    "reinterpret_cast<[^>]*\\*[ \t]*>[ \t]*\\([ \t]*${word}[ \t]*\\)"
    # the same in C style
    "\\([ \t]*${int_type}[ \t]*\\)[ \t]*(&|this([^A-Za-z_0-9]|$))"
    "\\([ \t]*[A-Za-z_:][A-Za-z_:0-9<> \t]*\\*[ \t]*\\)[ \t]*${word}([^A-Za-z_0-9]|$)"
    # a request word cast to a pointer (a pointer or word cast helper, or a
    # cast of the word's reference)
    "(Ptr|Word)<[^>]*>[ \t]*\\([ \t]*${request_word}[ \t]*\\)"
    "_cast<[^>]*>[ \t]*\\([ \t]*${request_word}\\.(ptr|ref)[ \t]*\\)"
    # a window's request switch in place of the ports
    "Serve(Script|Window)Request")
# What the host's calls and the window's dialog records may not hold.
set(record_files "script/CmdHost.h;script/CmdWindowRequests.h")
set(record_pattern "void[ \t]*\\*")
set(bad "")
foreach(dir IN LISTS dirs)
  file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/${dir}/*.h ${SRC}/${dir}/*.cpp)
  foreach(rel IN LISTS files)
    file(STRINGS ${SRC}/${rel} lines)
    set(n 0)
    foreach(line IN LISTS lines)
      math(EXPR n "${n} + 1")
      if(line MATCHES "^[ \t]*//")
        continue()
      endif()
      set(checked ${patterns})
      if(rel IN_LIST record_files)
        list(APPEND checked "${record_pattern}")
      endif()
      foreach(p IN LISTS checked)
        if(line MATCHES "${p}")
          string(STRIP "${line}" shown)
          list(APPEND bad "${rel}:${n}: ${shown}")
          break()
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()
if(bad)
  string(REPLACE ";" "\n" text "${bad}")
  message(FATAL_ERROR "An address travels in a message word or a request (use a typed payload, a typed reference or a port):\n${text}")
endif()
message(STATUS "No address in a message word in ${DIRS}")
