# read_mutable_statics(OBJDUMP ARCHIVE OUT): sets OUT to the demangled names
# of the writable objects in a built library, sorted, each once. A writable
# object is one the compiler put in a writable data section (.bss, .data,
# thread-local .tbss/.tdata), whatever the source calls it: namespace scope,
# an anonymous namespace, a class's static member or a function's static
# local. Read-only tables (const, constexpr) sit in .rodata or
# .data.rel.ro and are not named. Neither are the symbols that are no
# variables of a source: static-local guards, the unwinder's personality
# reference and the sanitizers' own bookkeeping.
# matches_any(NAME OUT PATTERN...): sets OUT to TRUE when NAME matches one
# of the regular expressions, else FALSE.
function(matches_any name out)
  foreach(pattern IN LISTS ARGN)
    if(name MATCHES "${pattern}")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

function(read_mutable_statics objdump archive out)
  execute_process(COMMAND ${objdump} -t -C ${archive}
                  OUTPUT_VARIABLE table ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${objdump} could not read ${archive}: ${errors}")
  endif()
  set(not_ours "^guard variable for " "^DW\\.ref\\." "^_*(asan|odr_asan|sancov|ubsan)" "^\\.")
  string(REPLACE "\n" ";" lines "${table}")
  set(found "")
  foreach(line IN LISTS lines)
    # address, seven flag columns (the seventh: O for an object), section,
    # tab, size, the visibility when it is not the default, name
    if(NOT line MATCHES "^[0-9a-f]+ (.......) ([^ \t]+)\t[0-9a-f]+ +(\\.(hidden|protected|internal) +)?(.+)$")
      continue()
    endif()
    set(flags "${CMAKE_MATCH_1}")
    set(section "${CMAKE_MATCH_2}")
    set(name "${CMAKE_MATCH_5}")
    # A thread-local variable has a type of its own, which leaves the column
    # blank.
    string(SUBSTRING "${flags}" 6 1 kind)
    if(NOT kind STREQUAL "O" AND NOT section MATCHES "^\\.t(bss|data)")
      continue()
    endif()
    if(NOT section MATCHES "^\\.(bss|data|tbss|tdata)(\\..*)?$" OR section MATCHES "^\\.data\\.rel\\.ro")
      continue()
    endif()
    matches_any("${name}" skip ${not_ours})
    if(NOT skip)
      list(APPEND found "${name}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES found)
  list(SORT found)
  set(${out} "${found}" PARENT_SCOPE)
endfunction()
