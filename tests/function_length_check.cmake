# Keeps functions readable: every function body of the program's sources
# and headers (the lines from its "{" to its "}", both counted: a "{" alone
# on its line or ending the head's line, at a namespace's scope or in a
# class body) stays within 150 lines, unless the table LIMITS lists its
# file and function with its present length as a ceiling that may only
# fall: a row that no longer holds its function's present length fails
# too, and so does a row raised above BASE's (a file, or "git": see
# guard_base_table.cmake). The bodies are found by reading the text as the
# compiler does (comments, literals and preprocessor lines left out; what a
# '{' opens told by the declaration before it), not by its layout.
# SRC is the tree; prints the functions above 150 lines. With LIST_BODIES
# (a file of SRC) it prints every body of that file: name, first line,
# lines.
cmake_policy(VERSION 3.25)
get_filename_component(SRC "${SRC}" ABSOLUTE)
set(kLimit 150)

# The table: "path  function  lines" rows; # starts a comment.
set(limits "")
file(STRINGS "${LIMITS}" rows)
foreach(row IN LISTS rows)
  if(row MATCHES "^[ \t]*(#|$)")
    continue()
  endif()
  if(NOT row MATCHES "^([^ \t]+)[ \t]+([^ \t]+)[ \t]+([0-9]+)[ \t]*$")
    message(FATAL_ERROR "function limits: unreadable row '${row}'")
  endif()
  set("ceiling_${CMAKE_MATCH_1}|${CMAKE_MATCH_2}" ${CMAKE_MATCH_3})
  list(APPEND limits "${CMAKE_MATCH_1}|${CMAKE_MATCH_2}")
endforeach()

# A source's text with what cannot open or close a body blanked out and
# its line breaks kept: comments, string and character literals (found in
# the order a compiler reads them), preprocessor lines (a macro's continued
# lines too); ';' written as '`' and brackets as '<' '>' for the list
# commands.
function(clean_source path out)
  file(READ "${path}" text)
  string(REPLACE ";" "`" text "${text}")
  string(REPLACE "[" "<" text "${text}")
  string(REPLACE "]" ">" text "${text}")
  string(REPLACE "\\\n" "\n#" text "${text}")
  set(lexemes "//[^\n]*|/\\*([^*]|\\*+[^*/])*\\*+/|R\"[A-Za-z_]*\\(([^)]|\\)[^\"A-Za-z_])*\\)[A-Za-z_]*\"|\"([^\"\\\\\n]|\\\\.)*\"|'([^'\\\\\n]|\\\\.)*'")
  # Those over several lines first: only their line breaks stay.
  if(text MATCHES "/\\*|R\"")
    string(REGEX MATCHALL "${lexemes}" found "${text}")
    foreach(l IN LISTS found)
      if(l MATCHES "\n")
        string(REGEX REPLACE "[^\n]" "" breaks "${l}")
        string(REPLACE "${l}" "${breaks}" text "${text}")
      endif()
    endforeach()
  endif()
  string(REGEX REPLACE "${lexemes}" " " text "${text}")
  string(REGEX REPLACE "(^|\n)[ \t]*#[^\n]*" "\\1" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# What a '{' at a declaration's scope opens, from the text before it since
# the last ';', '{' or '}' (stmt): N a namespace, class, struct or union
# body (declarations go on inside), F a function's body, B anything else
# (an initializer, an enum; the declaration goes on after it).
function(brace_kind stmt out)
  string(STRIP "${stmt}" s)
  string(REGEX REPLACE "^((public|protected|private)[ \t\r\n]*:[^:][ \t\r\n]*)+" "" s "${s}")
  while(s MATCHES "^template[ \t\r\n]*<")
    string(REGEX REPLACE "^template[ \t\r\n]*<[^<>]*(<[^<>]*(<[^<>]*>[^<>]*)*>[^<>]*)*>" "" s "${s}")
    string(STRIP "${s}" s)
  endwhile()
  if(s MATCHES "^((inline[ \t\r\n]+)?namespace|extern)([^A-Za-z0-9_]|$)"
     OR s MATCHES "^(class|struct|union)([^A-Za-z0-9_]|$)")
    set(${out} N PARENT_SCOPE)
    return()
  endif()
  set(kind B)
  if(s MATCHES "\\(" AND NOT s MATCHES "^enum([^A-Za-z0-9_]|$)")
    # The head without its parenthesised and bracketed parts.
    set(flat "${s}")
    string(REPLACE "->" " ~ " flat "${flat}")
    while(flat MATCHES "\\([^()]*\\)")
      string(REGEX REPLACE "\\([^()]*\\)" "" flat "${flat}")
    endwhile()
    while(flat MATCHES "<[^<>]*>")
      string(REGEX REPLACE "<[^<>]*>" "" flat "${flat}")
    endwhile()
    if(flat MATCHES "operator")
      set(kind F)
    elseif(flat MATCHES "=")
      # an initializer: `auto f = [](int a) {`, `T x = T(1) {`
    elseif(s MATCHES "\\)[ \t\r\n]*((const|volatile|noexcept|override|final|mutable|try|&|&&)[ \t\r\n]*)*$"
           OR s MATCHES "\\)[ \t\r\n]*(const[ \t\r\n]*)?(noexcept[ \t\r\n]*)?->")
      set(kind F)
    elseif(flat MATCHES "[^:]:[^:]" AND s MATCHES "[A-Za-z0-9_>][ \t\r\n]*$")
      # a member's brace initializer in a constructor's list: `: a_{`
    else()
      set(kind F)
    endif()
  endif()
  set(${out} ${kind} PARENT_SCOPE)
endfunction()

# The function bodies of a cleaned text, as "name|first line|lines" into
# out: every body at a declaration's scope, in a namespace or a class body,
# its '{' alone on a line or at the end of the head's.
function(function_bodies text out)
  string(REGEX MATCHALL "[{}\n]|[^{}\n]+" tokens "${text}")
  set(found "")
  set(line "x")
  set(inside 0)   # depth in a body or initializer at a declaration's scope
  set(stmt "")
  foreach(t IN LISTS tokens)
    if(t STREQUAL "{")
      if(inside GREATER 0)
        math(EXPR inside "${inside} + 1")
        continue()
      endif()
      string(REGEX REPLACE "^.*`" "" stmt "${stmt}")
      brace_kind("${stmt}" kind)
      if(kind STREQUAL "N")
        set(stmt "")
      else()
        set(inside 1)
        string(LENGTH "${line}" open)
        set(head "${stmt}")
      endif()
    elseif(t STREQUAL "}")
      if(inside GREATER 0)
        math(EXPR inside "${inside} - 1")
        if(inside EQUAL 0 AND kind STREQUAL "F")
          set(name "?")
          if(head MATCHES "([A-Za-z_][A-Za-z0-9_:~]*)[ \t\r\n]*\\(")
            set(name "${CMAKE_MATCH_1}")
          endif()
          string(LENGTH "${line}" close)
          math(EXPR lines "${close} - ${open} + 1")
          list(APPEND found "${name}|${open}|${lines}")
          set(stmt "")
        elseif(inside EQUAL 0)
          string(APPEND stmt "{}")
        endif()
      else()
        set(stmt "")
      endif()
    elseif(t STREQUAL "\n")
      string(APPEND line "x")  # the line count, as a length
      if(inside EQUAL 0)
        string(APPEND stmt "\n")
      endif()
    elseif(inside EQUAL 0)
      string(APPEND stmt "${t}")
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

if(LIST_BODIES)
  # Prints every body the check finds in one file (SRC/LIST_BODIES).
  clean_source("${SRC}/${LIST_BODIES}" text)
  function_bodies("${text}" bodies)
  foreach(b IN LISTS bodies)
    string(REPLACE "|" " " b "${b}")
    message(STATUS "${b}")
  endforeach()
  return()
endif()

set(folders align app base calib data diagram fit image imagedoc imagewin platform plot plotwin script settings
    shell spreadsheet stack ui)
set(failures "")
set(seen "")
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE sources RELATIVE "${SRC}" "${SRC}/${folder}/*.cpp" "${SRC}/${folder}/*.h")
  foreach(path IN LISTS sources)
    clean_source("${SRC}/${path}" text)
    function_bodies("${text}" bodies)
    foreach(body IN LISTS bodies)
      string(REPLACE "|" ";" cells "${body}")
      list(GET cells 0 name)
      list(GET cells 2 lines)
      if(lines LESS_EQUAL kLimit)
        continue()
      endif()
      set(key "${path}|${name}")
      message(STATUS "${path} ${name}: ${lines} lines")
      list(APPEND seen "${key}")
      set("lines_${key}" ${lines})
      if(NOT DEFINED "ceiling_${key}")
        list(APPEND failures "${path} ${name}: ${lines} lines, above ${kLimit}")
      elseif(lines GREATER "${ceiling_${key}}")
        list(APPEND failures "${path} ${name}: ${lines} lines, above its ceiling ${ceiling_${key}}")
      endif()
    endforeach()
  endforeach()
endforeach()
# Against the earlier table (BASE, see guard_base_table.cmake) no row rises
# and none is added: a function grows below the limit, not its row.
# Rule 2: bodies whose '{' ends the head's line, in headers and class
# bodies too.
set(GUARD_RULE 2)
include(${CMAKE_CURRENT_LIST_DIR}/guard_base_table.cmake)
guard_base_rows(${LIMITS} "^([^# \t][^ \t]*)[ \t]+([^ \t]+)[ \t]+([0-9]+)" "\\1|\\2" "\\3" "base_" has_base)
if(has_base)
  foreach(key IN LISTS limits)
    string(REPLACE "|" " " name "${key}")
    if(NOT DEFINED "base_${key}")
      list(APPEND failures "${name}: a new row (a function above ${kLimit} lines is split, not listed)")
    elseif(ceiling_${key} GREATER "${base_${key}}")
      list(APPEND failures "${name}: row raised from ${base_${key}} to ${ceiling_${key}}")
    endif()
  endforeach()
endif()

# A row holds its function's present length: a function that fell below
# its ceiling, or below the limit, or is gone, takes its row down with it.
foreach(key IN LISTS limits)
  if(NOT key IN_LIST seen)
    string(REPLACE "|" " " name "${key}")
    list(APPEND failures "${name}: listed with ${ceiling_${key}} lines, but not above ${kLimit} any more (or gone): remove its row")
  elseif(NOT "${lines_${key}}" EQUAL "${ceiling_${key}}")
    string(REPLACE "|" " " name "${key}")
    list(APPEND failures "${name}: listed with ${ceiling_${key}} lines, has ${lines_${key}}: the row takes its present length")
  endif()
endforeach()
if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "functions too long:\n  ${text}")
endif()
