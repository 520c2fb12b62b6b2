# Shows which test files the CI's compile-alone check picks
# (cmake/OrvTestsAlone.cmake) in a small planted repository: a test file is
# picked when it changed, is new, or includes (through any number of
# headers, beside it, from the top of the tree or from tests/) a header that
# changed or went; the others are left out. Where the recorded commit
# cannot be found (none recorded, a shallow clone, a commit not behind
# HEAD, no git history) there is no base, and the build checks every file.
# MODULE is the module, WORK a scratch folder.
cmake_policy(VERSION 3.25)
include(${MODULE})
find_program(GIT git REQUIRED)
set(root "${WORK}/alone_selection_tree")
file(REMOVE_RECURSE ${root})

function(git)
  execute_process(COMMAND ${GIT} -C ${root} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "git ${ARGN}: ${out}${err}")
  endif()
  set(git_out "${out}" PARENT_SCOPE)
endfunction()

function(put path text)
  file(WRITE ${root}/${path} "${text}")
endfunction()

# A tree as developers write it: library headers including each other by
# their path from the top, test support from tests/, a private header beside
# its source, a header reached through "../".
put(base/Strings.h "#pragma once\n#include <string>\n")
put(base/Arry.h "#pragma once\n#include \"base/Strings.h\"\n#include <vector>\n")
put(data/DataSet.h "#pragma once\n#include \"base/Arry.h\"\n")
put(data/Detail.h "#pragma once\n#include \"../base/Strings.h\"\n")
put(plot/Page.h "#pragma once\n#if defined(ORV_NEVER)\n#  include \"data/DataSet.h\"\n#endif\n")
put(tests/support/TestEnv.h "#pragma once\n#include <gtest/gtest.h>\n")
put(tests/base/Arry_test.cpp "#include \"base/Arry.h\"\n#include <gtest/gtest.h>\n")
put(tests/data/DataSet_test.cpp "#include \"data/DataSet.h\"\n#include \"support/TestEnv.h\"\n")
put(tests/data/Detail_test.cpp "#include \"data/Detail.h\"\n")
put(tests/plot/Page_test.cpp "#include \"plot/Page.h\"\n")
put(tests/plot/Alone_test.cpp "#include <gtest/gtest.h>\n")
git(init -q -b main)
git(-c user.name=t -c user.email=t@t add -A)
git(-c user.name=t -c user.email=t@t commit -q -m base)
git(rev-parse HEAD)
set(base ${git_out})

set(tests tests/base/Arry_test.cpp tests/data/DataSet_test.cpp tests/data/Detail_test.cpp
          tests/plot/Page_test.cpp tests/plot/Alone_test.cpp tests/plot/New_test.cpp)
# expect_picked(what picked...): the test files picked against base are
# exactly those given.
function(expect_picked what)
  orv_alone_dirty_files(${GIT} ${root} ${base})
  set(picked "")
  foreach(t IN LISTS tests)
    if(dirty.${t})
      list(APPEND picked ${t})
    endif()
  endforeach()
  set(want ${ARGN})
  list(SORT picked)
  list(SORT want)
  if(NOT "${picked}" STREQUAL "${want}")
    message(FATAL_ERROR "${what}: picked '${picked}', expected '${want}'")
  endif()
  message(STATUS "${what}: picks ${picked}")
endfunction()

expect_picked("nothing changed")
put(base/Strings.h "#pragma once\n#include <string_view>\n")
expect_picked("a header two levels down changed" tests/base/Arry_test.cpp tests/data/DataSet_test.cpp
              tests/data/Detail_test.cpp tests/plot/Page_test.cpp)
git(checkout -q -- .)
put(tests/support/TestEnv.h "#pragma once\n#include <gtest/gtest.h>\n#include <vector>\n")
expect_picked("test support changed" tests/data/DataSet_test.cpp)
git(checkout -q -- .)
put(tests/plot/Alone_test.cpp "#include <gtest/gtest.h>\nTEST(A, B) { std::vector<int> v; }\n")
put(tests/plot/New_test.cpp "#include <gtest/gtest.h>\n")
expect_picked("a test file changed, a new one" tests/plot/Alone_test.cpp tests/plot/New_test.cpp)
file(REMOVE ${root}/tests/plot/New_test.cpp)
git(checkout -q -- .)
git(-c user.name=t -c user.email=t@t mv data/Detail.h data/Details.h)
put(tests/data/Detail_test.cpp "#include \"data/Details.h\"\n")
expect_picked("a header renamed" tests/data/Detail_test.cpp)
git(reset -q --hard)

# The base: the record's commit when git knows it behind HEAD.
function(expect_base what record explicit want)
  file(WRITE ${root}/alone_checked.txt "${record}")
  orv_alone_find_base(${GIT} ${ARGN} ${root}/alone_checked.txt "${explicit}" found why)
  if(want STREQUAL "none" AND NOT found STREQUAL "")
    message(FATAL_ERROR "${what}: a base found (${found}) where there is none")
  elseif(NOT want STREQUAL "none" AND NOT found STREQUAL want)
    message(FATAL_ERROR "${what}: base '${found}' (${why}), expected ${want}")
  endif()
  message(STATUS "${what}: ${found}${why}")
endfunction()
put(base/Strings.h "#pragma once\n#include <string_view>\n")
git(-c user.name=t -c user.email=t@t commit -q -am next)
git(rev-parse HEAD)
set(next ${git_out})
expect_base("the recorded commit" "# c\ncommit ${base}\nprogram a 00\n" "" ${base} ${root})
expect_base("an explicit commit" "commit ${base}\n" "${next}" ${next} ${root})
expect_base("no record" "" "" none ${root})
expect_base("a commit git does not know" "commit 0123456789abcdef0123456789abcdef01234567\n" "" none ${root})
git(checkout -q -b side ${base})
put(base/Arry.h "#pragma once\n")
git(-c user.name=t -c user.email=t@t commit -q -am side)
git(rev-parse HEAD)
set(side ${git_out})
git(checkout -q main)
expect_base("a commit not behind HEAD" "commit ${side}\n" "" none ${root})
execute_process(COMMAND ${GIT} clone -q --depth 1 file://${root} ${root}-shallow)
expect_base("a shallow clone" "commit ${base}\n" "" none ${root}-shallow)
file(REMOVE_RECURSE ${root}/.git)
expect_base("an archive" "commit ${base}\n" "" none ${root})
file(REMOVE_RECURSE ${root} ${root}-shallow)
