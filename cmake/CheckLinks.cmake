# The battle simulation's link check: its libraries and their test binaries
# link no window, graphics, sound or movie library, so a battle builds,
# runs and saves its state where there is no device at all (a server, a
# fuzzer, a test machine), and nothing in it can reach for one.
#
# Included by tests/layers/CMakeLists.txt, game_write_link_closure() writes,
# once every folder is in, each checked target's way to the first such
# library it links (none: clean), and stops the configure on every target
# with a way there that is not a known one below: a link added to the battle
# fails before anything builds. Run as a test,
#   cmake -DLINKS=<that file> -P CheckLinks.cmake
# it reads the file back and fails the same way.
cmake_minimum_required(VERSION 3.25)

# The link items one target names (both its own and its users' lists), with
# LINK_ONLY unwrapped and other generator expressions left out.
function(_link_items target out)
  set(items "")
  get_target_property(type ${target} TYPE)
  set(props INTERFACE_LINK_LIBRARIES)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    list(APPEND props LINK_LIBRARIES)
  endif()
  foreach(prop ${props})
    get_target_property(values ${target} ${prop})
    if(NOT values)
      continue()
    endif()
    foreach(value ${values})
      if(value MATCHES "^\\$<LINK_ONLY:([^>]+)>$")
        set(value ${CMAKE_MATCH_1})
      elseif(value MATCHES "^\\$<")
        continue()
      endif()
      if(TARGET ${value})
        get_target_property(aliased ${value} ALIASED_TARGET)
        if(aliased)
          set(value ${aliased})
        endif()
      endif()
      list(APPEND items ${value})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES items)
  set(${out} ${items} PARENT_SCOPE)
endfunction()

# Breadth first from each target, so the way named is a shortest one.
function(game_write_link_closure file)
  # What a battle must never link: the media half of the platform library
  # (window and events, GL, sound, movies, pads) and the device and codec
  # libraries of drawing, sound and movies.
  set(media
    vrk_platform_media PkgConfig::SDL2 PkgConfig::EPOXY PkgConfig::OPENAL PkgConfig::FFMPEG
    PkgConfig::VORBIS PkgConfig::FREETYPE PkgConfig::FONTCONFIG PkgConfig::PNG)
  set(text "")
  foreach(root ${ARGN})
    if(NOT TARGET ${root})
      string(APPEND text "${root}: no such target\n")
      continue()
    endif()
    set(queue ${root})
    set(seen ${root})
    set(found "")
    while(queue AND NOT found)
      list(POP_FRONT queue node)
      if(NOT TARGET ${node})
        continue()
      endif()
      _link_items(${node} items)
      foreach(item ${items})
        if(item IN_LIST seen)
          continue()
        endif()
        list(APPEND seen ${item})
        set(parent_${item} ${node})
        if(item IN_LIST media)
          set(found ${item})
          break()
        endif()
        list(APPEND queue ${item})
      endforeach()
    endwhile()
    if(NOT found)
      string(APPEND text "${root}: clean\n")
      continue()
    endif()
    set(way ${found})
    set(node ${found})
    while(NOT node STREQUAL root)
      set(node ${parent_${node}})
      list(PREPEND way ${node})
    endwhile()
    list(JOIN way " -> " named)
    string(APPEND text "${root}: ${named}\n")
  endforeach()
  file(WRITE ${file} "${text}")
  _fail_on_link_problems(${file})
endfunction()

# The problems of a written closure (its lines): every way to media that is
# not a known one; a known one that no longer matches is named so that it
# can be struck off.
function(_link_problems lines out)
  # Targets that still link media and are being moved away from it, each as
  # "target -> the library it is linked through". Nothing new goes here: the
  # list only shrinks, and is empty now: the whole demo battles, which load
  # their fighters through the select screen's loaders and drive them
  # through the pads, are tests/battle_demo's and not checked here.
  set(KNOWN_MEDIA_LINKS "")
  set(problems "")
  set(known_seen "")
  foreach(line ${lines})
    if(line MATCHES "^([^:]+): clean$")
      continue()
    endif()
    if(line MATCHES "^([^:]+): no such target$")
      list(APPEND problems "${CMAKE_MATCH_1} is checked but is no target: fix the list in tests/layers/CMakeLists.txt")
      continue()
    endif()
    string(REGEX MATCH "^([^:]+): ([^ ]+) -> ([^ ]+)" head "${line}")
    set(entry "${CMAKE_MATCH_2} -> ${CMAKE_MATCH_3}")
    if(entry IN_LIST KNOWN_MEDIA_LINKS)
      list(APPEND known_seen "${entry}")
      continue()
    endif()
    list(APPEND problems "${line}")
  endforeach()
  foreach(entry ${KNOWN_MEDIA_LINKS})
    if(NOT entry IN_LIST known_seen)
      message(STATUS "${entry} no longer links media: strike it off KNOWN_MEDIA_LINKS in cmake/CheckLinks.cmake")
    endif()
  endforeach()
  set(${out} ${problems} PARENT_SCOPE)
endfunction()

function(_fail_on_link_problems file)
  file(STRINGS ${file} lines)
  _link_problems("${lines}" problems)
  if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "the battle links a window, graphics, sound or movie library:\n  ${text}")
  endif()
endfunction()

if(NOT CMAKE_SCRIPT_MODE_FILE)
  return()
endif()
if(NOT DEFINED LINKS)
  message(FATAL_ERROR "usage: cmake -DLINKS=<file written at configure time> -P CheckLinks.cmake")
endif()
_fail_on_link_problems(${LINKS})
message(STATUS "the battle's libraries and tests link no window, graphics, sound or movie library")
