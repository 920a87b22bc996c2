# Helpers that keep every folder's CMakeLists.txt a few lines long.

# game_check_pch(TARGET): in the test command's clang pass (GAME_COMPILE_CHECK)
# the libraries, fuzz harnesses and benchmarks compile over one precompiled
# header of the standard library. That pass stops after clang's checks, so
# parsing is nearly all of its work, and the standard headers were about
# two fifths of a unit's (a battle unit: 4.4 CPU-seconds alone, 2.7 over the
# header). Clang accepts it in a target whose definitions differ, as long as
# the language and code options match, which they do there (game_options).
# The libraries of a clang fuzz build (the test command's build/fuzz-ci,
# scripts/fuzz.sh's build/fuzz) compile over it too: clang instantiates the
# header's templates once, in the header (CMake passes
# -fpch-instantiate-templates), and an unoptimised unit was mostly parsing
# and generating those again. The test command's fuzz build cost about a
# quarter less so (two cold builds of each side by side). The fuzz
# harnesses themselves build with libFuzzer's own flags and compile
# without it. The sanitized build keeps compiling without one: there code
# generation dominates, and the same header saved GCC 4% of a unit for 9
# CPU-seconds to build it.
function(game_check_pch target)
  if(NOT GAME_COMPILE_CHECK AND NOT (GAME_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang"))
    return()
  endif()
  if(NOT TARGET game_check_pch)
    set(_src ${CMAKE_BINARY_DIR}/game_check_pch.cpp)
    file(WRITE ${_src} "// only here to own the clang pass's precompiled header\n")
    add_library(game_check_pch OBJECT ${_src})
    target_link_libraries(game_check_pch PRIVATE game_options)
    # Without its headers' times in it the header is the same file in every
    # build folder, so the compiler cache keeps the units that read it (the
    # fuzz build's libraries) across folders and clones.
    target_compile_options(game_check_pch PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
    target_precompile_headers(game_check_pch PRIVATE
      <algorithm> <array> <atomic> <cstdint> <cstdio> <cstdlib> <cstring> <deque>
      <functional> <list> <map> <memory> <mutex> <optional> <string> <string_view>
      <unordered_map> <vector>)
  endif()
  target_precompile_headers(${target} REUSE_FROM game_check_pch)
endfunction()

# game_library(NAME [SEPARATE file ...] [DEPS ...] [ONLY file ... | EXCEPT file ...]): a static library of
# every .cpp in the calling folder (recursively), linked to the given targets.
#
# Its files compile sixteen to a unit (a unity build), as the tests do theirs
# thirty-two (see game_test): most of a library file's compile is parsing the
# same standard and SDL headers again, and a unit of eight cost about 40% less
# CPU than its files compiled one by one; two sanitized battle units of eight
# cost 21 CPU-seconds where the same files in one unit cost 14. So the
# file-local names of one library's files (anonymous namespaces, statics)
# must differ across the folder; a file whose names clash with another's and
# are not renamed is listed under SEPARATE and compiles alone.
#
# A folder that holds two libraries names the files of one under ONLY and
# leaves them out of the other with EXCEPT (file names relative to the folder).
function(game_library name)
  cmake_parse_arguments(GL "" "" "SEPARATE;DEPS;ONLY;EXCEPT" ${ARGN})
  if(GL_ONLY)
    list(TRANSFORM GL_ONLY PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE _srcs)
  else()
    file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
    foreach(_file ${GL_EXCEPT})
      list(REMOVE_ITEM _srcs ${CMAKE_CURRENT_SOURCE_DIR}/${_file})
    endforeach()
  endif()
  if(NOT _srcs)
    # A folder whose first file has not landed yet still gives a target, so
    # that others can link to it.
    set(_srcs ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${_srcs} "// no sources yet\n")
  endif()
  add_library(${name} STATIC ${_srcs})
  target_link_libraries(${name} PUBLIC game_options ${GL_DEPS})
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  foreach(_file ${GL_SEPARATE})
    set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/${_file} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
  # GCC takes a class in an included file with a member of an anonymous
  # namespace's type for a header's (see game_test); a unit shares neither.
  target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  # What a battle frame runs through (the script VM too): the sanitized build
  # keeps these at -O1 and the rest at -Og (cmake/Warnings.cmake).
  if(name MATCHES "^(game_battle.*|game_chardata|game_cpu|game_core|game_gfx|game_hud|game_input|game_audio|rollback|squirrel)$")
    set_target_properties(${name} PROPERTIES GAME_HOT_CODE ON)
  endif()
  game_checked_library(${name})
endfunction()

# game_checked_library(TARGET): a library the clang pass compiles (over its
# precompiled header); game_library() calls it, and a library made with
# add_library() of its own (the shell's) must too, or that pass never sees it.
#
# There the files compile eight to a unit, not sixteen as in the other
# builds, so a file that leans on an include or a `using namespace` of a
# neighbour in the other builds' units fails here at once, not after the
# next regrouping (a file added to the folder) far from the file at fault,
# unless that neighbour is one of the seven sharing its unit here. Each file
# alone caught every such lean, but over the precompiled header and stopping
# after clang's checks most of a file's check is reading our headers again:
# 10.1 CPU-minutes of the cold test command alone, 6.5 in units of four, 5.3
# in units of eight (one cold pass each, on the same loaded machine). The
# precompiled header stands in for the standard headers it holds, so a
# missing standard include is not caught here.
function(game_checked_library name)
  game_check_pch(${name})
  get_target_property(_unity ${name} UNITY_BUILD)
  if(GAME_COMPILE_CHECK AND _unity)
    set_target_properties(${name} PROPERTIES UNITY_BUILD_BATCH_SIZE 8)
  endif()
  # One target that builds every library: the clang check in CI compiles
  # just these and the fuzz targets.
  if(NOT TARGET game_libraries)
    add_custom_target(game_libraries)
  endif()
  add_dependencies(game_libraries ${name})
endfunction()

# The environment every test process runs in: headless video and audio,
# Mesa's software rasteriser on the calling thread, and its shader cache in
# the build folder (see scripts/test.sh for why).
set(GAME_TEST_ENVIRONMENT
  "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy;LP_NUM_THREADS=0;MESA_SHADER_CACHE_DIR=${CMAKE_BINARY_DIR}/mesa-shader-cache;mesa_glthread=false")
# AddressSanitizer's options for a test that sets its own: a 16 MB
# quarantine instead of 256 MB (scripts/test.sh says why).
set(GAME_TEST_ASAN_OPTIONS "abort_on_error=1:quarantine_size_mb=16:intercept_tls_get_addr=0")

# game_test(NAME [SHARDS n] [BATCH n] [ALONE case ...] [DEPS ...]): one GoogleTest
# executable from every .cpp in the calling folder, registered with CTest.
#
# The cases run a shard at a time (GoogleTest's GTEST_TOTAL_SHARDS), one
# process per shard, not one process per case: a sanitized process that loads
# SDL, Mesa and OpenAL costs about a CPU-second to start and to leak-check at
# exit, more than most cases take, and per-case processes were the larger
# part of the test command's CPU time. The default is one shard per eight
# source files, so the process count grows with the folder, not with its
# cases (at one per four, the shards' start-ups and exits alone cost most of
# a CPU-minute); SHARDS sets it for an executable whose cases are slow. A failing
# case is named in GoogleTest's summary of its shard's output, and under
# the shard's name in CTest's.
#
# KEEP_GL_DRIVER holds Mesa's DRI driver loaded for the whole process
# (tests/support/keep_gl_driver_loaded.cpp), for executables whose cases
# start and stop video: without it each such case needs a process of its own
# for the leak check at exit. Where the driver is not found, they get one.
#
# A case named under ALONE ("Suite.Case") runs in a process of its own,
# registered as a CTest test of the same name, which the calling folder can
# give properties of its own (set_tests_properties). The shards skip it.
# PER_CASE keeps every case of the executable in a process of its own, for
# cases that cannot share one (see tests/app).
#
# The test code itself builds unoptimised (-O0) over precompiled GoogleTest
# headers: a sanitized -O2 compile of gtest's templates cost three times as
# much, -Og still a third more than -O0, and test code is not what the
# optimiser should vouch for. Under the sanitizers it keeps AddressSanitizer
# but not the undefined-behaviour checks, a fifth of its compile: those guard
# the code under test, which keeps the build type's flags and both
# sanitizers (it comes from the libraries).
#
# The files also compile thirty-two to a unit (a unity build): a short test
# file cost ten CPU-seconds alone, most of it loading the precompiled header
# and generating GoogleTest's own code again, and about a third of that in a
# unit of eight; sixteen saved some 150 CPU-seconds more of the cold test
# command, and two battle test units of sixteen cost 87 CPU-seconds where
# the same files in one unit cost 67. So the file-local helpers of one folder's tests (in anonymous
# namespaces, statics) need names of their own across the folder, and a
# macro a file defines is undefined at its end; a file whose helpers clash
# with another's and are not renamed is listed under SEPARATE (file names
# relative to the folder) and compiles alone, and BATCH n sets a smaller
# unit for a folder whose files clash in several places.
function(game_test name)
  cmake_parse_arguments(GT "PER_CASE;KEEP_GL_DRIVER" "SHARDS;BATCH" "ALONE;SEPARATE;DEPS" ${ARGN})
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name} ${_srcs})
  if(NOT GT_BATCH)
    set(GT_BATCH 32)
  endif()
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${GT_BATCH})
  foreach(_file ${GT_SEPARATE})
    set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/${_file} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
  # In a unit every test file is an included file, where GCC warns of a
  # class deriving from one in an anonymous namespace (a test fixture) as it
  # would in a header; here it is not shared by other units.
  # GCC takes a class in an included file with a member of an anonymous
  # namespace's type for a header's (see game_test); a unit shares neither.
  target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  target_link_libraries(${name} PRIVATE game_options game_test_support ${GT_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  game_test_code_flags(${name})
  if(GT_KEEP_GL_DRIVER)
    # Every Mesa DRI driver is one shared file under several names.
    find_file(GAME_GL_DRIVER swrast_dri.so
      PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/dri /usr/lib64/dri /usr/lib/dri NO_DEFAULT_PATH)
    if(GAME_GL_DRIVER)
      set(_keep ${CMAKE_SOURCE_DIR}/tests/support/keep_gl_driver_loaded.cpp)
      target_sources(${name} PRIVATE ${_keep})
      set_source_files_properties(${_keep} TARGET_DIRECTORY ${name} PROPERTIES
        SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON
        COMPILE_DEFINITIONS GAME_GL_DRIVER="${GAME_GL_DRIVER}")
      target_link_libraries(${name} PRIVATE ${CMAKE_DL_LIBS})
    else()
      set(GT_PER_CASE ON)
    endif()
  endif()
  if(GT_PER_CASE)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "${GAME_TEST_ENVIRONMENT}")
    return()
  endif()
  if(NOT GT_SHARDS)
    list(LENGTH _srcs _files)
    math(EXPR GT_SHARDS "(${_files} + 7) / 8")
  endif()
  set(_filter "*")
  foreach(_case ${GT_ALONE})
    add_test(NAME ${_case} COMMAND ${name} --gtest_filter=${_case})
    set_tests_properties(${_case} PROPERTIES ENVIRONMENT "${GAME_TEST_ENVIRONMENT}")
    if(_filter STREQUAL "*")
      set(_filter "*-${_case}")
    else()
      string(APPEND _filter ":${_case}")
    endif()
  endforeach()
  math(EXPR _last "${GT_SHARDS} - 1")
  foreach(_i RANGE ${_last})
    set(_test ${name}.shard${_i})
    add_test(NAME ${_test} COMMAND ${name} --gtest_filter=${_filter})
    set_tests_properties(${_test} PROPERTIES ENVIRONMENT
      "${GAME_TEST_ENVIRONMENT};GTEST_TOTAL_SHARDS=${GT_SHARDS};GTEST_SHARD_INDEX=${_i}")
  endforeach()
endfunction()

# game_test_code_flags(TARGET [OWN_PCH]): the fast-compile flags of test code
# (above), for test executables not made by game_test() too.
#
# Every test executable loads one precompiled header, built once by
# game_test_pch: each building its own cost most of a CPU-minute apiece
# under the sanitizers. A header is only valid for the flags it was built
# with, so game_test_pch carries what every game_test() executable has
# (game_options, GoogleTest's targets, GAME_TEST_CODE_OPTIONS and the definitions below); the
# libraries a test links add include folders, which do not change what the
# header reads. A definition does (GCC refuses the header when one differs,
# and the C library's headers test SDL's _REENTRANT), so every test
# executable gets the same ones, whether it links SDL or not. CMake
# passes GCC -Winvalid-pch, so with GAME_WERROR a header that stops matching
# fails the build instead of being parsed again in silence. An executable
# whose flags cannot match passes OWN_PCH and builds a header of its own.
set(GAME_TEST_CODE_OPTIONS -O0)
function(game_test_code_flags target)
  cmake_parse_arguments(GTC "OWN_PCH" "" "" ${ARGN})
  target_compile_options(${target} PRIVATE ${GAME_TEST_CODE_OPTIONS})
  set_target_properties(${target} PROPERTIES GAME_TEST_CODE ON)
  game_test_definitions(${target})
  if(GTC_OWN_PCH)
    game_test_pch_headers(${target})
    return()
  endif()
  if(NOT TARGET game_test_pch)
    set(_src ${CMAKE_BINARY_DIR}/game_test_pch.cpp)
    file(WRITE ${_src} "// only here to own the test executables' precompiled header\n")
    add_library(game_test_pch OBJECT ${_src})
    target_link_libraries(game_test_pch PRIVATE game_options GTest::gtest GTest::gtest_main GTest::gmock)
    game_test_definitions(game_test_pch)
    set_target_properties(game_test_pch PROPERTIES GAME_TEST_CODE ON)
    target_compile_options(game_test_pch PRIVATE ${GAME_TEST_CODE_OPTIONS} $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    game_test_pch_headers(game_test_pch)
  endif()
  target_precompile_headers(${target} REUSE_FROM game_test_pch)
endfunction()

# game_tool_code_flags(): the tools under tools/ (the data set's writers, the
# fixtures' writers the tests share, the script shell, the netcode arena)
# compile as test code does in the sanitized build (game_test_code_flags):
# unoptimised, with AddressSanitizer but not the undefined-behaviour checks.
# They are not the game, and what they write is checked by the tests that
# read it; the libraries they call keep their own flags. Their 33 files
# compile one by one: this way they cost 141 CPU-seconds instead of 202 (on
# a loaded machine). Called once, after every folder is in.
function(game_tool_code_flags)
  if(NOT GAME_SANITIZE)
    return()
  endif()
  file(GLOB _dirs LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/tools/*)
  foreach(_dir ${_dirs})
    if(NOT EXISTS ${_dir}/CMakeLists.txt)
      continue()
    endif()
    get_property(_targets DIRECTORY ${_dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(_target ${_targets})
      get_target_property(_type ${_target} TYPE)
      if(_type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
        set_target_properties(${_target} PROPERTIES GAME_TEST_CODE ON)
        target_compile_options(${_target} PRIVATE ${GAME_TEST_CODE_OPTIONS})
      endif()
    endforeach()
  endforeach()
endfunction()

# Where a test finds the sources, the build and the demo data.
function(game_test_definitions target)
  target_compile_definitions(${target} PRIVATE
    GAME_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    GAME_BINARY_DIR="${CMAKE_BINARY_DIR}"
    GAME_DATA_ROOT="${GAME_DATA_ROOT}"
    _REENTRANT)
endfunction()

# The headers of the test code's precompiled header.
function(game_test_pch_headers target)
  target_precompile_headers(${target} PRIVATE
    <gtest/gtest.h> <gmock/gmock.h>
    <algorithm> <cstdint> <cstring> <functional> <map> <memory> <string> <vector>)
endfunction()

# game_benchmark(NAME SOURCES ... DEPS ...): a Google Benchmark executable.
# Its sources compile as NAME_objects, which the bench_objects target
# gathers, and bench_all gathers the linked programs: the test command
# builds them in its clang pass only, where they link but never run (a
# bench is timed in Release, never under the sanitizers), and options a
# bench needs for its sources go on NAME_objects.
function(game_benchmark name)
  cmake_parse_arguments(GB "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name}_objects OBJECT ${GB_SOURCES})
  target_link_libraries(${name}_objects PUBLIC game_options ${GB_DEPS} benchmark::benchmark)
  game_check_pch(${name}_objects)
  # The sanitized build links every benchmark so that one which stops
  # linking fails the test command, and runs none: there a bench compiles
  # as test code does (unoptimised, no undefined-behaviour checks).
  if(GAME_SANITIZE)
    target_compile_options(${name}_objects PRIVATE ${GAME_TEST_CODE_OPTIONS})
    set_target_properties(${name}_objects PROPERTIES GAME_TEST_CODE ON)
  endif()
  add_executable(${name})
  target_link_libraries(${name} PRIVATE ${name}_objects benchmark::benchmark_main)
  game_lto_link(${name})
  if(NOT TARGET bench_objects)
    add_custom_target(bench_objects)
    add_custom_target(bench_all)
  endif()
  add_dependencies(bench_objects ${name}_objects)
  add_dependencies(bench_all ${name})
endfunction()

# game_benchmark_data(NAME): a bench that reads the demo data set when it
# runs. The clang pass links the benches without running them, and builds
# no data there.
function(game_benchmark_data name)
  if(NOT GAME_COMPILE_CHECK)
    add_dependencies(${name} demo_data)
  endif()
endfunction()

# game_fuzzer(NAME SOURCES ... DEPS ...): a fuzz target. With clang and
# GAME_FUZZ it is a libFuzzer binary; otherwise it links a small driver that
# feeds it seeded random inputs (and any files named on its command line), and
# that run is a CTest test, so every build at least exercises the target.
# Its inputs live beside its source, found by name so that a new target needs
# no more than this call:
#   corpus/NAME/       seed files made by our writers (scripts/fuzz-seeds.sh)
#   regressions/NAME/  every input a fuzzer ever crashed on, kept for good
#   NAME.dict          libFuzzer dictionary, where the format has keywords
# The smoke run replays both folders before its random inputs (RUNS of them,
# 3000 unless a slow harness asks for fewer to keep its run a few seconds
# under the sanitizers); scripts/fuzz.sh reads the list written to
# fuzz_targets/ in the build folder. The smoke run also replays
# fuzz_out/NAME/corpus of its own build folder: the test command's short
# searches (scripts/test.sh) grow it without the sanitizers, which the
# replay then holds every input they found to.
function(game_fuzzer name)
  cmake_parse_arguments(GF "" "RUNS" "SOURCES;DEPS" ${ARGN})
  if(NOT GF_RUNS)
    set(GF_RUNS 3000)
  endif()
  set(_corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
  set(_regressions ${CMAKE_CURRENT_SOURCE_DIR}/regressions/${name})
  set(_dict ${CMAKE_CURRENT_SOURCE_DIR}/${name}.dict)
  if(GAME_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_executable(${name} ${GF_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    # The driver is the same for every target: compiled once, not once each.
    if(NOT TARGET game_fuzz_replay_main)
      add_library(game_fuzz_replay_main OBJECT ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
      target_link_libraries(game_fuzz_replay_main PRIVATE game_options)
      game_check_pch(game_fuzz_replay_main)
    endif()
    # The harness compiles apart from its link, so that a build which only
    # checks that the code compiles (the test command's clang pass) can
    # leave out the links: fuzz_objects.
    add_library(${name}_objects OBJECT ${GF_SOURCES})
    target_link_libraries(${name}_objects PUBLIC game_options ${GF_DEPS})
    game_check_pch(${name}_objects)
    add_executable(${name} $<TARGET_OBJECTS:game_fuzz_replay_main>)
    target_link_libraries(${name} PRIVATE ${name}_objects)
    add_test(NAME fuzz_${name} COMMAND ${name} --runs ${GF_RUNS} ${_corpus} ${_regressions}
             ${CMAKE_BINARY_DIR}/fuzz_out/${name}/corpus)
    if(NOT TARGET fuzz_objects)
      add_custom_target(fuzz_objects)
      add_dependencies(fuzz_objects game_fuzz_replay_main)
    endif()
    add_dependencies(fuzz_objects ${name}_objects)
  endif()
  target_link_libraries(${name} PRIVATE game_options ${GF_DEPS})
  if(NOT TARGET fuzz_all)
    add_custom_target(fuzz_all)
  endif()
  add_dependencies(fuzz_all ${name})
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzz_targets/${name}.txt
    CONTENT "$<TARGET_FILE:${name}>\n${_corpus}\n${_regressions}\n${_dict}\n")
endfunction()

# game_data_step(NAME COMMAND ... DEPENDS ... [FOLDERS ...]): one step of the
# demo data build. It reruns when its tool or listed sources change; the
# demo_data target depends on every step. FOLDERS are made before COMMAND
# runs (with the data root, in the same mkdir).
function(game_data_step name)
  cmake_parse_arguments(GD "" "" "COMMAND;DEPENDS;FOLDERS" ${ARGN})
  set(_stamp ${CMAKE_BINARY_DIR}/data_stamps/${name}.stamp)
  # mkdir and touch, not `cmake -E`: a cmake process costs about a fifth of
  # a CPU-second to start here, twice per step, and the data set has about
  # a hundred steps.
  add_custom_command(OUTPUT ${_stamp}
    COMMAND mkdir -p ${GAME_DATA_ROOT} ${CMAKE_BINARY_DIR}/data_stamps ${GD_FOLDERS}
    COMMAND ${GD_COMMAND}
    COMMAND touch ${_stamp}
    DEPENDS ${GD_DEPENDS}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    COMMENT "Demo data: ${name}"
    VERBATIM)
  add_custom_target(data_${name} DEPENDS ${_stamp})
  add_dependencies(demo_data data_${name})
endfunction()

# game_data_copy(NAME SOURCE DEST): a data step that copies SOURCE as it is
# to DEST (a path under the data root), with cp rather than `cmake -E copy`
# (a cmake start per file; see game_data_step).
function(game_data_copy name source dest)
  get_filename_component(_folder ${GAME_DATA_ROOT}/${dest} DIRECTORY)
  game_data_step(${name} FOLDERS ${_folder}
    COMMAND cp ${source} ${GAME_DATA_ROOT}/${dest}
    DEPENDS ${source})
endfunction()
