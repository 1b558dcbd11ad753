set(ARGS fieldmap --bz missing/Bz.txt)
set(EXIT 1)
set(STDERR "^morvantm-cli: missing/Bz.txt: cannot be created: No such file or directory\n$")
