# A map whose files would hold more than --max-output: refused with the estimate before any file
# is opened (the earlier Br.txt stays, no temporary file is left).
set(ARGS fieldmap --nzr 1000 --nrr 1000 --max-output 10M --page-ops page.txt)
set(EXIT 1)
set(STDERR "^morvantm-cli: the field map of 2001 x 1001 points would write about 87.2 MB, more than the limit of 10 MB for a map's files: make the grid coarser or raise the limit\n$")
