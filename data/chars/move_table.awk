# Files a shared demo script for one fighter under its own root entry name:
#   awk -v name=<name> -v out=<folder>/<name>_mv_0.txt [-v suffix=MoveTable]
#       [-v values=KEY=value,KEY=value...] -f move_table.awk demo_mv.txt
# @TABLE@ becomes "<NAME>_<SUFFIX>" (the name in upper case; MoveTable when
# no suffix is given, CommandTable for the command list), and each @KEY@ of
# values its value (the fighter's own numbers). A data step runs it: one awk
# process, where a cmake script started cmake (a fifth of a CPU-second).
# Every @KEY@ is replaced as it is written, never read as a pattern.
function replace_all(text, from, to,    result, at) {
  result = ""
  while ((at = index(text, from)) > 0) {
    result = result substr(text, 1, at - 1) to
    text = substr(text, at + length(from))
  }
  return result text
}
BEGIN {
  if (suffix == "") suffix = "MoveTable"
  table = toupper(name) "_" suffix
  count = split(values, pairs, ",")
  for (i = 1; i <= count; ++i) {
    if (pairs[i] !~ /^[A-Z_]+=/) {
      printf "move_table.awk: bad value \"%s\"\n", pairs[i] > "/dev/stderr"
      failed = 1
      exit 1
    }
    eq = index(pairs[i], "=")
    keys[i] = "@" substr(pairs[i], 1, eq - 1) "@"
    vals[i] = substr(pairs[i], eq + 1)
  }
  text = ""
}
{
  line = replace_all($0, "@TABLE@", table)
  for (i = 1; i <= count; ++i) line = replace_all(line, keys[i], vals[i])
  if (match(line, /@[A-Z_]+@/)) {
    printf "move_table.awk: %s needs %s for %s\n", FILENAME, substr(line, RSTART, RLENGTH), name > "/dev/stderr"
    failed = 1
    exit 1
  }
  text = text line "\n"
}
END {
  # Nothing is written unless the whole table is filled in.
  if (!failed) printf "%s", text > out
}
