# Warnings and code-generation flags shared by every target of the project.
add_library(game_options INTERFACE)
target_compile_options(game_options INTERFACE
  -Wall -Wextra -Wno-unused-parameter
  # Battle state must come out bit-identical on every machine: no fused
  # multiply-add, no fast-math.
  -ffp-contract=off -fno-fast-math)
# GCC 12's flow analysis misreads inlined standard-library code once it
# optimises (std::string's operator+, vector::insert of a few bytes) and
# reports overlapping copies, overflows, over-reads (a vector compared
# through memcmp) and frees of non-heap memory that cannot happen (known
# GCC 12 false positives). They are silenced for that compiler's optimised
# builds only, so a debug build and every other compiler still report real
# ones.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(game_options INTERFACE
    $<$<NOT:$<CONFIG:Debug>>:-Wno-restrict -Wno-stringop-overflow -Wno-stringop-overread
      -Wno-free-nonheap-object>)
endif()
if(GAME_WERROR)
  target_compile_options(game_options INTERFACE -Werror)
endif()
if(GAME_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # Every library carries libFuzzer's edge counters, so the coverage a fuzz
  # target reports (and steers by) is that of the readers it calls, not only
  # of its own file. Only the targets link the fuzzer's main (game_fuzzer).
  if(GAME_FUZZ_SANITIZE)
    target_compile_options(game_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined
      -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(game_options INTERFACE -fsanitize=address,undefined)
  else()
    # The test command's short searches (scripts/test.sh): coverage alone
    # costs its unoptimised compile about half again, the sanitizers more
    # than twice that; the sanitized build then replays what they found.
    target_compile_options(game_options INTERFACE -fsanitize=fuzzer-no-link)
    # The counters' hooks, for the programs without the fuzzer's main (the
    # benchmarks).
    target_link_options(game_options INTERFACE -fsanitize=fuzzer-no-link)
  endif()
elseif(GAME_FUZZ)
  message(WARNING "GAME_FUZZ needs clang; the fuzz targets build as replay runs")
endif()
if(GAME_SANITIZE AND NOT (GAME_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang"))
  # Test code (targets marked GAME_TEST_CODE, see game_test_code_flags)
  # compiles without the undefined-behaviour checks, a fifth of its compile:
  # they guard the code under test, which keeps them. Every link has both.
  # The undefined-behaviour set leaves out pointer-overflow: it checks every
  # pointer addition for wrap-around, which only a wild offset reaches, and
  # AddressSanitizer stops the access such an offset leads to. It was a sixth
  # of a library's sanitized compile and a quarter of the script VM's.
  # It leaves out the null and alignment checks too. GCC writes the two as
  # one check before every load and store through a pointer or reference,
  # and with both gone the check goes: a battle unit compiled in 78 CPU-s
  # against 113 (side by side), the vptr check alone 3 more. A load through
  # a null pointer still stops under AddressSanitizer with its stack (its
  # SEGV report), and this game's formats are read byte by byte, on targets
  # (x86-64, arm64) whose loads take any alignment. What goes unreported is
  # a null `this` or reference never read through.
  target_compile_options(game_options INTERFACE
    -fsanitize=address$<$<NOT:$<BOOL:$<TARGET_PROPERTY:GAME_TEST_CODE>>>:$<COMMA>undefined>
    $<$<NOT:$<BOOL:$<TARGET_PROPERTY:GAME_TEST_CODE>>>:-fno-sanitize=pointer-overflow$<COMMA>null$<COMMA>alignment>
    -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  # Test code checks each memory access through a call into the sanitizer's
  # runtime rather than a check written out inline at every access: the
  # same check, and unoptimised test code is a long run of loads and stores,
  # whose inline checks were about a seventh of a test unit's compile. Test
  # code is not where the tests spend their time; the code under test keeps
  # the inline checks.
  target_compile_options(game_options INTERFACE
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<BOOL:$<TARGET_PROPERTY:GAME_TEST_CODE>>>:--param=asan-instrumentation-with-call-threshold=0>)
  # Nor does test code poison each block's locals at the block's end (the
  # use-after-scope check): a test body is hundreds of short-lived locals
  # (matchers, strings, fixtures' copies), and that poisoning was an eighth
  # of a test unit's compile (two runs each, side by side: 69 against 60
  # CPU-seconds for the largest). Its locals keep their red zones, so an
  # overrun of a test's buffer by the code under test is still caught, and
  # the code under test keeps the check for its own locals.
  target_compile_options(game_options INTERFACE
    $<$<BOOL:$<TARGET_PROPERTY:GAME_TEST_CODE>>:-fno-sanitize-address-use-after-scope>)
  target_link_options(game_options INTERFACE -fsanitize=address,undefined)
  # The sanitized executables link at a fixed address (no PIE). As
  # position-independent executables the sanitizers' metadata of every
  # global made them carry over 600,000 relative relocations (a 15 MB table
  # in the game), which each start applied page by page: 0.3 CPU-seconds of
  # every test process, data tool and game run out of about 1.8 for an idle
  # one. Nothing the tests check depends on where code lies.
  target_link_options(game_options INTERFACE -no-pie)
  # So the objects need not be position-independent either (the sanitized
  # build makes no shared library): addressing globals directly made a
  # sanitized library unit about 4% cheaper to compile (three runs side by
  # side).
  target_compile_options(game_options INTERFACE -fno-pie)
  # Line tables are all a sanitizer report needs to name file and line; full
  # debug info doubled the objects and made every compile and link slower.
  target_compile_options(game_options INTERFACE -g1)
  # The code under test builds at -O1 here (the sanitizers' own advice): a
  # third less compile than the build type's -O2, for a sixth more run time
  # in the battle's own tests. The script VM, which every battle and script
  # test runs hot, is no exception: at -O2 its unit cost 72 CPU-s against 54,
  # and the battle demo tests ran the same at both (62.0 against 61.6 CPU-s,
  # side by side). Only the libraries a battle frame runs through are hot
  # enough for that (marked GAME_HOT_CODE, see game_library): the menus,
  # screens, saves, talks, service and tools build at -Og, another two
  # fifths less compile for each of their units (a select, talk or
  # storefront unit side by side: 36, 52 and 97 CPU-s against 21, 30 and
  # 58), while the tests spend their time in battles. With the battle at
  # -Og too its rollback tests ran about half again as long. Test code keeps
  # its -O0 (game_test_code_flags). At -O1 GCC tracks too few value ranges
  # for its snprintf truncation warning, which then flags every "%03d" of a
  # loop counter; snprintf cuts safely, and the other builds keep the warning.
  set(_under_test "$<NOT:$<BOOL:$<TARGET_PROPERTY:GAME_TEST_CODE>>>")
  set(_hot "$<BOOL:$<TARGET_PROPERTY:GAME_HOT_CODE>>")
  set(_at_o1 "$<AND:${_under_test},${_hot}>")
  set(_at_og "$<AND:${_under_test},$<NOT:${_hot}>>")
  target_compile_options(game_options INTERFACE $<${_at_o1}:-O1> $<${_at_og}:-Og>
    $<${_under_test}:-Wno-format-truncation>)
  # The -Og code checks its memory accesses through calls into the
  # sanitizer's runtime, as test code does (above): the same checks, a fifth
  # less compile for its units (a menu unit 7.4 CPU-s against 6.0, the
  # service's 27.6 against 21.6), for about 4% more run time of the whole-game
  # runs (four of them side by side: 48.5 CPU-s against 46.7). The hot code
  # keeps the inline checks: called out there, the battle demo tests ran
  # two and a half times as long.
  target_compile_options(game_options INTERFACE
    $<$<AND:$<CXX_COMPILER_ID:GNU>,${_at_og}>:--param=asan-instrumentation-with-call-threshold=0>)
endif()
target_include_directories(game_options INTERFACE ${CMAKE_SOURCE_DIR}/src)
find_package(Threads REQUIRED)
target_link_libraries(game_options INTERFACE Threads::Threads)
# Every file compiles with -pthread, as gRPC's targets ask for the files
# that link them: the precompiled headers are shared between targets that
# link gRPC and those that do not, and clang refuses a header built with
# other thread support.
target_compile_options(game_options INTERFACE -pthread)
