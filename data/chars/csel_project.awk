# The select's project of a fighter: the fighter's own project text with
# each file entry pointing back into the fighter's folder, so the select
# reads the same pictures. Run with -v name=<fighter> -v out=<file>.
/^File[0-9]+=/ { sub(/=/, "=../" name "/") }
{ print > out }
