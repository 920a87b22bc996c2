# Helpers that keep every folder's CMakeLists.txt a few lines long.

# game_library(NAME [DEPS ...]): a static library of every .cpp in the
# calling folder (recursively), linked to the given targets.
function(game_library name)
  cmake_parse_arguments(GL "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(NOT _srcs)
    # A folder whose first file has not landed yet still gives a target, so
    # that others can link to it.
    set(_srcs ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${_srcs} "// no sources yet\n")
  endif()
  add_library(${name} STATIC ${_srcs})
  target_link_libraries(${name} PUBLIC game_options ${GL_DEPS})
endfunction()

# game_test(NAME [SHARDS n] [DEPS ...]): one GoogleTest executable from every
# .cpp in the calling folder, registered with CTest as SHARDS tests (default
# 3), each running its share of the cases in one process.
#
# Why not one CTest test per case: a sanitized process that loads SDL, Mesa
# and OpenAL costs about a CPU-second to start and to leak-check at exit, more
# than most cases take, so per-case processes were most of the test run's CPU.
# Shards keep a long executable from holding up a parallel run. A failing case
# is still named, in gtest's own summary of the shard's output.
#
# The test code itself builds at -Og over precompiled GoogleTest headers: a
# sanitized -O2 compile of gtest's templates cost four times as much, and
# test code is not what the optimiser should vouch for. The code under test
# keeps the build type's flags (it comes from the libraries).
set(GAME_TEST_ENVIRONMENT
  "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy;LP_NUM_THREADS=0;MESA_SHADER_CACHE_DISABLE=true;mesa_glthread=false")
function(game_test name)
  cmake_parse_arguments(GT "" "SHARDS" "DEPS" ${ARGN})
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  if(NOT GT_SHARDS)
    set(GT_SHARDS 3)
  endif()
  add_executable(${name} ${_srcs})
  target_link_libraries(${name} PRIVATE game_options ${GT_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    GAME_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    GAME_BINARY_DIR="${CMAKE_BINARY_DIR}"
    GAME_DATA_ROOT="${GAME_DATA_ROOT}")
  game_test_code_flags(${name})
  # Mesa's EGL driver leaks a little each time SDL loads and unloads it. With
  # several windows opened and closed in one process, the leak check ran after
  # the driver was gone and saw its blocks with no module name, which no
  # suppression can match; held loaded for the whole process they stay
  # attributed to it (scripts/lsan.supp).
  find_library(GAME_MESA_EGL_DRIVER NAMES libEGL_mesa.so.0 EGL_mesa)
  if(GAME_MESA_EGL_DRIVER)
    target_link_libraries(${name} PRIVATE -Wl,--no-as-needed ${GAME_MESA_EGL_DRIVER} -Wl,--as-needed)
  endif()
  math(EXPR _last "${GT_SHARDS} - 1")
  foreach(i RANGE ${_last})
    if(GT_SHARDS EQUAL 1)
      set(_test ${name})
    else()
      set(_test ${name}.${i})
    endif()
    add_test(NAME ${_test} COMMAND ${name})
    set_tests_properties(${_test} PROPERTIES ENVIRONMENT
      "${GAME_TEST_ENVIRONMENT};GTEST_TOTAL_SHARDS=${GT_SHARDS};GTEST_SHARD_INDEX=${i}")
  endforeach()
endfunction()

# game_test_code_flags(TARGET): the fast-compile flags of test code (above),
# for test executables not made by game_test().
function(game_test_code_flags target)
  target_compile_options(${target} PRIVATE -Og)
  target_precompile_headers(${target} PRIVATE
    <gtest/gtest.h> <gmock/gmock.h>
    <algorithm> <cstdint> <cstring> <functional> <map> <memory> <string> <vector>)
endfunction()

# game_benchmark(NAME SOURCES ... DEPS ...): a Google Benchmark executable.
function(game_benchmark name)
  cmake_parse_arguments(GB "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${GB_SOURCES})
  target_link_libraries(${name} PRIVATE game_options ${GB_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# game_fuzzer(NAME SOURCES ... DEPS ...): a fuzz target. With clang and
# GAME_FUZZ it is a libFuzzer binary; otherwise it links a small driver that
# feeds it seeded random inputs (and any files named on its command line), and
# that run is a CTest test, so every build at least exercises the target.
function(game_fuzzer name)
  cmake_parse_arguments(GF "" "" "SOURCES;DEPS" ${ARGN})
  if(GAME_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_executable(${name} ${GF_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${name} ${GF_SOURCES} ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
    add_test(NAME fuzz_${name} COMMAND ${name} --runs 3000)
  endif()
  target_link_libraries(${name} PRIVATE game_options ${GF_DEPS})
endfunction()

# game_data_step(NAME COMMAND ... DEPENDS ...): one step of the demo data
# build. It reruns when its tool or listed sources change; the demo_data
# target depends on every step.
function(game_data_step name)
  cmake_parse_arguments(GD "" "" "COMMAND;DEPENDS" ${ARGN})
  set(_stamp ${CMAKE_BINARY_DIR}/data_stamps/${name}.stamp)
  add_custom_command(OUTPUT ${_stamp}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${GAME_DATA_ROOT} ${CMAKE_BINARY_DIR}/data_stamps
    COMMAND ${GD_COMMAND}
    COMMAND ${CMAKE_COMMAND} -E touch ${_stamp}
    DEPENDS ${GD_DEPENDS}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    COMMENT "Demo data: ${name}"
    VERBATIM)
  add_custom_target(data_${name} DEPENDS ${_stamp})
  add_dependencies(demo_data data_${name})
endfunction()
