# The earlier table of a design guard, whose rows may only fall: BASE names
# a file, or "git" for the table of the branch this tree grew from (the
# merge base with main, or on main itself the commit before), so a row is
# never raised unseen. Without git or an earlier table there is nothing to
# compare and the text is empty. SRC is the tree, table the table's path.
function(guard_base_table table out)
  set(text "")
  if(BASE STREQUAL "git")
    find_program(GIT git)
    if(GIT)
      execute_process(COMMAND ${GIT} -C ${SRC} rev-parse HEAD OUTPUT_VARIABLE head
                      RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      execute_process(COMMAND ${GIT} -C ${SRC} rev-parse --verify -q main OUTPUT_VARIABLE main
                      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      set(ref "")
      if(rc EQUAL 0 AND (main STREQUAL "" OR main STREQUAL head))
        set(ref "HEAD^1")
      elseif(rc EQUAL 0)
        execute_process(COMMAND ${GIT} -C ${SRC} merge-base HEAD main OUTPUT_VARIABLE ref
                        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      endif()
      get_filename_component(table "${table}" ABSOLUTE)
      file(RELATIVE_PATH rel ${SRC} ${table})
      if(NOT ref STREQUAL "")
        execute_process(COMMAND ${GIT} -C ${SRC} show "${ref}:${rel}" OUTPUT_VARIABLE text
                        RESULT_VARIABLE rc ERROR_QUIET)
        if(rc EQUAL 0)
          message(STATUS "rows compared with the table of ${ref}")
        else()
          set(text "")
        endif()
      endif()
    endif()
  elseif(BASE)
    file(READ ${BASE} text)
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The rows of the earlier table as variables of the caller: each row that
# matches pattern (anchored with ^) sets <prefix><key> to <value>, key and
# value being replacement texts of the match ("\\1", "\\2;\\3"). found
# becomes true when there was an earlier table to compare with.
function(guard_base_rows table pattern key value prefix found)
  guard_base_table(${table} text)
  set(${found} FALSE PARENT_SCOPE)
  if(text STREQUAL "")
    return()
  endif()
  set(${found} TRUE PARENT_SCOPE)
  string(REPLACE ";" "`" text "${text}")
  string(REPLACE "\n" ";" rows "${text}")
  foreach(row IN LISTS rows)
    if(row MATCHES "${pattern}")
      string(REGEX REPLACE "${pattern}.*" "${key}" k "${row}")
      string(REGEX REPLACE "${pattern}.*" "${value}" v "${row}")
      set("${prefix}${k}" "${v}" PARENT_SCOPE)
    endif()
  endforeach()
endfunction()
