# Fails when a class or a setter of the program is named only by the tests:
# a port, service or window piece that the tests construct and the program
# never does is a feature no user can reach.
#
# The program's classes are the classes and structs with a base that its
# headers define (implementations of ports, services, questions, windows);
# its setters are the functions named Set<Upper>... its headers declare with
# a pointer, reference or function as first parameter (the ways ports and
# hooks are handed in). A name counts as reached when a program file other
# than its own names it as a word: its own files are the header that
# declares it and the files of that folder whose names begin with the
# header's (Foo.h, Foo.cpp, FooFiles.cpp). In its own sources a name counts
# as reached when it is used beyond its definitions (Name::..., X::SetName),
# in its own header when a class there derives from it. A name that no
# program file reaches but a file of tests/ or bench/ names is reported,
# unless SEAMS lists it with its reason; a listed name that the program
# reaches, or that is no longer declared, is reported too, so the list stays
# true. (A setter name shared by several classes counts as reached when any
# of them is called; a word in a comment of another file counts as well.)
#
# SRC: the source tree; DIRS: the program's folders (comma-separated, each
# searched with its subfolders); SEAMS: the listed exceptions (one name a
# line, '#' starts a comment); WORK: a folder for the name list.
cmake_policy(VERSION 3.25)
if(NOT SRC OR NOT DIRS OR NOT WORK)
  message(FATAL_ERROR "reach_check: SRC, DIRS and WORK are needed")
endif()
string(REPLACE "," ";" dirs "${DIRS}")

# The top folders: a subfolder such as script/win is searched with its parent.
set(tops "")
foreach(dir IN LISTS dirs)
  string(REGEX REPLACE "/.*" "" top "${dir}")
  list(APPEND tops "${top}")
endforeach()
list(REMOVE_DUPLICATES tops)

# Declarations: classes and setters of the headers, each with the prefixes
# of its own files (folder/Stem).
set(names "")
foreach(top IN LISTS tops)
  file(GLOB_RECURSE headers RELATIVE "${SRC}" "${SRC}/${top}/*.h")
  foreach(h IN LISTS headers)
    file(READ "${SRC}/${h}" text)
    string(REGEX REPLACE "\\.h$" "" stem "${h}")
    string(REGEX MATCHALL "\n[ \t]*(template[ \t]*<[^>\n]*>[ \t]*)?(class|struct)[ \t]+[A-Za-z_][A-Za-z0-9_]*([ \t]+final)?[ \t]*:[^;{]*{"
           classes "${text}")
    foreach(c IN LISTS classes)
      string(REGEX REPLACE ".*(class|struct)[ \t]+([A-Za-z_][A-Za-z0-9_]*).*" "\\2" name "${c}")
      list(APPEND names "${name}")
      list(APPEND home_${name} "${stem}")
      set(where_${name} "${h}")
    endforeach()
    string(REGEX MATCHALL "[^A-Za-z0-9_.>:](Set[A-Z][A-Za-z0-9_]*)[ \t]*\\([ \t]*(const[ \t]+)?(std::function|[A-Za-z_][A-Za-z0-9_:<>]*[ \t]*[*&])"
           setters "${text}")
    foreach(s IN LISTS setters)
      string(REGEX REPLACE "^.(Set[A-Za-z0-9_]*).*" "\\1" name "${s}")
      list(APPEND names "${name}")
      list(APPEND home_${name} "${stem}")
      set(where_${name} "${h}")
    endforeach()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES names)
string(SHA1 tag "${SRC}")
set(list_file "${WORK}/reach_names_${tag}.txt")
string(REPLACE ";" "\n" lines "${names}")
file(WRITE "${list_file}" "${lines}\n")

# Every file that names one of them as a word: "path:name", once per pair.
function(named_in out)
  set(existing "")
  foreach(d IN LISTS ARGN)
    if(IS_DIRECTORY "${SRC}/${d}")
      list(APPEND existing "${d}")
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
  if(NOT existing)
    return()
  endif()
  execute_process(COMMAND grep -rowF -f "${list_file}" --include=*.h --include=*.cpp ${existing}
                  COMMAND sort -u
                  WORKING_DIRECTORY "${SRC}" OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  string(REPLACE "\n" ";" pairs "${text}")
  set(${out} "${pairs}" PARENT_SCOPE)
endfunction()

named_in(program_pairs ${tops})
foreach(pair IN LISTS program_pairs)
  if(NOT pair MATCHES "^([^:]+):([A-Za-z_][A-Za-z0-9_]*)$")
    continue()
  endif()
  set(path "${CMAKE_MATCH_1}")
  set(name "${CMAKE_MATCH_2}")
  if(reached_${name})
    continue()
  endif()
  set(own FALSE)
  foreach(stem IN LISTS home_${name})
    string(FIND "${path}" "${stem}" at)
    if(at EQUAL 0)
      set(own TRUE)
      break()
    endif()
  endforeach()
  if(NOT own)
    set(reached_${name} TRUE)
  endif()
endforeach()

# A name that no other file names may still be used in its own files: an
# object made or a setter called in its own sources (beyond the definitions
# Name::..., Name::Name(...) and X::SetName(...)), or a class a class of its
# own header derives from. Those are looked at for the few names left.
set(own_files "")
foreach(top IN LISTS tops)
  file(GLOB_RECURSE found RELATIVE "${SRC}" "${SRC}/${top}/*.h" "${SRC}/${top}/*.cpp")
  list(APPEND own_files ${found})
endforeach()
function(used_at_home name out)
  set(${out} FALSE PARENT_SCOPE)
  foreach(path IN LISTS own_files)
    set(home FALSE)
    foreach(stem IN LISTS home_${name})
      string(FIND "${path}" "${stem}" at)
      if(at EQUAL 0)
        set(home TRUE)
      endif()
    endforeach()
    if(NOT home)
      continue()
    endif()
    file(READ "${SRC}/${path}" text)
    string(REGEX REPLACE "//[^\n]*" "" text "${text}")
    string(REGEX REPLACE "#include[^\n]*" "" text "${text}")
    if(path MATCHES "\\.h$")
      if(text MATCHES "(public|protected|private)[ \t]+(virtual[ \t]+)?${name}[^A-Za-z0-9_]")
        set(${out} TRUE PARENT_SCOPE)
        return()
      endif()
      continue()
    endif()
    string(REGEX REPLACE "${name}::~?${name}[ \t]*\\(" "" text "${text}")
    string(REGEX REPLACE "${name}::" "" text "${text}")
    string(REGEX REPLACE "::${name}[ \t]*\\(" "" text "${text}")
    if(text MATCHES "[^A-Za-z0-9_]${name}[^A-Za-z0-9_]")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

# The seams by design.
set(seams "")
if(SEAMS AND EXISTS "${SEAMS}")
  file(STRINGS "${SEAMS}" seam_lines)
  foreach(line IN LISTS seam_lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(STRIP "${line}" line)
    if(NOT line STREQUAL "")
      list(APPEND seams "${line}")
    endif()
  endforeach()
endif()

set(bad "")
named_in(test_pairs tests bench)
set(reported "")
foreach(pair IN LISTS test_pairs)
  if(NOT pair MATCHES "^([^:]+):([A-Za-z_][A-Za-z0-9_]*)$")
    continue()
  endif()
  set(path "${CMAKE_MATCH_1}")
  set(name "${CMAKE_MATCH_2}")
  if(reached_${name} OR name IN_LIST reported)
    continue()
  endif()
  list(APPEND reported "${name}")
  used_at_home(${name} home_use)
  if(home_use)
    set(reached_${name} TRUE)
    continue()
  endif()
  if(name IN_LIST seams)
    continue()
  endif()
  list(APPEND bad "${name} (${where_${name}}): named by ${path} but by no other program file")
endforeach()
foreach(seam IN LISTS seams)
  if(NOT seam IN_LIST names)
    list(APPEND bad "${seam}: listed as a test seam but no longer declared: remove it from the list")
  elseif(reached_${seam})
    list(APPEND bad "${seam}: listed as a test seam but the program reaches it: remove it from the list")
  endif()
endforeach()
list(LENGTH names declared)
list(LENGTH seams seam_count)
message(STATUS "${declared} classes and setters; ${seam_count} listed exceptions")
if(bad)
  string(REPLACE ";" "\n  " bad "${bad}")
  message(FATAL_ERROR "Classes and setters only the tests reach (wire them where a feature asks for them, "
                      "remove them where none does, or list a seam by design with its reason):\n  ${bad}")
endif()
