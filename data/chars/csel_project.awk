# A project of a fighter read from another folder (the select's, the
# network menus' avatars): the fighter's own project text with each file
# entry pointing back into the fighter's folder, so both read the same
# pictures. Run with -v name=<fighter> -v out=<file>, and -v back=<path to
# the fighter's folder> when the project does not lie beside that folder.
BEGIN { if (back == "") back = "../" name "/" }
/^File[0-9]+=/ { sub(/=/, "=" back) }
{ print > out }
