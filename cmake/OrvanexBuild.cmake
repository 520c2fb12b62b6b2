# Shared build rules: compiler flags, one static library per folder,
# one GoogleTest executable per tested folder.

# Results must not depend on the machine: no contraction into FMA,
# no -ffast-math, no -march=native.
add_compile_options(-Wall -Wextra -Wno-unused-parameter -ffp-contract=off)
if(ORV_WERROR)
  add_compile_options(-Werror)
endif()
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  # The default build keeps its symbols and line tables for crash reports
  # (-g1: a backtrace names function, file and line); full debug info
  # (variables, types) costs a fifth of the compile time of every source.
  # The sanitizer build only runs tests: -Og compiles its batches of library
  # sources in two thirds of the time of -O1, keeps every check and the
  # reports exact, and the tests run as fast under it (the instrumentation,
  # not the optimisation, is what their time goes to).
  if(ORV_SANITIZE)
    set(CMAKE_CXX_FLAGS_RELEASE "-Og")
    set(CMAKE_C_FLAGS_RELEASE "-Og")
  else()
    set(CMAKE_CXX_FLAGS_RELEASE "-O2 -g1")
    set(CMAKE_C_FLAGS_RELEASE "-O2 -g1")
  endif()
endif()

# mold links the large test programs in a fraction of ld's time.
find_program(ORV_MOLD mold)
if(ORV_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

if(ORV_SANITIZE)
  set(ORV_SAN_FLAGS -fsanitize=address,undefined,float-cast-overflow
                    -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${ORV_SAN_FLAGS})
  add_link_options(${ORV_SAN_FLAGS})
endif()

# Runs moc for a Qt target only when its folder declares a Q_OBJECT (or
# gadget, or Qt namespace): moc on every Qt target costs a scan and a compile
# each. Editing one of these files configures again, so the first Q_OBJECT
# in a folder switches moc on by itself.
function(orv_automoc_if_needed target dir)
  get_target_property(links ${target} LINK_LIBRARIES)
  if(NOT links MATCHES "Qt6::")
    return()
  endif()
  file(GLOB files ${dir}/*.h ${dir}/*.cpp)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${files})
  foreach(f IN LISTS files)
    file(STRINGS ${f} hits REGEX "^[ \t]*(Q_OBJECT|Q_GADGET|Q_NAMESPACE)")
    if(hits)
      set_target_properties(${target} PROPERTIES AUTOMOC ON)
      return()
    endif()
  endforeach()
endfunction()

# orv_library(NAME folder [LINK lib...]): every .cpp directly in the folder
# (windows live in a win/ subfolder and get a library of their own).
function(orv_library name)
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  if(ORV_UNITY_LIBS)
    orv_unity_library(${name} ${srcs})
    # In batches a source may lean on what an earlier file of its batch
    # included: the plain batched build (the CI's) checks the sources alone,
    # as it checks the test files (orv_test_alone_check).
    if(ORV_UNITY_TESTS AND NOT ORV_SANITIZE)
      orv_test_alone_check(${name} "${srcs}")
    endif()
  endif()
  if(ARG_LINK)
    target_link_libraries(${name} PUBLIC ${ARG_LINK})
  endif()
  orv_automoc_if_needed(${name} ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

# orv_tests(folder LINK libs... [QT] [PROPERTIES "NAME value..."]): tests/<folder>/*_test.cpp become one
# executable <folder>_tests; after each link, its GoogleTest suites become
# CTest tests (OrvTestSuites.cmake). In the plain build one test
# `<folder>.all` runs all of them in one process, shuffled with the seed
# ORV_TEST_SHUFFLE_SEED, within ORV_PROGRAM_TIMEOUT seconds: so each suite is
# seen to pass whatever ran before it, and the program starts once. A suite
# that needs long is listed in ORV_SLOW_SUITES as "<folder>.<Suite>=seconds",
# with the reason beside it, and runs alone as `<folder>.<Suite>`.
# A whole program's suites took up to 510 s (align) in a random-order run of
# the tree beside busy loops on a loaded machine: it is given twice that.
set(ORV_TEST_TIMEOUT 60)
set(ORV_PROGRAM_TIMEOUT 1200)
set(ORV_TEST_SHUFFLE_SEED 1 CACHE STRING "Seed of the shuffled order in which a test program runs its suites")
# Under the sanitizers a process costs a quarter of a second to start and
# end, and a whole program runs long: there, eight suites share one, each
# suite with ORV_TEST_TIMEOUT seconds.
if(ORV_SANITIZE)
  set(ORV_SUITES_PER_RUN 8)
else()
  set(ORV_SUITES_PER_RUN all)
endif()

# Test code is compiled for a short build, not for speed: its own loops are
# small, and the code under test keeps the configuration's flags. -Og takes
# about half the time of -O2 -g for a test file (the test macros are what
# costs at -O2) and runs the tests' own loops nearly as fast as -O1; test
# failures name file and line without debug info.
# Under the sanitizers -O0 compiles a test file a quarter faster than -Og
# (the instrumented test macros are what costs there), and the code under
# test keeps -Og.
if(ORV_SANITIZE)
  set(ORV_TEST_FLAGS -O0 -g0)
else()
  set(ORV_TEST_FLAGS -Og -g0)
endif()
function(orv_test_flags target)
  target_compile_options(${target} PRIVATE ${ORV_TEST_FLAGS})
endfunction()

# orv_unity_sources(name srcs_var [batch] [skip...]): with ORV_UNITY_TESTS
# (the CI build) the test files are compiled in batches of
# ORV_UNITY_TESTS_BATCH, and with ORV_UNITY_LIBS (the CI's sanitizer build)
# the library sources in batches of ORV_UNITY_LIBS_BATCH: each batch is one
# generated file that includes them, so their headers are parsed once per
# batch. Each test file keeps its code in `namespace ORV_UNITY_ID`, defined
# apart for each file of a batch; a library's files keep their internal
# helpers apart by name. The batch files name the sources relative to the
# source tree, so a clone in another folder hits the compiler cache; a batch
# file is rewritten only when its list changes.
function(orv_unity_sources name srcs_var)
  set(batch_size ${ORV_UNITY_TESTS_BATCH})
  if(ARGC GREATER 2)
    set(batch_size ${ARGV2})
  endif()
  set(srcs ${${srcs_var}})
  list(SORT srcs)
  set(out "")
  set(text "")
  set(count 0)
  set(batch 0)
  list(LENGTH srcs total)
  foreach(src IN LISTS srcs)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
    string(APPEND text "#define ORV_UNITY_ID orv_unity_${count}\n#include \"${rel}\"\n#undef ORV_UNITY_ID\n")
    math(EXPR count "${count} + 1")
    math(EXPR total "${total} - 1")
    if(count EQUAL batch_size OR total EQUAL 0)
      set(file ${CMAKE_CURRENT_BINARY_DIR}/unity/${name}_${batch}.cpp)
      set(text "// Generated: a batch of source files compiled as one.\n${text}")
      set(old "")
      if(EXISTS ${file})
        file(READ ${file} old)
      endif()
      if(NOT old STREQUAL text)
        file(WRITE ${file} "${text}")
      endif()
      list(APPEND out ${file})
      set(text "")
      set(count 0)
      math(EXPR batch "${batch} + 1")
    endif()
  endforeach()
  set(${srcs_var} ${out} PARENT_SCOPE)
endfunction()

# orv_unity_library(target srcs...): with ORV_UNITY_LIBS the target compiles
# its sources in batches. The sources stay in the target as headers, so moc
# still finds its files and the IDE lists them; a source that cannot share a
# batch carries the source property SKIP_UNITY_BUILD_INCLUSION (set before
# the library is made) and is compiled alone.
function(orv_unity_library target)
  set(batched "")
  set(alone "")
  foreach(src IN LISTS ARGN)
    get_source_file_property(skip ${src} SKIP_UNITY_BUILD_INCLUSION)
    if(skip)
      list(APPEND alone ${src})
    else()
      list(APPEND batched ${src})
    endif()
  endforeach()
  if(NOT batched)
    return()
  endif()
  set_source_files_properties(${batched} PROPERTIES HEADER_FILE_ONLY ON)
  orv_unity_sources(${target} batched ${ORV_UNITY_LIBS_BATCH})
  target_sources(${target} PRIVATE ${batched})
  # A class in an anonymous namespace is fine in a source file; in a batch
  # the file is included, and GCC would warn as it does for headers.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
endfunction()

# orv_qt_test_macros(target): Qt's test library defines the build and source
# folders of each test program (QT_TESTCASE_BUILDDIR, QT_TESTCASE_SOURCEDIR),
# absolute paths that differ from clone to clone. The tests never use them
# (tests/unity_wrap_check.cmake), and the precompiled header must not keep
# them: a header precompiled in one clone and taken from the compiler cache by
# another would be refused for the other paths (-Winvalid-pch, an error with
# -Werror). Every Qt test program and the header's own program undefine them.
function(orv_qt_test_macros target)
  target_compile_options(${target} PRIVATE -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)
endfunction()

# orv_test_pch_qt(name headers...): the Qt test programs share one
# precompiled header of what they include most: the test framework, the
# standard and Qt headers, no header of the program, whose own code compiles
# without it. The header is made by a small program of its own, compiled with
# the Qt test programs' flags (a precompiled header made with other flags is
# refused, and -Werror makes that an error); each Qt test program reuses it
# (orv_tests).
function(orv_test_pch_qt name)
  set(src ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  if(NOT EXISTS ${src})
    file(WRITE ${src} "int main() { return 0; }\n")
  endif()
  add_executable(${name} ${src})
  target_precompile_headers(${name} PRIVATE ${ARGN})
  target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  # The support libraries bring what every test program gets from them
  # (OpenMP, Qt's definitions).
  target_link_libraries(${name} PRIVATE orv_testsupport_qt orv_testsupport Qt6::Widgets Qt6::Test GTest::gtest)
  orv_test_flags(${name})
  orv_qt_test_macros(${name})
endfunction()

# orv_test_alone_check(exe srcs): in batches, a test file may use what the
# shared precompiled header or an earlier file of its batch included, and
# still compile there. The plain build (the CI's) therefore checks test
# files alone too, with the flags of its program and without that header:
# the target <exe>_alone compiles each file as a syntax check
# (cmake/compile_alone.sh; a few seconds each, no code made) and fails like a
# compile. Which files it checks, all or those whose includes changed since
# the last full check, ORV_TESTS_ALONE decides (OrvTestsAlone.cmake, where
# the targets are made once every program has its libraries). A file that
# includes <gtest/gtest.h> itself, as nearly all do, is checked with a header
# precompiled of that include alone, which is then no more than the file
# includes anyway; the others are parsed whole. Each check runs again only
# when its file or a header it includes changes. The checks belong to the
# whole build (`cmake --build`, the CI's); building one test program alone
# leaves them out.
function(orv_test_alone_check exe srcs)
  set_property(GLOBAL APPEND PROPERTY ORV_ALONE_PROGRAMS ${exe})
  set_property(GLOBAL PROPERTY ORV_ALONE_SRCS_${exe} ${srcs})
endfunction()

function(orv_test_alone_target exe srcs)
  set(target ${exe}_alone)
  add_library(${target} OBJECT ${srcs})
  set_target_properties(${target} PROPERTIES
    CXX_COMPILER_LAUNCHER "sh;${CMAKE_SOURCE_DIR}/cmake/compile_alone.sh;${CMAKE_CXX_COMPILER_LAUNCHER}")
  # The flags as they stand at the end of the configuration.
  target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:${exe},COMPILE_OPTIONS>)
  get_target_property(type ${exe} TYPE)
  if(NOT type STREQUAL "EXECUTABLE")
    # A library's sources, with its own include folders and definitions and
    # what its libraries bring (the properties read through the expression
    # include them; the libraries' imported targets are not all seen from
    # here, so nothing is linked), and no test header.
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:${exe},COMPILE_DEFINITIONS>)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${exe},INCLUDE_DIRECTORIES>)
    return()
  endif()
  # A test program's libraries bring their include folders, definitions and
  # flags (nothing links).
  target_link_libraries(${target} PRIVATE $<TARGET_PROPERTY:${exe},LINK_LIBRARIES>)
  target_compile_definitions(${target} PRIVATE ORV_UNITY_ID=orv_test_file)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_precompile_headers(${target} PRIVATE <gtest/gtest.h>)
  foreach(src IN LISTS srcs)
    file(STRINGS ${src} own_gtest REGEX "^#include <gtest/gtest.h>" LIMIT_COUNT 1)
    if(NOT own_gtest)
      set_source_files_properties(${src} TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
endfunction()

# `orv_tests` builds every test program and nothing else (the sanitizer build
# builds only this).
if(NOT TARGET orv_tests)
  add_custom_target(orv_tests)
endif()
function(orv_tests folder)
  cmake_parse_arguments(ARG "QT" "PROPERTIES" "LINK" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*_test.cpp)
  if(NOT srcs)
    return()
  endif()
  string(REPLACE "/" "_" exe "${folder}_tests")
  set(own_srcs ${srcs})
  # The test mains live in the support libraries (compiled once each); the
  # linker takes main() from there.
  if(ORV_UNITY_TESTS)
    orv_unity_sources(${exe} srcs)
  endif()
  add_executable(${exe} ${srcs})
  if(ARG_QT)
    orv_qt_test_macros(${exe})
    if(TARGET orv_test_pch_qt)
      target_precompile_headers(${exe} REUSE_FROM orv_test_pch_qt)
    endif()
  endif()
  if(ORV_UNITY_TESTS)
    # A fixture in an anonymous namespace is fine in a test file; in a batch
    # the file is included, and GCC would warn as it does for headers.
    target_compile_options(${exe} PRIVATE -Wno-subobject-linkage)
  else()
    # Each test file wraps its code in `namespace ORV_UNITY_ID`.
    target_compile_definitions(${exe} PRIVATE ORV_UNITY_ID=orv_test_file)
  endif()
  if(ARG_QT)
    target_link_libraries(${exe} PRIVATE orv_testsupport_qt orv_testsupport ${ARG_LINK} Qt6::Widgets Qt6::Test GTest::gtest GTest::gmock)
    set(env "QT_QPA_PLATFORM=offscreen|")
  else()
    target_link_libraries(${exe} PRIVATE orv_testmain orv_testsupport ${ARG_LINK} GTest::gtest GTest::gmock)
    set(env "")
  endif()
  # OpenMP threads sleep between parallel loops, as in the program
  # (base/ompwait): libgomp's default spins each thread for 20 to 30 ms after
  # every loop, CPU time that several test processes at once take from each
  # other.
  string(APPEND env "OMP_WAIT_POLICY=PASSIVE")
  if(ORV_SANITIZE)
    # An instrumented test program holds a relocation for every global's
    # descriptor (a million and more): as a position-independent program it
    # would patch them, page by page, at each start.
    target_link_options(${exe} PRIVATE -no-pie)
  endif()
  orv_test_flags(${exe})
  add_dependencies(orv_tests ${exe})
  orv_automoc_if_needed(${exe} ${CMAKE_SOURCE_DIR}/tests/${folder})
  target_include_directories(${exe} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  if(ORV_UNITY_TESTS AND NOT ORV_SANITIZE)
    orv_test_alone_check(${exe} "${own_srcs}")
  endif()

  set(slow "")
  foreach(entry IN LISTS ORV_SLOW_SUITES)
    if(entry MATCHES "^${folder}\\.(.+)$")
      list(APPEND slow "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  string(REPLACE ";" "," slow "${slow}")
  set(suites_file ${CMAKE_CURRENT_BINARY_DIR}/${exe}_suites.cmake)
  add_custom_command(TARGET ${exe} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:${exe}> -DOUT=${suites_file}
            -DPREFIX=${folder} -DTIMEOUT=${ORV_TEST_TIMEOUT} "-DSLOW=${slow}" "-DENV=${env}"
            -DPER_RUN=${ORV_SUITES_PER_RUN} -DSEED=${ORV_TEST_SHUFFLE_SEED}
            -DPROGRAM_TIMEOUT=${ORV_PROGRAM_TIMEOUT} "-DPROPS=${ARG_PROPERTIES}"
            -P ${CMAKE_SOURCE_DIR}/cmake/OrvTestSuites.cmake
    BYPRODUCTS ${suites_file}
    VERBATIM)
  # Before the first link there is nothing to list: one test says so.
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${exe}_include.cmake)
  file(WRITE ${include_file}
    "if(EXISTS [=[${suites_file}]=])\n"
    "  include([=[${suites_file}]=])\n"
    "else()\n"
    "  add_test(${exe}_NOT_BUILT ${exe}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
  set_property(GLOBAL APPEND PROPERTY ORV_TEST_EXES ${exe})
endfunction()

# orv_passive_openmp(target): the executable's OpenMP threads sleep instead
# of spinning between parallel loops (base/ompwait/OmpWaitPolicy.cpp).
function(orv_passive_openmp target)
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:orv_ompwait>)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
endfunction()
