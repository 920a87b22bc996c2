# Warnings and code-generation flags shared by every target of the project.
add_library(game_options INTERFACE)
target_compile_options(game_options INTERFACE
  -Wall -Wextra -Wno-unused-parameter
  # Battle state must come out bit-identical on every machine: no fused
  # multiply-add, no fast-math.
  -ffp-contract=off -fno-fast-math)
if(GAME_WERROR)
  target_compile_options(game_options INTERFACE -Werror)
endif()
if(GAME_SANITIZE)
  target_compile_options(game_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(game_options INTERFACE -fsanitize=address,undefined)
  # Line tables are all a sanitizer report needs to name file and line; full
  # debug info doubled the objects and made every compile and link slower.
  target_compile_options(game_options INTERFACE -g1)
endif()
target_include_directories(game_options INTERFACE ${CMAKE_SOURCE_DIR}/src)
find_package(Threads REQUIRED)
target_link_libraries(game_options INTERFACE Threads::Threads)
