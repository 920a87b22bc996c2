# The screens and modes (layer 6) keep their mutable state in their scene
# objects and the game's session record (scene/game_session.h), not in
# namespace-scope variables, function statics or class statics. Run as a
# CTest test (cmake -P) over the built libraries:
#
#   cmake -DOBJDUMP=<objdump> -DLIBRARIES=<name>=<archive>[|...] -DTO_MOVE=<file> -P CheckScreenStatics.cmake
#   cmake ... -DEXPECT="name|name" -P ...   the self-test: passes only when
#       exactly those names are found outside the lists
#
# It reads the compiled symbols (ReadMutableStatics.cmake), as the battle's
# statics check does. What is there today and still has to move is listed,
# name by name, in TO_MOVE ("library: name" a line): that list only shrinks.
# A writable object that is neither listed there nor allowed below fails the
# check; a listed one that is gone is named so that its line can be struck.
cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED OBJDUMP OR NOT DEFINED LIBRARIES OR NOT DEFINED TO_MOVE)
  message(FATAL_ERROR "usage: cmake -DOBJDUMP=<objdump> -DLIBRARIES=<name>=<archive>[|...] -DTO_MOVE=<file> -P CheckScreenStatics.cmake")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/ReadMutableStatics.cmake)

# What may stay, each for its reason. A pattern is a regular expression over
# the demangled name.
set(ALLOWED
  # The script binding's per-class type tags and class keys (its own, one
  # pair per bound type; only their addresses are used).
  "^Sqrat::ClassTag<.*>::Get\\(\\)::tag$"
  "^Sqrat::ClassTag<.*>::ClassKey\\(\\)::key$"
)

file(STRINGS ${TO_MOVE} listed_lines REGEX "^[A-Za-z0-9_]+: ")
set(listed "")
foreach(line IN LISTS listed_lines)
  list(APPEND listed "${line}")
endforeach()

string(REPLACE "|" ";" libraries "${LIBRARIES}")
set(found "")
set(seen "")
foreach(library IN LISTS libraries)
  string(REGEX REPLACE "=.*" "" name "${library}")
  string(REGEX REPLACE "^[^=]*=" "" archive "${library}")
  read_mutable_statics(${OBJDUMP} ${archive} names)
  foreach(symbol IN LISTS names)
    matches_any("${symbol}" skip ${ALLOWED})
    if(skip)
      continue()
    endif()
    if("${name}: ${symbol}" IN_LIST listed)
      list(APPEND seen "${name}: ${symbol}")
    else()
      list(APPEND found "${name}: ${symbol}")
    endif()
  endforeach()
endforeach()
list(SORT found)

if(DEFINED EXPECT)
  string(REPLACE "|" ";" wanted "${EXPECT}")
  list(SORT wanted)
  if(NOT found STREQUAL wanted)
    list(JOIN found "\n  " got)
    message(FATAL_ERROR "the check should find exactly ${EXPECT}; it found:\n  ${got}")
  endif()
  message(STATUS "the screens' statics check names every planted variable not listed and passes the listed ones")
  return()
endif()

foreach(entry IN LISTS listed)
  if(NOT entry IN_LIST seen)
    message(STATUS "${entry} is gone: strike it off ${TO_MOVE}")
  endif()
endforeach()
if(found)
  list(JOIN found "\n  " text)
  message(FATAL_ERROR "mutable state in the screens' libraries outside their scene objects and the session "
                      "record (keep it in the scene object the shell builds, or move it into "
                      "scene/game_session.h when another scene reads it):\n  ${text}")
endif()
list(LENGTH seen left)
message(STATUS "the screens keep no mutable statics but the ${left} still listed to move")
