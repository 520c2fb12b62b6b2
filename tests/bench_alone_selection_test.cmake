# Shows which benchmark programs the CI's compile-only build keeps in the
# default build (orv_bench_alone_targets, cmake/OrvTestsAlone.cmake), on a
# small planted project in a git repository configured as the CI does: a
# program is kept where the include closure of one of its sources changed
# since the recorded commit or its flags differ from the recorded ones; the
# others are excluded from the default build. Without a record, with every
# file chosen, or where the benchmarks are built to be run, all are kept. A
# program excluded beforehand stays so and gets no hash in the record.
# MODULE is the module, WORK a scratch folder, GENERATOR CMake's generator.
cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/guard_check_run.cmake)  # git(dir args...)
set(root "${WORK}/bench_alone_tree")
set(build "${WORK}/bench_alone_build")
file(REMOVE_RECURSE ${root} ${build})

function(put path text)
  file(WRITE ${root}/${path} "${text}")
endfunction()

# Benchmarks as the tree has them: a helper header beside them including a
# library header, one reaching a library header from the top, one with
# nothing of the tree, a program of two sources whose second source
# includes the header beside it, and one the build cannot link.
put(base/Strings.h "#pragma once\n#include <string>\n")
put(image/Frame.h "#pragma once\n#include \"base/Strings.h\"\n")
put(bench/BenchFrames.h "#pragma once\n#include \"image/Frame.h\"\n")
put(bench/frames_bench.cpp "#include \"BenchFrames.h\"\nint main() { return 0; }\n")
put(bench/strings_bench.cpp "#include \"base/Strings.h\"\nint main() { return 0; }\n")
put(bench/plain_bench.cpp "#include <vector>\nint main() { return 0; }\n")
put(bench/pipeline.cpp "int main() { return 0; }\n")
put(bench/pipe/Run.h "#pragma once\n#include \"image/Frame.h\"\n")
put(bench/pipe/Run.cpp "#include \"Run.h\"\n")
put(bench/office_bench.cpp "int main() { return 0; }\n")
put(cmake/compile_alone.sh "#!/bin/sh\n")
put(CMakeLists.txt "cmake_minimum_required(VERSION 3.25)
project(planted LANGUAGES CXX)
include(${MODULE})
add_subdirectory(bench)
")
put(bench/CMakeLists.txt [=[
orv_tests_alone_targets()
foreach(name frames_bench strings_bench plain_bench office_bench)
  add_executable(${name} ${name}.cpp)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
endforeach()
add_executable(pipeline pipeline.cpp pipe/Run.cpp)
target_include_directories(pipeline PRIVATE ${CMAKE_SOURCE_DIR})
set_target_properties(office_bench PROPERTIES EXCLUDE_FROM_ALL ON)
if(PLAIN_FLAG)
  target_compile_definitions(plain_bench PRIVATE PLAIN_FLAG)
endif()
orv_bench_alone_targets(${CMAKE_CURRENT_SOURCE_DIR})
set(kept "")
foreach(t frames_bench strings_bench plain_bench pipeline office_bench)
  get_target_property(excluded ${t} EXCLUDE_FROM_ALL)
  if(NOT excluded)
    list(APPEND kept ${t})
  endif()
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/kept.txt "${kept}")
]=])
git(${root} init -q -b main)
git(${root} add -A)
git(${root} commit -q -m base)

set(all frames_bench strings_bench plain_bench pipeline)
# expect_kept(what "cmake options" kept...): after a configuration with
# these options, the programs in the default build are exactly those given.
function(expect_kept what options)
  separate_arguments(options UNIX_COMMAND "${options}")
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${root} -B ${build} -G ${GENERATOR} -U PLAIN_FLAG -U ORV_ALONE_BASE
                          -DORV_TESTS_ALONE=changed -DORV_BENCH_COMPILE_ONLY=ON ${options}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what}: the configuration failed: ${out}${err}")
  endif()
  file(READ ${build}/kept.txt kept)
  set(want ${ARGN})
  list(SORT kept)
  list(SORT want)
  if(NOT "${kept}" STREQUAL "${want}")
    message(FATAL_ERROR "${what}: kept '${kept}', expected '${want}'\n${out}")
  endif()
  message(STATUS "${what}: keeps ${kept}")
endfunction()

# Writes the record as build.sh does after a build that passed: HEAD and
# the hashes of that configuration, then commits it.
function(record)
  git(${root} rev-parse HEAD)
  file(READ ${build}/tests_alone_flags.txt prints)
  put(tests/alone_checked.txt "# planted\ncommit ${git_out}\n${prints}")
  git(${root} add -A)
  git(${root} commit -q -m record)
endfunction()

expect_kept("no record" "" ${all})
file(STRINGS ${build}/tests_alone_flags.txt rows)
list(LENGTH rows n)
if(NOT n EQUAL 4 OR rows MATCHES "office_bench")
  message(FATAL_ERROR "the hashes of the programs built, one each, expected: ${rows}")
endif()
record()
expect_kept("nothing changed since the record" "")
expect_kept("every file chosen" "-DORV_TESTS_ALONE=all" ${all})
expect_kept("built to be run" "-DORV_BENCH_COMPILE_ONLY=OFF" ${all})
put(bench/BenchFrames.h "#pragma once\n#include \"image/Frame.h\"\n#include <vector>\n")
expect_kept("a helper header beside a benchmark changed" "" frames_bench)
git(${root} checkout -q -- .)
put(image/Frame.h "#pragma once\n#include \"base/Strings.h\"\nstruct Frame {};\n")
expect_kept("a library header changed" "" frames_bench pipeline)
git(${root} commit -q -am frame)
put(base/Strings.h "#pragma once\n#include <string_view>\n")
expect_kept("a header two levels down changed, a commit after the record" "" frames_bench strings_bench pipeline)
expect_kept("an explicit base" "-DORV_ALONE_BASE=HEAD" frames_bench strings_bench pipeline)
git(${root} checkout -q -- .)
expect_kept("the flags of one program differ from the record's" "-DPLAIN_FLAG=ON" frames_bench pipeline plain_bench)
expect_kept("an explicit base trusts the flags" "-DPLAIN_FLAG=ON -DORV_ALONE_BASE=HEAD")
put(bench/plain_bench.cpp "#include <vector>\nint main() { return 1; }\n")
expect_kept("a benchmark's own source changed" "" frames_bench plain_bench pipeline)
file(REMOVE_RECURSE ${root} ${build})
