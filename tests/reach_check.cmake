# Fails when a class, a setter, a hook or an interface of the program is
# reached only by the tests: a port, service or window piece that the tests
# construct and the program never does is a feature no user can reach.
#
# The names looked at, all from the program's headers:
# - classes and structs with a base (implementations of ports, services,
#   questions, windows);
# - setters: the functions named Set<Upper>... whose first parameter is a
#   pointer, a reference, a function or a number;
# - hooks: functions of any other name whose first parameter is a function
#   or a pointer or reference to one of the program's interfaces (a port or
#   a question handed in);
# - interfaces: classes with a pure virtual function.
# A name counts as reached when the code of a program file other than its
# own names it as a word: its own files are the header that declares it and
# the files of that folder whose names begin with the header's (Foo.h,
# Foo.cpp, FooFiles.cpp). Comments do not count: a name that only a comment
# of the program mentions is reached by nothing. In its own sources a name
# counts as reached when it is used beyond its definitions (Name::...,
# X::SetName), in its own header when a class there derives from it. A name
# that no program file reaches but a file of tests/ or bench/ names is
# reported, as is a setter or hook that nothing calls at all, and an
# interface that a test or benchmark implements and no class of the program
# does; unless SEAMS lists it with its reason. A listed name that the
# program reaches, or that is no longer declared, is reported too, so the
# list stays true. (A setter or hook name shared by several classes counts
# as reached when any of them is called.)
#
# SRC: the source tree; DIRS: the program's folders (comma-separated, each
# searched with its subfolders); SEAMS: the listed exceptions (one name a
# line, '#' starts a comment); WORK: a folder for the name list and the
# code without comments.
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

# The code of every file without its comments and the text of its literals,
# in a copy of the tree under WORK: names are looked for there.
string(SHA1 tag "${SRC}")
set(code "${WORK}/reach_code_${tag}")
file(REMOVE_RECURSE "${code}")
# One perl run strips every file (perl is part of every Debian system).
set(strip_script [=[
my ($src, $code) = (shift, shift);
for my $path (@ARGV) {
    open(my $in, '<', "$src/$path") or die "$path: $!";
    local $/;
    my $text = <$in>;
    close($in);
    $text =~ s{(?<![A-Za-z0-9_])R"\((.*?)\)"}{""}gs;
    $text =~ s{("(?:\\.|[^"\\\n])*")|('(?:\\.|[^'\\\n])*')|//[^\n]*|/\*.*?\*/}{defined $1 ? '""' : defined $2 ? "' '" : ""}gse;
    (my $dir = "$code/$path") =~ s{/[^/]*$}{};
    system('mkdir', '-p', $dir) unless -d $dir;
    open(my $out, '>', "$code/$path") or die "$path: $!";
    print $out $text;
    close($out);
}
]=])
set(program_files "")
set(all_files "")
foreach(top IN LISTS tops ITEMS tests bench)
  file(GLOB_RECURSE found RELATIVE "${SRC}" "${SRC}/${top}/*.h" "${SRC}/${top}/*.cpp")
  list(APPEND all_files ${found})
  if(NOT top STREQUAL "tests" AND NOT top STREQUAL "bench")
    list(APPEND program_files ${found})
  endif()
endforeach()
execute_process(COMMAND perl -e "${strip_script}" "${SRC}" "${code}" ${all_files}
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "reach_check: the code could not be stripped of its comments:\n${err}")
endif()

# Declarations of the headers, each with the prefixes of its own files
# (folder/Stem).
set(number_types "(std::)?(u?int(8|16|32|64)_t|size_t|ptrdiff_t)|unsigned|signed|short|int|long|float|double")
set(names "")
set(interfaces "")
set(hook_candidates "")
macro(declare name)
  list(APPEND names "${name}")
  list(APPEND home_${name} "${stem}")
  set(where_${name} "${h}")
endmacro()
foreach(path IN LISTS program_files)
  if(NOT path MATCHES "\\.h$")
    continue()
  endif()
  set(h "${path}")
  file(READ "${code}/${h}" text)
  string(REGEX REPLACE "\\.h$" "" stem "${h}")
  # Classes: those with a base, and interfaces (a pure virtual function
  # before the next class of the header).
  string(REGEX MATCHALL "\n[ \t]*(template[ \t]*<[^>\n]*>[ \t]*)?(class|struct)[ \t]+[A-Za-z_][A-Za-z0-9_]*([ \t]+final)?[ \t]*:[^;{]*{"
         classes "${text}")
  foreach(c IN LISTS classes)
    string(REGEX REPLACE ".*(class|struct)[ \t]+([A-Za-z_][A-Za-z0-9_]*).*" "\\2" name "${c}")
    declare(${name})
  endforeach()
  string(REGEX REPLACE "\n[ \t]*(template[ \t]*<[^>\n]*>[ \t]*)?(class|struct)[ \t]+([A-Za-z_][A-Za-z0-9_]*)[^;{(]*{"
         "\n@CLASS@\\3@" pieces "${text}")
  string(REPLACE ";" "@SEMI@" pieces "${pieces}")
  string(REPLACE "[" "@LB@" pieces "${pieces}")
  string(REPLACE "\n@CLASS@" ";" pieces "${pieces}")
  list(REMOVE_AT pieces 0)
  foreach(piece IN LISTS pieces)
    if(piece MATCHES "\\)[ \t]*(const[ \t]*)?(noexcept[ \t]*)?(override[ \t]*)?=[ \t]*0[ \t]*@SEMI@")
      string(REGEX MATCH "^([A-Za-z_][A-Za-z0-9_]*)@" _ "${piece}")
      set(name "${CMAKE_MATCH_1}")
      declare(${name})
      list(APPEND interfaces "${name}")
    endif()
  endforeach()
  # Setters.
  string(REGEX MATCHALL "[^A-Za-z0-9_.>:~](Set[A-Z][A-Za-z0-9_]*)[ \t]*\\([ \t]*(const[ \t]+)?(std::function|[A-Za-z_][A-Za-z0-9_:<>]*[ \t]*[*&]|(${number_types})[ \t,)])"
         setters "${text}")
  foreach(s IN LISTS setters)
    string(REGEX REPLACE "^.(Set[A-Za-z0-9_]*).*" "\\1" name "${s}")
    declare(${name})
    set(function_${name} TRUE)
  endforeach()
  # Hooks: any other name whose first parameter is a function, or a pointer
  # or reference to a class (kept when the class is an interface, below).
  string(REGEX MATCHALL "[^A-Za-z0-9_.>:~][A-Za-z_][A-Za-z0-9_]*[ \t]*\\([ \t]*(const[ \t]+)?(std::function|[A-Za-z_][A-Za-z0-9_:]*[ \t]*[*&])"
         calls "${text}")
  foreach(s IN LISTS calls)
    string(REGEX REPLACE "^.([A-Za-z_][A-Za-z0-9_]*)[ \t]*\\([ \t]*(const[ \t]+)?([A-Za-z_][A-Za-z0-9_:]*).*" "\\1;\\3" parts "${s}")
    list(GET parts 0 name)
    list(GET parts 1 type)
    if(name MATCHES "^(Set[A-Z].*|if|for|while|switch|return|sizeof|decltype|alignof|static_assert|operator.*|explicit|noexcept|Q_[A-Z_]+)$")
      continue()
    endif()
    string(REGEX REPLACE ".*::" "" type "${type}")
    list(APPEND hook_candidates "${name}@${type}@${stem}@${h}")
  endforeach()
endforeach()
list(REMOVE_DUPLICATES interfaces)
foreach(candidate IN LISTS hook_candidates)
  string(REPLACE "@" ";" parts "${candidate}")
  list(GET parts 0 name)
  list(GET parts 1 type)
  list(GET parts 2 stem)
  list(GET parts 3 h)
  # A constructor is its class's; a function of a plain class or of a
  # type of the library is no hook.
  if(name STREQUAL type OR NOT (type STREQUAL "function" OR type IN_LIST interfaces))
    continue()
  endif()
  if(NOT name IN_LIST names OR NOT stem IN_LIST home_${name})
    declare(${name})
  endif()
  set(function_${name} TRUE)
endforeach()
list(REMOVE_DUPLICATES names)
set(list_file "${WORK}/reach_names_${tag}.txt")
string(REPLACE ";" "\n" lines "${names}")
file(WRITE "${list_file}" "${lines}\n")

# Every file whose code names one of them as a word: "path:name", once per
# pair.
function(named_in out)
  set(existing "")
  foreach(d IN LISTS ARGN)
    if(IS_DIRECTORY "${code}/${d}")
      list(APPEND existing "${d}")
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
  if(NOT existing)
    return()
  endif()
  execute_process(COMMAND grep -rowF -f "${list_file}" --include=*.h --include=*.cpp ${existing}
                  COMMAND sort -u
                  WORKING_DIRECTORY "${code}" OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  string(REPLACE "\n" ";" pairs "${text}")
  set(${out} "${pairs}" PARENT_SCOPE)
endfunction()

function(is_own path name out)
  set(${out} FALSE PARENT_SCOPE)
  foreach(stem IN LISTS home_${name})
    string(FIND "${path}" "${stem}" at)
    if(at EQUAL 0)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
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
  is_own("${path}" ${name} own)
  if(NOT own)
    set(reached_${name} TRUE)
  endif()
endforeach()

# A name that no other file names may still be used in its own files: an
# object made or a function called in its own sources (beyond the
# definitions Name::..., Name::Name(...) and X::Name(...)), or a class a
# class of its own header derives from. Those are looked at for the few
# names left.
function(used_at_home name out)
  set(${out} FALSE PARENT_SCOPE)
  foreach(path IN LISTS program_files)
    is_own("${path}" ${name} home)
    if(NOT home)
      continue()
    endif()
    file(READ "${code}/${path}" text)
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

# Interfaces: the classes that derive from each, in the program and in the
# tests and benchmarks.
function(derived_in out)
  execute_process(COMMAND grep -rohE "(public|protected|private)[[:space:]]+(virtual[[:space:]]+)?[A-Za-z_][A-Za-z0-9_:]*"
                          --include=*.h --include=*.cpp ${ARGN}
                  COMMAND sort -u
                  WORKING_DIRECTORY "${code}" OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  string(REGEX REPLACE "(public|protected|private)[ \t]+(virtual[ \t]+)?([A-Za-z_][A-Za-z0-9_]*::)*" "" text "${text}")
  string(REPLACE "\n" ";" bases "${text}")
  set(${out} "${bases}" PARENT_SCOPE)
endfunction()
set(test_dirs "")
foreach(d IN ITEMS tests bench)
  if(IS_DIRECTORY "${code}/${d}")
    list(APPEND test_dirs "${d}")
  endif()
endforeach()
derived_in(program_bases ${tops})
if(test_dirs)
  derived_in(test_bases ${test_dirs})
endif()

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
set(interface_seams "")
foreach(name IN LISTS interfaces)
  if(name IN_LIST test_bases AND NOT name IN_LIST program_bases)
    if(name IN_LIST seams)
      list(APPEND interface_seams "${name}")
    else()
      list(APPEND bad "${name} (${where_${name}}): an interface that a test implements and no class of the program")
    endif()
  elseif(name IN_LIST program_bases AND name IN_LIST seams)
    set(reached_${name} TRUE)
  endif()
endforeach()
named_in(test_pairs ${test_dirs})
foreach(pair IN LISTS test_pairs)
  if(NOT pair MATCHES "^([^:]+):([A-Za-z_][A-Za-z0-9_]*)$")
    continue()
  endif()
  if(NOT DEFINED tested_${CMAKE_MATCH_2})
    set(tested_${CMAKE_MATCH_2} "${CMAKE_MATCH_1}")
  endif()
endforeach()
# A setter or hook that nothing calls is reported as well as one only the
# tests call; a class only when the tests name it.
foreach(name IN LISTS names)
  if(reached_${name} OR name IN_LIST interface_seams)
    continue()
  endif()
  if(NOT DEFINED tested_${name} AND NOT function_${name})
    continue()
  endif()
  used_at_home(${name} home_use)
  if(home_use)
    set(reached_${name} TRUE)
  elseif(name IN_LIST seams)
    continue()
  elseif(DEFINED tested_${name})
    list(APPEND bad "${name} (${where_${name}}): named by ${tested_${name}} but by the code of no other program file")
  else()
    list(APPEND bad "${name} (${where_${name}}): called by nothing")
  endif()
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
message(STATUS "${declared} classes, setters, hooks and interfaces; ${seam_count} listed exceptions")
if(bad)
  list(SORT bad)
  string(REPLACE ";" "\n  " bad "${bad}")
  message(FATAL_ERROR "Classes, setters, hooks and interfaces only the tests reach (wire them where a feature "
                      "asks for them, remove them where none does, or list a seam by design with its reason):\n  ${bad}")
endif()
