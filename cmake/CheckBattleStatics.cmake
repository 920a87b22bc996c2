# The battle keeps no mutable state outside its records: everything a battle
# changes lives in BattleState (battle_state.h) and everything it loads in
# BtlLoadedData (battle_data.h), so two battles run side by side in one
# process and a state image is the whole of a battle. Run as a CTest test
# (cmake -P) over the built library:
#
#   cmake -DOBJDUMP=<objdump> -DARCHIVE=<libgame_battle.a>[|<a sub-library>...] -P CheckBattleStatics.cmake
#   cmake ... -DEXPECT="name|name" -P ...   the self-test: passes only when
#       exactly those names are found (a library with planted variables)
#
# It reads the compiled objects' symbol tables rather than the sources
# (ReadMutableStatics.cmake): whatever the source calls a writable object,
# the compiler put it in a writable data section; read-only tables pass.
cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED OBJDUMP OR NOT DEFINED ARCHIVE)
  message(FATAL_ERROR "usage: cmake -DOBJDUMP=<objdump> -DARCHIVE=<library> -P CheckBattleStatics.cmake")
endif()

# What must stay, each for its reason. A pattern is a regular expression
# over the demangled name.
set(ALLOWED
  # The one accessor's pointer: which record BtlState() answers (a
  # BtlStateScope points it at another battle's for a while).
  "^battle::detail::g_current_battle_state$"
  # The process's own battle record, made at first use behind BtlState().
  "^battle::detail::ProcessBattleState\\(\\)::record$"
  # Keeps the process record's CPU state reachable at exit: its script
  # closures belong to the battle VM, which is gone when statics die, so it
  # can be neither destroyed nor dropped (a leak report) then.
  "^battle::detail::g_cpu_state_kept_at_exit$"
  # The loaded data record behind BtlData(): read from files, never stepped.
  "^battle::BtlData\\(\\)::data$"
  # The do-nothing providers a battle uses before the shell hands its own
  # in: they keep no state.
  "^battle::HeadlessHosts\\(\\)::"
  # The battle's answers to its objects', its input's and its hits'
  # questions (the hosts every record hands those parts): they keep no
  # state.
  "^battle::\\(anonymous namespace\\)::battle_objects_host$"
  "^battle::\\(anonymous namespace\\)::battle_input_host$"
  "^battle::\\(anonymous namespace\\)::battle_hits_host$"
  # Tables built once from constants at their first use and never changed
  # (the state image's block list, its fixed part's size and its variable
  # part's longest form).
  "^battle::BtlState_Blocks\\(\\)::infos$"
  "^battle::\\(anonymous namespace\\)::Blocks\\(\\)::blocks$"
  "^battle::\\(anonymous namespace\\)::BaseFixedSize\\(\\)::size$"
  "^battle::\\(anonymous namespace\\)::VariableSlack\\(\\)::size$"
  # The save's plan of an object's fixed part as byte shuffles, the
  # processor's answer to whether it can run them, and an effect image's
  # longest length less its names and children: each the same in every battle.
  "^battle::\\(anonymous namespace\\)::TheFixedShufflePlan\\(\\)::plan$"
  "^battle::\\(anonymous namespace\\)::CanShuffleFixedPart\\(\\)::can$"
  "^battle::\\(anonymous namespace\\)::EffectImageLongest\\(.*\\)::fixed$"
  # The rollback snapshot's copy plans of the object records: where the
  # plain bytes of each record type lie, the same in every battle.
  "^battle::\\(anonymous namespace\\)::EffectLayout\\(\\)::layout$"
  "^battle::\\(anonymous namespace\\)::FighterLayout\\(\\)::layout$"
  # Where a load's check pass reads the hit displays before anything is
  # committed: written and dropped within one call, never read by the battle.
  # They live on only so their strings and lists keep their room (a load
  # then allocates nothing), and per thread, so battles on two threads do
  # not share them.
  "^battle::\\(anonymous namespace\\)::SnapLoadHitDisplays\\(.*\\)::scratch$"
  "^battle::HitDisp_LoadAll\\(.*\\)::(hit|combo)$"
  # The script binding's per-class type tags and class keys (its own, one
  # pair per bound type; only their addresses are used).
  "^Sqrat::ClassTag<.*>::Get\\(\\)::tag$"
  "^Sqrat::ClassTag<.*>::ClassKey\\(\\)::key$"
)
include(${CMAKE_CURRENT_LIST_DIR}/ReadMutableStatics.cmake)
# The battle is a few libraries (its sub-folders'): ARCHIVE names each,
# separated by '|' as EXPECT's names are.
string(REPLACE "|" ";" archives "${ARCHIVE}")
set(found "")
foreach(archive IN LISTS archives)
  read_mutable_statics(${OBJDUMP} ${archive} names)
  foreach(name IN LISTS names)
    matches_any("${name}" skip ${ALLOWED})
    if(NOT skip)
      list(APPEND found "${name}")
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES found)
list(SORT found)

if(DEFINED EXPECT)
  # Names are separated by '|' (a list's ';' does not survive the test's
  # command line).
  string(REPLACE "|" ";" wanted "${EXPECT}")
  list(SORT wanted)
  if(NOT found STREQUAL wanted)
    list(JOIN found "\n  " got)
    message(FATAL_ERROR "the check should find exactly ${EXPECT}; it found:\n  ${got}")
  endif()
  message(STATUS "the statics check names every planted variable and passes the read-only ones")
  return()
endif()

if(found)
  list(JOIN found "\n  " text)
  message(FATAL_ERROR "mutable state outside the battle's records (move it into BattleState or "
                      "BtlLoadedData, or give it a reason in cmake/CheckBattleStatics.cmake):\n  ${text}")
endif()
message(STATUS "the battle keeps no mutable state outside its records")
