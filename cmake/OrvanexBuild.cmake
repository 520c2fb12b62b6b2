# Shared build rules: compiler flags, one static library per folder,
# one GoogleTest executable per tested folder.

# Results must not depend on the machine: no contraction into FMA,
# no -ffast-math, no -march=native.
add_compile_options(-Wall -Wextra -Wno-unused-parameter -ffp-contract=off)
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  # The sanitizer build only runs tests: -O1 compiles faster and keeps
  # the reports exact.
  if(ORV_SANITIZE)
    set(CMAKE_CXX_FLAGS_RELEASE "-O1")
    set(CMAKE_C_FLAGS_RELEASE "-O1")
  else()
    set(CMAKE_CXX_FLAGS_RELEASE "-O2")
    set(CMAKE_C_FLAGS_RELEASE "-O2")
  endif()
endif()

if(ORV_SANITIZE)
  set(ORV_SAN_FLAGS -fsanitize=address,undefined,float-cast-overflow
                    -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${ORV_SAN_FLAGS})
  add_link_options(${ORV_SAN_FLAGS})
endif()

# orv_library(NAME folder [LINK lib...]): every .cpp directly in the folder
# (windows live in a win/ subfolder and get a library of their own).
function(orv_library name)
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  if(ARG_LINK)
    target_link_libraries(${name} PUBLIC ${ARG_LINK})
  endif()
endfunction()

# orv_tests(folder LINK libs... [QT]): tests/<folder>/*_test.cpp become one
# executable <folder>_tests, registered with CTest test by test.
function(orv_tests folder)
  cmake_parse_arguments(ARG "QT" "" "LINK" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*_test.cpp)
  if(NOT srcs)
    return()
  endif()
  string(REPLACE "/" "_" exe "${folder}_tests")
  if(ARG_QT)
    add_executable(${exe} ${srcs} ${CMAKE_SOURCE_DIR}/tests/support/gui_test_main.cpp)
    target_link_libraries(${exe} PRIVATE orv_testsupport ${ARG_LINK} Qt6::Widgets Qt6::Test GTest::gtest GTest::gmock)
  else()
    add_executable(${exe} ${srcs} ${CMAKE_SOURCE_DIR}/tests/support/test_main.cpp)
    target_link_libraries(${exe} PRIVATE orv_testsupport ${ARG_LINK} GTest::gtest GTest::gmock)
  endif()
  target_include_directories(${exe} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  gtest_discover_tests(${exe} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  set_property(GLOBAL APPEND PROPERTY ORV_TEST_EXES ${exe})
endfunction()
