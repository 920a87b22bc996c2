# The floor plan's include check, run as a CTest test (cmake -P, so it needs
# nothing the build does not already have).
#
#   cmake -DROOT=<tree> -P CheckLayers.cmake      checks <tree>/src
#   cmake -DSELF_TEST=<dir> -P CheckLayers.cmake  builds two small trees in
#       <dir>, one clean and one with wrong includes, and fails unless the
#       check passes the first and names every wrong include of the second
#
# A folder may include its own headers, those of folders in a lower layer and
# those of its own layer (movie draws through gfx), but never a higher layer;
# two folders never include each other. On top of that the battle simulation
# never includes drawing, sound or movies, so a battle runs with no window
# and no device; and nothing but the shell includes the shell.
cmake_minimum_required(VERSION 3.25)

# The layers, bottom up (the README's layout section lists them the same way).
set(LAYER_1 platform squirrel storefront)
set(LAYER_2 core)
set(LAYER_3 gfx text audio input movie chardata)
set(LAYER_4 scene)
set(LAYER_5 battle battle_script rollback save online match content)
set(LAYER_6 battle_view hud cpu training tutorial replay select menus talk netmenu customize options screens)
set(LAYER_7 app)
set(SIMULATION battle battle_script rollback chardata)
set(NOT_FOR_SIMULATION gfx text audio movie)

# Includes that break the rules today and are being moved away; each line is
# "src/folder/file -> included folder". Nothing new goes here: the list only
# shrinks, and the check names an entry that no longer matches anything so it
# can be struck off (without failing: the move that fixes it may land first).
set(KNOWN_VIOLATIONS
)

function(layer_of folder out)
  foreach(n 1 2 3 4 5 6 7)
    if(folder IN_LIST LAYER_${n})
      set(${out} ${n} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

# Checks <root>/src; sets <out> to the list of problems found (empty: clean).
function(check_tree root out)
  set(problems "")
  set(edges "")
  set(allowed_seen "")
  file(GLOB folders LIST_DIRECTORIES true RELATIVE ${root}/src ${root}/src/*)
  foreach(folder ${folders})
    if(NOT IS_DIRECTORY ${root}/src/${folder})
      continue()
    endif()
    layer_of(${folder} own)
    if(own STREQUAL "")
      list(APPEND problems "src/${folder} has no layer: add it to the table in cmake/CheckLayers.cmake")
      continue()
    endif()
    file(GLOB_RECURSE sources RELATIVE ${root}/src ${root}/src/${folder}/*.h ${root}/src/${folder}/*.cpp
         ${root}/src/${folder}/*.c ${root}/src/${folder}/*.inl)
    foreach(source ${sources})
      file(STRINGS ${root}/src/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[A-Za-z0-9_]+/")
      foreach(line ${lines})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([A-Za-z0-9_]+)/.*" "\\1" used "${line}")
        if(used STREQUAL folder)
          continue()
        endif()
        layer_of(${used} theirs)
        if(theirs STREQUAL "")
          # Not one of ours (a library's own subfolder, say).
          continue()
        endif()
        if("src/${source} -> ${used}" IN_LIST KNOWN_VIOLATIONS)
          list(APPEND allowed_seen "src/${source} -> ${used}")
          continue()
        endif()
        if(used STREQUAL "app")
          list(APPEND problems "src/${source} includes the shell (${line}): only src/app wires subsystems")
        elseif(theirs GREATER own)
          list(APPEND problems "src/${source} (layer ${own}) includes ${used} (layer ${theirs}): calls go down")
        elseif(folder IN_LIST SIMULATION AND used IN_LIST NOT_FOR_SIMULATION)
          list(APPEND problems "src/${source} includes ${used}: the battle simulation runs without drawing or sound")
        elseif(theirs EQUAL own)
          list(APPEND edges "${folder}>${used}")
        endif()
      endforeach()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES edges)
  foreach(edge ${edges})
    string(REPLACE ">" ";" pair "${edge}")
    list(GET pair 0 from)
    list(GET pair 1 to)
    if("${to}>${from}" IN_LIST edges AND from STRLESS to)
      list(APPEND problems "src/${from} and src/${to} include each other")
    endif()
  endforeach()
  if(check_allow_list)
    foreach(entry ${KNOWN_VIOLATIONS})
      if(NOT entry IN_LIST allowed_seen)
        message(STATUS "${entry} is fixed: strike it off KNOWN_VIOLATIONS in cmake/CheckLayers.cmake")
      endif()
    endforeach()
  endif()
  set(${out} "${problems}" PARENT_SCOPE)
endfunction()

function(write_file root path text)
  get_filename_component(dir ${root}/${path} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  file(WRITE ${root}/${path} "${text}")
endfunction()

if(DEFINED SELF_TEST)
  set(good ${SELF_TEST}/good)
  set(bad ${SELF_TEST}/bad)
  file(REMOVE_RECURSE ${good} ${bad})
  # A clean tree: includes down, across a layer, of a library, and of itself.
  write_file(${good} src/core/files.h "#pragma once\n#include <string>\n#include \"platform/io.h\"\n")
  write_file(${good} src/platform/io.h "#pragma once\n")
  write_file(${good} src/gfx/draw.h "#pragma once\n#include \"core/files.h\"\n")
  write_file(${good} src/movie/play.cpp "#include \"gfx/draw.h\"\n#include \"movie/play.h\"\n")
  write_file(${good} src/movie/play.h "#pragma once\n")
  write_file(${good} src/battle/step.cpp "#include \"core/files.h\"\n#include \"squirrel/bind/sqrat.h\"\n")
  write_file(${good} src/app/main.cpp "#include \"app/shell.h\"\n#include \"battle/step.h\"\n#include \"gfx/draw.h\"\n")
  write_file(${good} src/app/shell.h "#pragma once\n")
  check_tree(${good} found)
  if(found)
    message(FATAL_ERROR "the check rejects a clean tree:\n  ${found}")
  endif()
  # A tree with one fault of each kind.
  file(COPY ${good}/src DESTINATION ${bad})
  write_file(${bad} src/core/files.cpp "#include \"core/files.h\"\n  #  include \"gfx/draw.h\"\n")
  write_file(${bad} src/battle/draw_step.cpp "#include \"gfx/draw.h\"\n")
  write_file(${bad} src/gfx/shell_peek.cpp "#include \"app/shell.h\"\n")
  write_file(${bad} src/gfx/film.cpp "#include \"movie/play.h\"\n")
  write_file(${bad} src/gadgets/thing.cpp "\n")
  check_tree(${bad} found)
  set(expected
      "src/core/files.cpp (layer 2) includes gfx (layer 3)"
      "src/battle/draw_step.cpp includes gfx: the battle simulation"
      "src/gfx/shell_peek.cpp includes the shell"
      "src/gfx and src/movie include each other"
      "src/gadgets has no layer")
  foreach(want ${expected})
    string(FIND "${found}" "${want}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the check missed \"${want}\"; it found:\n  ${found}")
    endif()
  endforeach()
  list(LENGTH found count)
  list(LENGTH expected wanted)
  if(NOT count EQUAL wanted)
    message(FATAL_ERROR "the check found more than the planted faults:\n  ${found}")
  endif()
  message(STATUS "the layer check passes a clean tree and names every planted fault")
  return()
endif()

if(NOT DEFINED ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source tree> -P CheckLayers.cmake")
endif()
set(check_allow_list TRUE)
check_tree(${ROOT} found)
if(found)
  list(JOIN found "\n  " text)
  message(FATAL_ERROR "includes against the floor plan (docs: the README's layout section):\n  ${text}")
endif()
message(STATUS "every include goes down the layers")
