set(INPUTS examples/MagData1.txt)
set(ARGS lines --page-image missing/page.png)
set(EXIT 1)
set(STDERR "^morvantm-cli: missing/page.png: cannot be created: No such file or directory\n$")
