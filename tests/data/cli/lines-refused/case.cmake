set(ARGS lines --nlines -1)
set(EXIT 1)
set(STDERR "^morvantm-cli: No. of Lines must not be negative, found -1\n$")
