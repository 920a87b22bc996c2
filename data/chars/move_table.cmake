# Files the shared demo move table for one fighter under its table name:
#   cmake -DIN=demo_mv.txt -DOUT=<folder>/<name>_mv_0.txt -DNAME=<name> -P move_table.cmake
string(TOUPPER "${NAME}" _upper)
file(READ "${IN}" _text)
string(REPLACE "@TABLE@" "${_upper}_MoveTable" _text "${_text}")
file(WRITE "${OUT}" "${_text}")
