# Which test files the plain build checks alone (the targets
# <folder>_tests_alone, see orv_test_alone_check in OrvanexBuild.cmake), and
# which library sources where those compile in batches (<library>_alone):
# both are chosen alike, each library counting as a program.
#
# ORV_TESTS_ALONE "all" checks every test file. "changed" (the CI's,
# `./build.sh test`) checks only the files whose include closure in the tree
# changed since the commit named in tests/alone_checked.txt, the last commit
# at which every test file was checked alone (`./build.sh test-full` writes
# it); a test program whose compile flags differ from the ones recorded
# there is checked whole. Where that commit cannot be found (no git, an
# archive, a shallow clone, a record missing or not behind HEAD) every file
# is checked, and the configuration says why. ORV_ALONE_BASE (a commit, in
# the cache or the environment) replaces the recorded one.
#
# The headers that no source file includes first, compiled alone
# (orv_header_check), are chosen the same way, and so are the benchmark
# programs that the CI's compile-only build keeps in its default build
# (orv_bench_alone_targets).
#
# What the "changed" mode cannot see: a change outside the tree that the
# recorded flags do not name (a system header changed without a new version
# of its package), and an include the scan below cannot follow (one built by
# a macro). The closure is followed through every #include line of the
# tree's files, whatever #if surrounds it.
if(NOT CMAKE_SCRIPT_MODE_FILE)
  set(ORV_TESTS_ALONE all CACHE STRING
    "Test files checked alone: all, or changed (those whose include closure changed since tests/alone_checked.txt)")
  set_property(CACHE ORV_TESTS_ALONE PROPERTY STRINGS all changed)
  set(ORV_ALONE_BASE "" CACHE STRING "Commit to check the test files against in the changed mode (default: tests/alone_checked.txt)")
  set(ORV_ALONE_RECORD ${CMAKE_SOURCE_DIR}/tests/alone_checked.txt)
  set(ORV_ALONE_FINGERPRINTS ${CMAKE_BINARY_DIR}/tests_alone_flags.txt)
endif()

# The usage requirements a target brings to what links it, for the
# fingerprint: its own interface properties and those of what it links,
# recursively, in text (generator expressions unevaluated).
function(orv_alone_usage target out)
  get_property(seen GLOBAL PROPERTY ORV_ALONE_SEEN)
  if(target IN_LIST seen)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY ORV_ALONE_SEEN ${target})
  set(text "[${target}]")
  foreach(p INTERFACE_COMPILE_DEFINITIONS INTERFACE_COMPILE_OPTIONS INTERFACE_INCLUDE_DIRECTORIES
            INTERFACE_SYSTEM_INCLUDE_DIRECTORIES INTERFACE_COMPILE_FEATURES INTERFACE_PRECOMPILE_HEADERS)
    get_target_property(v ${target} ${p})
    if(v)
      string(APPEND text " ${p}=${v}")
    endif()
  endforeach()
  set(links "")
  get_target_property(v ${target} INTERFACE_LINK_LIBRARIES)
  if(v)
    list(APPEND links ${v})
  endif()
  get_target_property(imported ${target} IMPORTED)
  if(NOT imported)
    get_target_property(v ${target} LINK_LIBRARIES)
    if(v)
      list(APPEND links ${v})
    endif()
  endif()
  foreach(l IN LISTS links)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" l "${l}")
    if(TARGET ${l})
      orv_alone_usage(${l} t)
      string(APPEND text " ${t}")
    endif()
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# A test program's compile configuration as one hash: its own options,
# definitions and include folders, what its libraries bring, the global
# flags, the compiler and the versions of Qt and GoogleTest, with the tree's
# and the build folder's paths written as placeholders (so clones compare).
function(orv_alone_fingerprint exe out)
  set_property(GLOBAL PROPERTY ORV_ALONE_SEEN "")
  set(text "${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION} ${CMAKE_CXX_FLAGS} "
           "${CMAKE_CXX_FLAGS_${CMAKE_BUILD_TYPE}} ${CMAKE_CXX_STANDARD} Qt ${Qt6_VERSION} gtest ${GTest_VERSION}")
  foreach(p COMPILE_OPTIONS COMPILE_DEFINITIONS INCLUDE_DIRECTORIES)
    get_target_property(v ${exe} ${p})
    if(v)
      string(APPEND text " ${p}=${v}")
    endif()
  endforeach()
  get_target_property(v ${exe} LINK_LIBRARIES)
  foreach(l IN LISTS v)
    if(TARGET ${l})
      orv_alone_usage(${l} t)
      string(APPEND text " ${t}")
    endif()
  endforeach()
  file(READ ${CMAKE_SOURCE_DIR}/cmake/compile_alone.sh launcher)
  string(APPEND text "${launcher}")
  string(REPLACE "${CMAKE_BINARY_DIR}" "<build>" text "${text}")
  string(REPLACE "${CMAKE_SOURCE_DIR}" "<src>" text "${text}")
  string(SHA1 hash "${text}")
  set(${out} ${hash} PARENT_SCOPE)
endfunction()

# The files of the tree src (relative paths) whose include closure changed
# since base, as variables dirty.<path> of the caller; dirty_count their
# number, dirty_files their list. A file is dirty when it changed (or is new, or was renamed) or
# includes a dirty file; an include names a file beside the includer, at the
# top of the tree or in tests/, like the include paths of the build.
function(orv_alone_dirty_files git src base)
  execute_process(COMMAND ${git} -C ${src} diff --name-only --no-renames ${base} --
                  OUTPUT_VARIABLE changed OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${git} -C ${src} ls-files --others --exclude-standard
                  OUTPUT_VARIABLE untracked OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${git} -C ${src} ls-files --cached --others --exclude-standard
                  OUTPUT_VARIABLE files OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REPLACE "\n" ";" changed "${changed};${untracked}")
  string(REPLACE "\n" ";" files "${files}")
  list(FILTER files INCLUDE REGEX "\\.(h|hpp|hh|inc|ipp|cpp|cc|cxx)$")
  foreach(f IN LISTS files)
    set(known.${f} TRUE)
  endforeach()
  # Who includes whom: includers.<file> lists the files that include it.
  foreach(f IN LISTS files)
    get_filename_component(dir "${f}" DIRECTORY)
    file(STRINGS ${src}/${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS lines)
      if(NOT line MATCHES "include[ \t]*[<\"]([^>\"]+)[>\"]")
        continue()
      endif()
      set(inc "${CMAKE_MATCH_1}")
      set(found "")
      foreach(candidate "${dir}/${inc}" "${inc}" "tests/${inc}")
        string(REGEX REPLACE "^/" "" candidate "${candidate}")
        if(candidate MATCHES "(^|/)\\.\\.?/")
          cmake_path(SET candidate NORMALIZE "${candidate}")
        endif()
        if(known.${candidate})
          set(found "${candidate}")
          break()
        endif()
      endforeach()
      if(found)
        list(APPEND includers.${found} "${f}")
      endif()
    endforeach()
  endforeach()
  set(work "")
  foreach(f IN LISTS changed)
    if(known.${f} AND NOT dirty.${f})
      set(dirty.${f} TRUE)
      list(APPEND work "${f}")
    endif()
  endforeach()
  set(count 0)
  set(all_dirty "")
  while(work)
    list(POP_FRONT work f)
    math(EXPR count "${count} + 1")
    list(APPEND all_dirty "${f}")
    set(dirty.${f} TRUE PARENT_SCOPE)
    foreach(i IN LISTS includers.${f})
      if(NOT dirty.${i})
        set(dirty.${i} TRUE)
        list(APPEND work "${i}")
      endif()
    endforeach()
  endwhile()
  set(dirty_count ${count} PARENT_SCOPE)
  set(dirty_files "${all_dirty}" PARENT_SCOPE)
endfunction()

# The commit to compare the tree src with (into base; empty, with the
# reason in why, where there is none): explicit when given, else the commit
# named on the record's "commit" line, provided git knows it and it lies
# behind HEAD (a shallow clone or an archive does not have it).
function(orv_alone_find_base git src record explicit base why)
  set(${base} "" PARENT_SCOPE)
  set(b "${explicit}")
  if(b STREQUAL "" AND EXISTS ${record})
    file(STRINGS ${record} rows REGEX "^commit [0-9a-f]+")
    if(rows MATCHES "^commit ([0-9a-f]+)")
      set(b ${CMAKE_MATCH_1})
    endif()
  endif()
  if(b STREQUAL "")
    set(${why} "no commit is recorded in ${record}" PARENT_SCOPE)
    return()
  endif()
  if(NOT git OR NOT EXISTS ${src}/.git)
    set(${why} "there is no git history here (an archive?)" PARENT_SCOPE)
    return()
  endif()
  execute_process(COMMAND ${git} -C ${src} merge-base --is-ancestor ${b} HEAD
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(rc EQUAL 0)
    set(${base} ${b} PARENT_SCOPE)
    return()
  endif()
  execute_process(COMMAND ${git} -C ${src} rev-parse --is-shallow-repository
                  OUTPUT_VARIABLE shallow OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(shallow STREQUAL "true")
    set(${why} "the commit ${b} is not in this shallow clone" PARENT_SCOPE)
  else()
    set(${why} "the commit ${b} is not behind HEAD" PARENT_SCOPE)
  endif()
endfunction()

# The choice of the "changed" mode, made once per configuration (for the
# test files, then for the benchmarks) and kept in global properties: the
# mode (all, or changed where a base is found), the base, why there is none,
# whether the recorded flags count (not with an explicit base), the
# recorded hashes and the files of the tree whose closure changed.
function(orv_alone_choose)
  get_property(chosen GLOBAL PROPERTY ORV_ALONE_CHOSEN)
  if(chosen)
    return()
  endif()
  set_property(GLOBAL PROPERTY ORV_ALONE_CHOSEN TRUE)
  set(mode all)
  set(base "")
  set(why "")
  set(compare_flags FALSE)
  set(recorded "")
  set(dirty_files "")
  set(dirty_count 0)
  if(ORV_TESTS_ALONE STREQUAL "changed")
    set(base "${ORV_ALONE_BASE}")
    if(base STREQUAL "" AND DEFINED ENV{ORV_ALONE_BASE})
      set(base "$ENV{ORV_ALONE_BASE}")
    endif()
    find_package(Git QUIET)
    orv_alone_find_base("${GIT_EXECUTABLE}" ${CMAKE_SOURCE_DIR} ${ORV_ALONE_RECORD} "${base}" base why)
    if(base STREQUAL "")
      message(STATUS "Compile-alone check: every test file is checked, since ${why}")
    else()
      set(mode changed)
      # An explicit base is taken as checked with the flags of this build;
      # the record's base comes with the flags it was checked with.
      if(ORV_ALONE_BASE STREQUAL "" AND NOT DEFINED ENV{ORV_ALONE_BASE})
        set(compare_flags TRUE)
        file(STRINGS ${ORV_ALONE_RECORD} rows REGEX "^program ")
        foreach(row IN LISTS rows)
          if(row MATCHES "^program ([^ ]+) ([0-9a-f]+)")
            list(APPEND recorded "${CMAKE_MATCH_1}=${CMAKE_MATCH_2}")
          endif()
        endforeach()
      endif()
      orv_alone_dirty_files(${GIT_EXECUTABLE} ${CMAKE_SOURCE_DIR} ${base})
    endif()
  endif()
  foreach(v mode base why compare_flags recorded dirty_files dirty_count)
    set_property(GLOBAL PROPERTY ORV_ALONE_CHOICE_${v} "${${v}}")
  endforeach()
endfunction()

# The choice in the caller's variables: mode, base, why, compare_flags,
# recorded.<program> (its recorded hash), dirty.<path>, dirty_count.
macro(orv_alone_load_choice)
  orv_alone_choose()
  foreach(_v mode base why compare_flags dirty_count)
    get_property(${_v} GLOBAL PROPERTY ORV_ALONE_CHOICE_${_v})
  endforeach()
  get_property(_rows GLOBAL PROPERTY ORV_ALONE_CHOICE_recorded)
  foreach(_row IN LISTS _rows)
    if(_row MATCHES "^([^=]+)=(.*)$")
      set(recorded.${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
    endif()
  endforeach()
  get_property(_rows GLOBAL PROPERTY ORV_ALONE_CHOICE_dirty_files)
  foreach(_row IN LISTS _rows)
    set(dirty.${_row} TRUE)
  endforeach()
endmacro()

# Whether the compile flags of a program (its hash print) differ from those
# recorded with the base (into out): where they do, all its files are
# compiled. Reads the choice loaded by orv_alone_load_choice in the caller.
function(orv_alone_flags_differ program print out)
  set(differ FALSE)
  if(mode STREQUAL "changed" AND compare_flags AND NOT "${recorded.${program}}" STREQUAL "${print}")
    set(differ TRUE)
  endif()
  set(${out} ${differ} PARENT_SCOPE)
endfunction()

# Makes the compile-alone targets of the test programs collected by
# orv_test_alone_check (called at the end of tests/CMakeLists.txt, when every
# program has its libraries), each with the files this mode checks, and
# writes the programs' fingerprints to ORV_ALONE_FINGERPRINTS (from which
# `./build.sh test-full` writes tests/alone_checked.txt).
function(orv_tests_alone_targets)
  get_property(programs GLOBAL PROPERTY ORV_ALONE_PROGRAMS)
  set(prints "")
  set(fingered ${programs})
  if(TARGET orv_header_check)
    list(APPEND fingered orv_header_check)
  endif()
  foreach(exe IN LISTS fingered)
    orv_alone_fingerprint(${exe} print.${exe})
    string(APPEND prints "program ${exe} ${print.${exe}}\n")
  endforeach()
  file(WRITE ${ORV_ALONE_FINGERPRINTS} "${prints}")

  orv_alone_load_choice()

  set(total 0)
  set(checked 0)
  set(whole "")
  foreach(exe IN LISTS programs)
    get_property(srcs GLOBAL PROPERTY ORV_ALONE_SRCS_${exe})
    list(LENGTH srcs n)
    math(EXPR total "${total} + ${n}")
    orv_alone_flags_differ(${exe} ${print.${exe}} differ)
    if(differ)
      list(APPEND whole ${exe})
    elseif(mode STREQUAL "changed")
      set(picked "")
      foreach(src IN LISTS srcs)
        file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
        if(dirty.${rel})
          list(APPEND picked ${src})
        endif()
      endforeach()
      set(srcs "${picked}")
    endif()
    list(LENGTH srcs n)
    math(EXPR checked "${checked} + ${n}")
    if(n GREATER 0)
      orv_test_alone_target(${exe} "${srcs}")
    endif()
  endforeach()
  # The headers that no source includes first, each compiled alone
  # (orv_header_check in tests/CMakeLists.txt): the same choice, a header's
  # check left out (its file made a header only) where its own closure
  # did not change.
  if(TARGET orv_header_check)
    get_target_property(hsrcs orv_header_check SOURCES)
    list(LENGTH hsrcs hn)
    set(hchecked ${hn})
    orv_alone_flags_differ(orv_header_check ${print.orv_header_check} differ)
    if(differ)
      list(APPEND whole orv_header_check)
    elseif(mode STREQUAL "changed")
      set(hchecked 0)
      foreach(src IN LISTS hsrcs)
        file(RELATIVE_PATH h ${CMAKE_CURRENT_BINARY_DIR}/header_check ${src})
        string(REGEX REPLACE "\\.cpp$" "" h "${h}")
        if(dirty.${h})
          math(EXPR hchecked "${hchecked} + 1")
        else()
          set_source_files_properties(${src} PROPERTIES HEADER_FILE_ONLY ON)
        endif()
      endforeach()
    endif()
  endif()
  if(mode STREQUAL "changed")
    if(TARGET orv_header_check)
      message(STATUS "Compile-alone check: ${hchecked} of ${hn} headers that no source includes first")
    endif()
    if(whole)
      list(JOIN whole ", " whole)
      message(STATUS "Compile-alone check: the compile flags of ${whole} differ from those recorded "
                     "in tests/alone_checked.txt: all their files are checked")
    endif()
    message(STATUS "Compile-alone check: ${checked} of ${total} files (test files, and library sources where they compile in batches), those whose includes changed since ${base} "
                   "(${dirty_count} files of the tree changed or include a changed one)")
  endif()
endfunction()

# The benchmark programs of a folder (bench/), chosen like the test files
# where they are only compiled (ORV_BENCH_COMPILE_ONLY, the CI's build) in
# the "changed" mode: a program stays in the default build where the include
# closure of one of its sources changed since the base, or its compile flags
# differ from those recorded; the others are excluded from it and remain
# targets of their own (`cmake --build build --target fft_bench`). Where
# there is no base, and in every other build, all are built. Each program's
# hash is added to ORV_ALONE_FINGERPRINTS, so the record names the flags of
# the benchmarks as well: a benchmark left out compiled at the base with the
# same flags and the same closure, so it compiles at HEAD too, and a record
# written after a build that passed still means that everything compiles.
# Programs excluded from the default build already (a benchmark whose
# library this build lacks) get no hash: nothing showed that they compile.
function(orv_bench_alone_targets dir)
  orv_alone_load_choice()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  set(prints "")
  set(total 0)
  set(built "")
  set(whole "")
  set(unrecorded 0)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    get_target_property(excluded ${t} EXCLUDE_FROM_ALL)
    if(NOT type STREQUAL "EXECUTABLE" OR excluded)
      continue()
    endif()
    math(EXPR total "${total} + 1")
    orv_alone_fingerprint(${t} print)
    string(APPEND prints "program ${t} ${print}\n")
    if(NOT ORV_BENCH_COMPILE_ONLY OR NOT mode STREQUAL "changed")
      list(APPEND built ${t})
      continue()
    endif()
    orv_alone_flags_differ(${t} ${print} differ)
    if(differ AND "${recorded.${t}}" STREQUAL "")
      math(EXPR unrecorded "${unrecorded} + 1")
      list(APPEND built ${t})
      continue()
    elseif(differ)
      list(APPEND whole ${t})
      list(APPEND built ${t})
      continue()
    endif()
    get_target_property(srcs ${t} SOURCES)
    set(changed FALSE)
    foreach(src IN LISTS srcs)
      cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${dir})
      file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
      if(dirty.${rel})
        set(changed TRUE)
      endif()
    endforeach()
    if(changed)
      list(APPEND built ${t})
    else()
      set_target_properties(${t} PROPERTIES EXCLUDE_FROM_ALL ON)
    endif()
  endforeach()
  file(APPEND ${ORV_ALONE_FINGERPRINTS} "${prints}")
  if(ORV_BENCH_COMPILE_ONLY AND mode STREQUAL "changed")
    list(LENGTH built n)
    if(unrecorded GREATER 0)
      message(STATUS "Benchmarks: ${unrecorded} programs have no hash in tests/alone_checked.txt (new, or "
                     "not compiled when it was written): they are built")
    endif()
    if(whole)
      list(JOIN whole ", " whole)
      message(STATUS "Benchmarks: the compile flags of ${whole} differ from those recorded in tests/alone_checked.txt")
    endif()
    message(STATUS "Benchmarks: ${n} of ${total} programs built, those whose includes changed since ${base} "
                   "or whose flags differ (the others: cmake --build <build> --target <name>)")
  elseif(ORV_BENCH_COMPILE_ONLY AND ORV_TESTS_ALONE STREQUAL "changed")
    message(STATUS "Benchmarks: every one is built, since ${why}")
  endif()
endfunction()
