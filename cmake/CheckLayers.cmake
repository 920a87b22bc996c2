# The floor plan's include and link check, run as CTest tests (cmake -P, so it
# needs nothing the build does not already have).
#
#   cmake -DROOT=<tree> -P CheckLayers.cmake      checks <tree>/src and how
#       <tree>/tests' folders share their fixtures
#   cmake -DSELF_TEST=<dir> -DCASE=<case> -P CheckLayers.cmake  builds small
#       trees in <dir> and fails unless the check passes the clean one and
#       names every planted fault of the case's faulty one (CASE: includes,
#       cycles)
#
# A folder may include its own headers, those of folders in a lower layer and
# those of its own layer (movie draws through gfx), but never a higher layer;
# layers 5 and 6 are many folders each, so they have a sub-order (5.1 below
# 5.2 and so on) that is held the same way. Folders never include each other
# round a cycle of any length, and libraries (src/*/CMakeLists.txt) never
# link round one either: a knot is found when it is tied, not when someone
# tries to split a library out of it. On top of that the battle simulation
# never includes drawing, sound, movies or the pads (its frame's input is
# handed in), so a battle runs with no window and no device; nothing but
# the shell includes the shell; and nothing but the scene dispatcher stores
# the scene number (the files that still do are listed, with how often).
cmake_minimum_required(VERSION 3.25)

# The layers, bottom up (docs/layout.md lists them the same way).
# A layer's name compares as a version: 5.2 sits above 5.1 and 5.
set(LAYERS 1 2 3 4 4.5 5.1 5.1.5 5.1.6 5.1.7 5.1.8 5.1.9 5.1.10 5.2 5.3 5.4 5.5 6.1 6.2 6.3 7)
set(LAYER_1 platform squirrel storefront)
set(LAYER_2 core)
set(LAYER_3 gfx text audio input movie chardata text_entry)
set(LAYER_4 scene)
# The network menus' widget kit: on the scene framework, beneath every screen.
set(LAYER_4.5 netwidgets)
# Game systems: what the battle stands on, the battle, what runs beside it,
# the saves that record it and the match flow over them.
set(LAYER_5.1 rollback content)
# The battle's sub-libraries, each a sub-folder with a sub-layer of its own
# beneath the battle: the parts its objects and sides are made of, then the
# small records that keep their own part of the battle's record, then the
# loaded data every battle reads and none changes, then the objects (the
# fighters, the effect pool and what moves them) with their part, then the
# input (the fighters' input and the command search) with its part, then
# the hits (detection, guard, damage and resolution) with theirs.
set(LAYER_5.1.5 battle/base)
set(LAYER_5.1.6 battle/records)
set(LAYER_5.1.7 battle/data)
set(LAYER_5.1.8 battle/objects)
set(LAYER_5.1.9 battle/input)
set(LAYER_5.1.10 battle/hits)
set(LAYER_5.2 battle)
set(LAYER_5.3 battle_script online)
set(LAYER_5.4 save netlobby)
set(LAYER_5.5 match)
# Screens and modes, by role: the leaf screens, each a screen of its own
# (the battle's drawing among them: it draws the battle and nothing a mode
# above it owns); then the modes, each owning its battle host; then the
# flows, which lead from screen to screen and start the modes.
set(LAYER_6.1 hud replay talk options gallery ranking cards screens battle_view)
set(LAYER_6.2 training tutorial cpu netmenu)
set(LAYER_6.3 menus select vs_screen customize)
set(LAYER_7 app)
set(SIMULATION battle battle/base battle/records battle/data battle/objects battle/input battle/hits battle_script rollback chardata)
# Sub-folders that are folders of their own here: their files belong to them,
# not to the folder above, and an include of "battle/base/..." is an include
# of battle/base.
set(SUB_FOLDERS battle/base battle/records battle/data battle/objects battle/input battle/hits)
set(NOT_FOR_SIMULATION gfx text audio movie input text_entry)

# Includes that break the rules today and are being moved away; each line is
# "src/folder/file -> included folder". Nothing new goes here: the list only
# shrinks, and the check names an entry that no longer matches anything so it
# can be struck off (without failing: the move that fixes it may land first).
set(KNOWN_VIOLATIONS
  # The battle's drawing still draws the training's menu and lesson panels:
  # those views move to their modes' folders.
  "src/battle_view/battle_presenter.cpp -> training"
  "src/battle_view/battle_presenter.cpp -> tutorial"
  "src/battle_view/mode_overlays.cpp -> training"
  "src/battle_view/training_menu_view.cpp -> training"
  # The training's pause menu still opens the menus' command list: the list
  # moves down to a leaf screen.
  "src/training/command_view.cpp -> menus"
  "src/training/pause_menu_host.cpp -> menus"
)

# The folders above the battle reach it through its public header (a
# set-up value, the battle's view, its step results), never through the
# ambient accessor of the battle being run. These folders still call
# BtlState() as many times as given; a count only falls, and the check
# names a folder that calls it fewer times now so that its count can be
# lowered.
set(BATTLE_STATE_CALLS
  "battle_script 82"
)

# The battle's parts reach the parts beneath them as arguments (the
# records', the objects', the input's and the hits' code is handed its
# part): no folder calls the ambient accessors the parts had
# (BtlRecords(), BtlObjects(), BtlInput(), BtlHits()). An entry here would
# be "folder count", allowed only while such calls are taken out; the list
# stays empty.
set(PART_ACCESSOR_CALLS
)

# Only the scene dispatcher (src/scene) stores the scene number: a scene
# hands its change back as a value (scene/scene_step.h), and a host asked
# from inside the battle's step stores its change through the dispatcher's
# ApplySceneChange. A file listed here would still store it itself,
# through the change operations or the number itself, as many times as
# given; a count only falls, and the check names a file that stores it
# fewer times now so that its count can be lowered. None is left: the list
# stays empty.
set(SCENE_NUMBER_STORES
)

function(layer_of folder out)
  foreach(n ${LAYERS})
    if(folder IN_LIST LAYER_${n})
      set(${out} ${n} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

# find_cycles(EDGES WHAT OUT): EDGES is a list of "from>to"; appends to OUT
# one problem per cycle, named node by node, until what is left has none.
# Nodes that reach no cycle are peeled off first (a node with no edge left to
# follow cannot be on one); from the first node left, the walk along its
# first edge must come back to a node it has seen, which closes a cycle. That
# cycle's last edge is then set aside and the peeling goes on, so a knot of
# several cycles is named cycle by cycle, each once, in a fixed order.
function(find_cycles edges what out)
  set(found "")
  list(REMOVE_DUPLICATES edges)
  list(SORT edges)
  while(TRUE)
    # Peel: drop edges into nodes that have no edge out, until none does.
    while(TRUE)
      set(sources "")
      foreach(edge ${edges})
        string(REGEX REPLACE ">.*" "" from "${edge}")
        list(APPEND sources ${from})
      endforeach()
      set(kept "")
      foreach(edge ${edges})
        string(REGEX REPLACE ".*>" "" to "${edge}")
        if(to IN_LIST sources)
          list(APPEND kept ${edge})
        endif()
      endforeach()
      list(LENGTH kept k)
      list(LENGTH edges e)
      set(edges ${kept})
      if(k EQUAL e)
        break()
      endif()
    endwhile()
    if(NOT edges)
      break()
    endif()
    # Every node left has an edge out to another node left: walk.
    list(GET edges 0 first)
    string(REGEX REPLACE ">.*" "" node "${first}")
    set(path "")
    while(NOT node IN_LIST path)
      list(APPEND path ${node})
      foreach(edge ${edges})
        if(edge MATCHES "^${node}>")
          string(REGEX REPLACE ".*>" "" node "${edge}")
          break()
        endif()
      endforeach()
    endwhile()
    list(FIND path ${node} at)
    list(SUBLIST path ${at} -1 cycle)
    list(GET cycle -1 last)
    # Named from its first node in sort order, so a cycle reads the same
    # whichever node the walk came in by.
    set(lowest ${node})
    foreach(n ${cycle})
      if(n STRLESS lowest)
        set(lowest ${n})
      endif()
    endforeach()
    list(FIND cycle ${lowest} at)
    list(SUBLIST cycle ${at} -1 tail)
    list(SUBLIST cycle 0 ${at} head)
    set(cycle ${tail} ${head} ${lowest})
    list(JOIN cycle " -> " named)
    list(APPEND found "${what} ${named}")
    list(REMOVE_ITEM edges "${last}>${node}")
  endwhile()
  set(${out} ${${out}} ${found} PARENT_SCOPE)
endfunction()

# Checks <root>/src; sets <out> to the list of problems found (empty: clean).
function(check_tree root out)
  set(problems "")
  set(edges "")
  set(allowed_seen "")
  file(GLOB folders LIST_DIRECTORIES true RELATIVE ${root}/src ${root}/src/*)
  foreach(sub ${SUB_FOLDERS})
    if(IS_DIRECTORY ${root}/src/${sub})
      list(APPEND folders ${sub})
    endif()
  endforeach()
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
    # A sub-folder's files are its own, not the folder's above it.
    foreach(sub ${SUB_FOLDERS})
      if(sub MATCHES "^${folder}/")
        list(FILTER sources EXCLUDE REGEX "^${sub}/")
      endif()
    endforeach()
    foreach(source ${sources})
      file(STRINGS ${root}/src/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[A-Za-z0-9_]+/")
      foreach(line ${lines})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([A-Za-z0-9_]+)/.*" "\\1" used "${line}")
        foreach(sub ${SUB_FOLDERS})
          if(line MATCHES "include[ \t]*\"${sub}/")
            set(used ${sub})
          endif()
        endforeach()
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
        elseif(theirs VERSION_GREATER own)
          list(APPEND problems "src/${source} (layer ${own}) includes ${used} (layer ${theirs}): calls go down")
        elseif(folder IN_LIST SIMULATION AND used IN_LIST NOT_FOR_SIMULATION)
          list(APPEND problems "src/${source} includes ${used}: the battle simulation runs without drawing, sound or pads")
        else()
          list(APPEND edges "src/${folder}>src/${used}")
        endif()
      endforeach()
    endforeach()
  endforeach()
  find_cycles("${edges}" "folders include each other round a cycle:" problems)

  # The libraries: game_library(NAME ... DEPS ...) or target_link_libraries
  # (the shell's own add_library), each edge to another library made in src/.
  set(libraries "")
  set(links "")
  foreach(folder ${folders})
    if(NOT EXISTS ${root}/src/${folder}/CMakeLists.txt)
      continue()
    endif()
    file(READ ${root}/src/${folder}/CMakeLists.txt text)
    string(REGEX REPLACE "#[^\n]*" "" text "${text}")
    string(REGEX MATCHALL "(game_library|add_library|target_link_libraries)\\([^)]*\\)" calls "${text}")
    foreach(call ${calls})
      string(REGEX REPLACE "^[a-z_]+\\([ \t\n]*([A-Za-z0-9_]+)(.*)\\)$" "\\1;\\2" parts "${call}")
      list(GET parts 0 name)
      list(GET parts 1 rest)
      if(call MATCHES "^add_library")
        list(APPEND libraries ${name})
        continue()
      elseif(call MATCHES "^game_library")
        list(APPEND libraries ${name})
        string(FIND "${rest}" "DEPS" at)
        if(at EQUAL -1)
          continue()
        endif()
        string(SUBSTRING "${rest}" ${at} -1 rest)
      endif()
      string(REGEX REPLACE "[ \t\n]+" ";" words "${rest}")
      foreach(word ${words})
        if(word MATCHES "^[A-Za-z0-9_]+$" AND NOT word MATCHES "^(DEPS|SEPARATE|PUBLIC|PRIVATE|INTERFACE)$")
          list(APPEND links "${name}>${word}")
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(library_edges "")
  foreach(link ${links})
    string(REGEX REPLACE ".*>" "" to "${link}")
    if(to IN_LIST libraries)
      list(APPEND library_edges ${link})
    endif()
  endforeach()
  find_cycles("${library_edges}" "libraries link each other round a cycle:" problems)

  # The scene number's stores outside the dispatcher: a change operation
  # called on the scene record (or the `sc` a function names it by), or the
  # number itself assigned.
  file(GLOB_RECURSE all_sources RELATIVE ${root} ${root}/src/*.h ${root}/src/*.cpp)
  list(FILTER all_sources EXCLUDE REGEX "^src/scene/")
  foreach(source ${all_sources})
    file(STRINGS ${root}/${source} stores
         REGEX "(g_SceneControl|[^A-Za-z0-9_]sc)\\.(ChangeTo[A-Za-z]*[ \t]*\\(|scene_no[ \t]*=[^=])")
    list(LENGTH stores count)
    if(count EQUAL 0)
      continue()
    endif()
    set(allowed 0)
    foreach(entry ${SCENE_NUMBER_STORES})
      if(entry MATCHES "^${source} ([0-9]+)$")
        set(allowed ${CMAKE_MATCH_1})
      endif()
    endforeach()
    if(count GREATER allowed)
      list(APPEND problems "${source} stores the scene number ${count} times (allowed ${allowed}): hand the change back from the scene's step")
    elseif(check_allow_list AND count LESS allowed)
      message(STATUS "${source} stores the scene number ${count} times now: lower its count in SCENE_NUMBER_STORES (cmake/CheckLayers.cmake)")
    endif()
  endforeach()
  if(check_allow_list)
    foreach(entry ${SCENE_NUMBER_STORES})
      string(REGEX REPLACE " [0-9]+$" "" listed "${entry}")
      if(NOT EXISTS ${root}/${listed})
        message(STATUS "${listed} is gone: strike it off SCENE_NUMBER_STORES (cmake/CheckLayers.cmake)")
      else()
        file(STRINGS ${root}/${listed} stores
             REGEX "(g_SceneControl|[^A-Za-z0-9_]sc)\\.(ChangeTo[A-Za-z]*[ \t]*\\(|scene_no[ \t]*=[^=])")
        if(NOT stores)
          message(STATUS "${listed} stores the scene number no more: strike it off SCENE_NUMBER_STORES (cmake/CheckLayers.cmake)")
        endif()
      endif()
    endforeach()
  endif()

  # The ambient battle accessor's calls from the folders above the battle.
  file(GLOB calling_folders LIST_DIRECTORIES true RELATIVE ${root}/src ${root}/src/*)
  foreach(folder ${calling_folders})
    if(NOT IS_DIRECTORY ${root}/src/${folder} OR folder STREQUAL "battle")
      continue()
    endif()
    layer_of(${folder} own)
    if(own STREQUAL "" OR own VERSION_LESS_EQUAL 5.2)
      continue()
    endif()
    file(GLOB_RECURSE sources ${root}/src/${folder}/*.h ${root}/src/${folder}/*.cpp)
    set(count 0)
    foreach(source ${sources})
      file(READ ${source} text)
      string(REGEX MATCHALL "[^A-Za-z0-9_]BtlState\\(\\)" calls "${text}")
      list(LENGTH calls n)
      math(EXPR count "${count} + ${n}")
    endforeach()
    set(allowed 0)
    foreach(entry ${BATTLE_STATE_CALLS})
      if(entry MATCHES "^${folder} ([0-9]+)$")
        set(allowed ${CMAKE_MATCH_1})
      endif()
    endforeach()
    if(count GREATER allowed)
      list(APPEND problems "src/${folder} calls BtlState() ${count} times (allowed ${allowed}): read the battle through its view, set it up through its set-up value")
    elseif(check_allow_list AND count LESS allowed)
      message(STATUS "src/${folder} calls BtlState() ${count} times now: lower its count in BATTLE_STATE_CALLS (cmake/CheckLayers.cmake)")
    endif()
  endforeach()

  # The parts' ambient accessors, folder by folder (a file counts in its
  # own folder, not in the ones above it).
  file(GLOB_RECURSE part_sources RELATIVE ${root}/src ${root}/src/*.h ${root}/src/*.cpp)
  set(part_folders "")
  foreach(source ${part_sources})
    file(READ ${root}/src/${source} text)
    # (No character before the name is matched: a bracket there would join
    # list items.)
    string(REGEX MATCHALL "Btl(Objects|Records|Input|Hits)\\(\\)" calls "${text}")
    list(LENGTH calls n)
    if(n EQUAL 0)
      continue()
    endif()
    get_filename_component(folder ${source} DIRECTORY)
    string(MAKE_C_IDENTIFIER "${folder}" key)
    if(NOT DEFINED part_calls_${key})
      set(part_calls_${key} 0)
      list(APPEND part_folders ${folder})
    endif()
    math(EXPR part_calls_${key} "${part_calls_${key}} + ${n}")
  endforeach()
  foreach(folder ${part_folders})
    string(MAKE_C_IDENTIFIER "${folder}" key)
    set(count ${part_calls_${key}})
    set(allowed 0)
    foreach(entry ${PART_ACCESSOR_CALLS})
      if(entry MATCHES "^${folder} ([0-9]+)$")
        set(allowed ${CMAKE_MATCH_1})
      endif()
    endforeach()
    if(count GREATER allowed)
      list(APPEND problems "src/${folder} reaches the battle's parts through their ambient accessors ${count} times (allowed ${allowed}): hand the part to the code as an argument")
    elseif(check_allow_list AND count LESS allowed)
      message(STATUS "src/${folder} reaches the battle's parts through their ambient accessors ${count} times now: lower its count in PART_ACCESSOR_CALLS (cmake/CheckLayers.cmake)")
    endif()
  endforeach()

  # The tests: a folder's tests include their own files and tests/support's
  # shared fixtures ("support/..."), never another test folder's, by a
  # relative include or by pulling its files into their build; a fixture two
  # folders want moves to tests/support.
  file(GLOB_RECURSE test_sources RELATIVE ${root} ${root}/tests/*.h ${root}/tests/*.cpp)
  foreach(source ${test_sources})
    file(STRINGS ${root}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"\\.\\./")
    foreach(line ${lines})
      string(STRIP "${line}" line)
      list(APPEND problems "${source} reaches into another test folder (${line}): shared fixtures live in tests/support")
    endforeach()
  endforeach()
  file(GLOB test_lists RELATIVE ${root} ${root}/tests/*/CMakeLists.txt)
  foreach(list_file ${test_lists})
    string(REGEX REPLACE "^tests/([^/]+)/.*" "\\1" own_tests "${list_file}")
    file(STRINGS ${root}/${list_file} lines REGEX "CMAKE_SOURCE_DIR}/tests/[A-Za-z0-9_]+")
    foreach(line ${lines})
      string(REGEX MATCHALL "CMAKE_SOURCE_DIR}/tests/[A-Za-z0-9_]+" uses "${line}")
      foreach(use ${uses})
        string(REGEX REPLACE ".*/tests/" "" used "${use}")
        if(NOT used STREQUAL own_tests AND NOT used STREQUAL "support")
          list(APPEND problems "${list_file} builds with tests/${used}'s files: shared fixtures live in tests/support")
        endif()
      endforeach()
    endforeach()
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

# expect_found(FOUND EXPECTED...): fails unless the check named exactly the
# planted faults.
function(expect_found found)
  foreach(want ${ARGN})
    string(FIND "${found}" "${want}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the check missed \"${want}\"; it found:\n  ${found}")
    endif()
  endforeach()
  list(LENGTH found count)
  list(LENGTH ARGN wanted)
  if(NOT count EQUAL wanted)
    message(FATAL_ERROR "the check found more than the planted faults:\n  ${found}")
  endif()
endfunction()

if(DEFINED SELF_TEST)
  set(good ${SELF_TEST}/good)
  set(bad ${SELF_TEST}/bad)
  file(REMOVE_RECURSE ${good} ${bad})
  # A clean tree: includes down, across a layer and a sub-layer, of a
  # library, and of itself; libraries that link down.
  write_file(${good} src/core/files.h "#pragma once\n#include <string>\n#include \"platform/io.h\"\n")
  write_file(${good} src/core/CMakeLists.txt "game_library(game_core DEPS vrk_platform ZLIB::ZLIB)\n")
  write_file(${good} src/platform/io.h "#pragma once\n")
  write_file(${good} src/platform/CMakeLists.txt "game_library(vrk_platform DEPS PkgConfig::SDL2 \${CMAKE_DL_LIBS})\n")
  write_file(${good} src/gfx/draw.h "#pragma once\n#include \"core/files.h\"\n")
  write_file(${good} src/gfx/CMakeLists.txt "game_library(game_gfx DEPS game_core)\n")
  write_file(${good} src/movie/play.cpp "#include \"gfx/draw.h\"\n#include \"movie/play.h\"\n")
  write_file(${good} src/movie/play.h "#pragma once\n")
  write_file(${good} src/text/glyphs.h "#pragma once\n#include \"gfx/draw.h\"\n")
  write_file(${good} src/audio/voice.h "#pragma once\n#include \"text/glyphs.h\"\n")
  write_file(${good} src/battle/step.cpp
    "#include \"core/files.h\"\n#include \"squirrel/bind/sqrat.h\"\n#include \"rollback/sync.h\"\n#include \"battle/base/trail.h\"\n")
  write_file(${good} src/battle/base/trail.h "#pragma once\n#include \"battle/base/point.h\"\n#include \"core/files.h\"\n")
  write_file(${good} src/battle/base/point.h "#pragma once\n")
  write_file(${good} src/battle/base/CMakeLists.txt "game_library(game_battle_base DEPS game_core)\n")
  write_file(${good} src/battle/CMakeLists.txt "# links game_gfx? no: a comment\ngame_library(game_battle DEPS game_core)\n")
  write_file(${good} src/rollback/sync.h "#pragma once\n")
  write_file(${good} src/training/menu.cpp "#include \"hud/gauge.h\"\n#include \"battle/step.h\"\n")
  write_file(${good} src/hud/gauge.h "#pragma once\n")
  write_file(${good} src/menus/page.h "#pragma once\n")
  write_file(${good} src/app/main.cpp "#include \"app/shell.h\"\n#include \"battle/step.h\"\n#include \"gfx/draw.h\"\n")
  write_file(${good} src/app/shell.h "#pragma once\n")
  write_file(${good} src/app/CMakeLists.txt
    "add_library(game_app STATIC a.cpp)\ntarget_link_libraries(game_app PUBLIC game_battle game_gfx\n  game_core)\n")
  write_file(${good} src/scene/dispatch.cpp "void Go() { g_SceneControl.scene_no = 3; g_SceneControl.ChangeTo(5); }\n")
  write_file(${good} src/menus/page.cpp
    "bool AtTitle() { return g_SceneControl.scene_no == 3; }\nint Next() { return SceneChange::Enter(5).Scene(); }\n")
  write_file(${good} tests/support/fixture.h "#pragma once\n#include \"core/files.h\"\n")
  write_file(${good} tests/gfx/draw_test.cpp "#include \"support/fixture.h\"\n#include \"gfx_local.h\"\n")
  write_file(${good} tests/gfx/gfx_local.h "#pragma once\n")
  write_file(${good} tests/gfx/CMakeLists.txt
    "game_test(gfx_tests DEPS game_gfx)\nadd_test(NAME x COMMAND \${CMAKE_SOURCE_DIR}/tests/gfx/run.sh)\n")
  write_file(${good} tests/cpu/CMakeLists.txt
    "target_sources(cpu_tests PRIVATE \${CMAKE_SOURCE_DIR}/tests/support/demo.cpp)\n")
  check_tree(${good} found)
  if(found)
    message(FATAL_ERROR "the check rejects a clean tree:\n  ${found}")
  endif()
  file(COPY ${good}/src DESTINATION ${bad})
  if(CASE STREQUAL "includes")
    # One fault of each kind but cycles.
    write_file(${bad} src/core/files.cpp "#include \"core/files.h\"\n  #  include \"gfx/draw.h\"\n")
    write_file(${bad} src/battle/draw_step.cpp "#include \"gfx/draw.h\"\n")
    write_file(${bad} src/rollback/pads.cpp "#include \"input/pads.h\"\n")
    write_file(${bad} src/gfx/shell_peek.cpp "#include \"app/shell.h\"\n")
    write_file(${bad} src/rollback/peek.cpp "#include \"battle/step.h\"\n")
    write_file(${bad} src/training/pause.cpp "#include \"menus/page.h\"\n")
    write_file(${bad} src/hud/peek.cpp "#include \"training/menu.h\"\n")
    write_file(${bad} src/gadgets/thing.cpp "\n")
    write_file(${bad} src/battle/base/peek.cpp "#include \"battle/step.h\"\n")
    write_file(${bad} src/menus/leave.cpp
      "void Leave() {\n  g_SceneControl.ChangeToTitle(1);\n  SceneControl& sc = g_SceneControl;\n  sc.scene_no = 4;\n}\n")
    write_file(${bad} src/options/life.cpp "int Life() { return BtlState().life + battle::BtlState().life; }\n")
    write_file(${bad} src/battle/base/combo.cpp "int Combo() { return BtlHits().combo + BtlObjects().life; }\n")
    write_file(${bad} tests/core/files_test.cpp "#include \"support/fixture.h\"\n #include \"../gfx/gfx_local.h\"\n")
    write_file(${bad} tests/cpu/CMakeLists.txt
      "target_include_directories(cpu_tests PRIVATE \${CMAKE_SOURCE_DIR}/tests/gfx)\n")
    check_tree(${bad} found)
    expect_found("${found}"
      "src/battle/base/peek.cpp (layer 5.1.5) includes battle (layer 5.2)"
      "src/core/files.cpp (layer 2) includes gfx (layer 3)"
      "src/battle/draw_step.cpp includes gfx: the battle simulation"
      "src/rollback/pads.cpp includes input: the battle simulation"
      "src/gfx/shell_peek.cpp includes the shell"
      "src/rollback/peek.cpp (layer 5.1) includes battle (layer 5.2)"
      "src/training/pause.cpp (layer 6.2) includes menus (layer 6.3)"
      "src/hud/peek.cpp (layer 6.1) includes training (layer 6.2)"
      "src/gadgets has no layer"
      "src/menus/leave.cpp stores the scene number 2 times (allowed 0)"
      "src/options calls BtlState() 2 times (allowed 0)"
      "src/battle/base reaches the battle's parts through their ambient accessors 2 times (allowed 0)"
      "tests/core/files_test.cpp reaches into another test folder (#include \"../gfx/gfx_local.h\")"
      "tests/cpu/CMakeLists.txt builds with tests/gfx's files")
  elseif(CASE STREQUAL "cycles")
    # Three folders of one layer round a cycle (audio -> text -> gfx in the
    # clean tree, closed by gfx -> audio), two more (gfx and movie), and
    # three libraries round one (the shell links the battle, which links
    # core, which links the shell back).
    write_file(${bad} src/gfx/sound_hint.cpp "#include \"audio/voice.h\"\n")
    write_file(${bad} src/gfx/film.cpp "#include \"movie/play.h\"\n")
    write_file(${bad} src/core/CMakeLists.txt "game_library(game_core\n  DEPS vrk_platform game_app)\n")
    check_tree(${bad} found)
    expect_found("${found}"
      "folders include each other round a cycle: src/audio -> src/text -> src/gfx -> src/audio"
      "folders include each other round a cycle: src/gfx -> src/movie -> src/gfx"
      "libraries link each other round a cycle: game_app -> game_battle -> game_core -> game_app")
  else()
    message(FATAL_ERROR "CASE is includes or cycles")
  endif()
  message(STATUS "the layer check passes a clean tree and names every planted fault (${CASE})")
  return()
endif()

if(NOT DEFINED ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source tree> -P CheckLayers.cmake")
endif()
set(check_allow_list TRUE)
check_tree(${ROOT} found)
if(found)
  list(JOIN found "\n  " text)
  message(FATAL_ERROR "includes against the floor plan (docs/layout.md):\n  ${text}")
endif()
message(STATUS "every include goes down the layers")
