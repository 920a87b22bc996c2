# Files a shared demo script for one fighter under its own root entry name:
#   cmake -DIN=demo_mv.txt -DOUT=<folder>/<name>_mv_0.txt -DNAME=<name> [-DSUFFIX=MoveTable] -P move_table.cmake
# @TABLE@ becomes "<NAME>_<SUFFIX>" (the name in upper case; MoveTable when
# no suffix is given, CommandTable for the command list).
if(NOT SUFFIX)
  set(SUFFIX MoveTable)
endif()
string(TOUPPER "${NAME}" _upper)
file(READ "${IN}" _text)
string(REPLACE "@TABLE@" "${_upper}_${SUFFIX}" _text "${_text}")
file(WRITE "${OUT}" "${_text}")
