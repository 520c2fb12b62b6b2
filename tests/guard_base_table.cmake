# The earlier tables of a design guard, whose rows may only fall. BASE names
# a file, or is "git": then the earlier tables are those of the main line,
# every commit of it since the guards began to refuse raised rows
# (GUARD_FLOOR), along the first parents:
# - on a branch (HEAD not on the main line `main`, else `origin/main`), the
#   main line up to the merge base, so the branch's own commits may move a
#   row up and down below the main line's;
# - on the main line itself (the CI's fresh clone, where HEAD is main), HEAD
#   and every commit before it: a raise that came in by a fast-forward, or
#   by a commit of the main line, meets the commits before it.
# A row then holds the lowest value it had in any of them, and a row that one
# of them lacks is new. The table committed beside the guard's table
# (<table>.landed.txt: its rows as they stood at a landing, which may only
# fall too) is always one of the earlier tables: it is the one that is left
# where git has no history (an archive) or a shallow clone holds few commits,
# and the check says so; where there is neither, it fails.
# A table counted by the guard's present rule names it on a line
# "# counting rule <GUARD_RULE>" (the check script sets GUARD_RULE): the
# tables of commits that counted by an earlier rule, or name none, are no
# earlier tables (a guard that learns to see more raises its rule, its table
# and the landed one, and starts its history anew: a change of the check
# script, for review to see). In git mode the table must name the rule.
# SRC is the tree, table the table's path.
set(GUARD_FLOOR 12f8d261caebae52263f6bde38a2b53132868ecd)

# The earlier tables' texts into base_text_<i> of the caller, count in
# base_count; the messages say which they are.
function(guard_base_texts table)
  get_filename_component(table "${table}" ABSOLUTE)
  set(n 0)
  if(NOT BASE STREQUAL "git")
    if(BASE)
      file(READ ${BASE} text)
      set(base_text_0 "${text}" PARENT_SCOPE)
      set(n 1)
    endif()
    set(base_count ${n} PARENT_SCOPE)
    return()
  endif()
  string(REGEX REPLACE "\\.txt$" "" landed "${table}")
  set(landed "${landed}.landed.txt")
  file(RELATIVE_PATH landed_rel ${SRC} ${landed})
  set(rule_line "# counting rule ${GUARD_RULE}")
  file(STRINGS ${table} named REGEX "^${rule_line}$")
  if(NOT named)
    message(FATAL_ERROR "${table} does not name the guard's counting rule: a line \"${rule_line}\"")
  endif()
  set(landed_note "")
  if(EXISTS ${landed})
    file(READ ${landed} text)
    if("\n${text}" MATCHES "\n${rule_line}\n")
      set(base_text_0 "${text}" PARENT_SCOPE)
      set(n 1)
    else()
      set(landed_note " (not counted by rule ${GUARD_RULE}, left out)")
    endif()
  endif()

  find_program(GIT git)
  set(commits "")
  if(GIT)
    execute_process(COMMAND ${GIT} -C ${SRC} rev-parse --show-toplevel OUTPUT_VARIABLE top
                    RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(GIT AND rc EQUAL 0)
    file(REAL_PATH ${SRC} src_real)
    file(REAL_PATH ${top} top_real)
  endif()
  if(NOT GIT OR NOT rc EQUAL 0 OR NOT src_real STREQUAL top_real)
    set(where "no git history of this tree (an archive?)")
  else()
    # The main line and where this tree left it.
    set(main "")
    foreach(ref main origin/main)
      execute_process(COMMAND ${GIT} -C ${SRC} rev-parse --verify -q ${ref} OUTPUT_VARIABLE main
                      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(NOT main STREQUAL "")
        break()
      endif()
    endforeach()
    execute_process(COMMAND ${GIT} -C ${SRC} rev-parse HEAD OUTPUT_VARIABLE head
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    set(start ${head})
    set(on "the main line")
    if(main STREQUAL "")
      set(on "HEAD's line (no branch main here)")
    else()
      execute_process(COMMAND ${GIT} -C ${SRC} merge-base ${head} ${main} OUTPUT_VARIABLE mb
                      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(NOT mb STREQUAL "" AND NOT mb STREQUAL head)
        set(start ${mb})
        string(SUBSTRING ${mb} 0 10 short)
        set(on "the main line up to the merge base ${short}")
      endif()
    endif()
    execute_process(COMMAND ${GIT} -C ${SRC} rev-list --first-parent ${start} OUTPUT_VARIABLE chain
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    string(REPLACE "\n" ";" chain "${chain}")
    foreach(c IN LISTS chain)
      list(APPEND commits ${c})
      if(c STREQUAL GUARD_FLOOR)
        break()
      endif()
    endforeach()
    # Each version of the table along the line: where a commit changed it
    # against its first parent, the oldest commit's, and HEAD's.
    file(RELATIVE_PATH rel ${top} ${table})
    execute_process(COMMAND ${GIT} -C ${SRC} log --first-parent --format=%H ${start} -- ${rel}
                    OUTPUT_VARIABLE changed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    string(REPLACE "\n" ";" changed "${changed}")
    set(read "")
    if(commits)
      list(GET commits -1 oldest)
      list(APPEND read ${oldest})
    endif()
    foreach(c IN LISTS changed)
      if(c IN_LIST commits)
        list(APPEND read ${c})
      endif()
    endforeach()
    if(start STREQUAL head)
      list(APPEND read ${head})
    endif()
    list(REMOVE_DUPLICATES read)
    set(with_table 0)
    set(older 0)
    foreach(c IN LISTS read)
      execute_process(COMMAND ${GIT} -C ${SRC} show ${c}:${rel} OUTPUT_VARIABLE text
                      RESULT_VARIABLE rc ERROR_QUIET)
      if(NOT rc EQUAL 0)
        continue()
      elseif("\n${text}" MATCHES "\n${rule_line}\n")
        set(base_text_${n} "${text}" PARENT_SCOPE)
        math(EXPR n "${n} + 1")
        math(EXPR with_table "${with_table} + 1")
      else()
        math(EXPR older "${older} + 1")
      endif()
    endforeach()
    list(LENGTH commits held)
    set(where "${held} commits of ${on} (${with_table} versions of the table read")
    if(older GREATER 0)
      string(APPEND where ", ${older} counted by an earlier rule left out")
    endif()
    string(APPEND where ")")
    if(NOT oldest STREQUAL GUARD_FLOOR)
      execute_process(COMMAND ${GIT} -C ${SRC} rev-parse --is-shallow-repository OUTPUT_VARIABLE shallow
                      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(shallow STREQUAL "true")
        set(where "${where} (a shallow clone: only ${held} of its commits are here)")
      endif()
    endif()
  endif()
  if(EXISTS ${landed})
    message(STATUS "rows compared with the tables of ${where} and ${landed_rel}${landed_note}")
  elseif(n GREATER 0)
    message(STATUS "rows compared with the tables of ${where}; ${landed_rel} is missing")
  endif()
  set(base_count ${n} PARENT_SCOPE)
  set(guard_where "${where}" PARENT_SCOPE)
  set(guard_landed_rel "${landed_rel}" PARENT_SCOPE)
endfunction()

# The rows of the earlier tables as variables of the caller: each row that
# matches pattern (anchored with ^) gives key and value as replacement
# texts of the match ("\\1", "\\2;\\3"); <prefix><key> becomes the lowest
# value the row had in the earlier tables (element by element, a number
# below "-", which is no limit), and stays undefined where one of them lacks
# the row. found becomes true when there were earlier tables to compare
# with; with BASE "git" and none at all the check fails, never compares with
# nothing.
function(guard_base_rows table pattern key value prefix found)
  guard_base_texts(${table})
  set(${found} FALSE PARENT_SCOPE)
  if(base_count EQUAL 0)
    if(BASE STREQUAL "git")
      get_filename_component(t "${table}" NAME)
      message(FATAL_ERROR "No earlier table of ${t} to compare its rows with: ${guard_where}, "
                          "and ${guard_landed_rel} is missing")
    endif()
    return()
  endif()
  set(${found} TRUE PARENT_SCOPE)
  set(keys "")
  math(EXPR last "${base_count} - 1")
  foreach(i RANGE ${last})
    set(text "${base_text_${i}}")
    string(REPLACE ";" "`" text "${text}")
    string(REPLACE "\n" ";" rows "${text}")
    foreach(row IN LISTS rows)
      if(NOT row MATCHES "${pattern}")
        continue()
      endif()
      string(REGEX REPLACE "${pattern}.*" "${key}" k "${row}")
      string(REGEX REPLACE "${pattern}.*" "${value}" v "${row}")
      if(NOT DEFINED "seen.${k}")
        set("seen.${k}" 0)
        set("low.${k}" "${v}")
        list(APPEND keys "${k}")
      else()
        set(low "")
        set(j 0)
        foreach(a IN LISTS "low.${k}")
          list(GET v ${j} b)
          if(a MATCHES "^[0-9]+$" AND (NOT b MATCHES "^[0-9]+$" OR a LESS b))
            list(APPEND low "${a}")
          else()
            list(APPEND low "${b}")
          endif()
          math(EXPR j "${j} + 1")
        endforeach()
        set("low.${k}" "${low}")
      endif()
      if(NOT "${seen.${k}}" EQUAL "${i}")
        continue()  # a row listed twice in one table
      endif()
      math(EXPR "seen.${k}" "${i} + 1")
    endforeach()
  endforeach()
  foreach(k IN LISTS keys)
    if("${seen.${k}}" EQUAL base_count)
      set("${prefix}${k}" "${low.${k}}" PARENT_SCOPE)
    endif()
  endforeach()
endfunction()
