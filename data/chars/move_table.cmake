# Files a shared demo script for one fighter under its own root entry name:
#   cmake -DIN=demo_mv.txt -DOUT=<folder>/<name>_mv_0.txt -DNAME=<name> [-DSUFFIX=MoveTable]
#         [-DVALUES=KEY=value,KEY=value...] -P move_table.cmake
# @TABLE@ becomes "<NAME>_<SUFFIX>" (the name in upper case; MoveTable when
# no suffix is given, CommandTable for the command list), and each @KEY@ of
# VALUES its value (the fighter's own numbers).
if(NOT SUFFIX)
  set(SUFFIX MoveTable)
endif()
string(TOUPPER "${NAME}" _upper)
file(READ "${IN}" _text)
string(REPLACE "@TABLE@" "${_upper}_${SUFFIX}" _text "${_text}")
string(REPLACE "," ";" _values "${VALUES}")
foreach(_pair IN LISTS _values)
  string(REGEX MATCH "^([A-Z_]+)=(.*)$" _ok "${_pair}")
  if(NOT _ok)
    message(FATAL_ERROR "move_table.cmake: bad value \"${_pair}\"")
  endif()
  string(REPLACE "@${CMAKE_MATCH_1}@" "${CMAKE_MATCH_2}" _text "${_text}")
endforeach()
string(REGEX MATCH "@[A-Z_]+@" _left "${_text}")
if(_left)
  message(FATAL_ERROR "move_table.cmake: ${IN} needs ${_left} for ${NAME}")
endif()
file(WRITE "${OUT}" "${_text}")
