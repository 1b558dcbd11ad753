#!/bin/sh
# Ctrl-C while a command computes for a long time (a coil with a huge Nz): the command stops at
# once with exit status 130 and a message, prints no values, and leaves an earlier picture as it
# was.
# Arguments: the program, a working folder, the magnet data file's text, then the command's
# arguments (the magnet file is Huge.txt; an earlier "picture.png" is there to be kept).
set -u
cli=$1
work=$2
magnet=$3
shift 3
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1
printf "$magnet" > Huge.txt
printf 'earlier picture\n' > picture.png

"$cli" "$@" > out.txt 2> err.txt &
pid=$!
# Send the signal once the program catches it (bit 2 of SigCgt), not while it still starts up.
# Until the forked shell has become the program, its own mask may show the bit too, and a signal
# sent then stops the shell before the program runs, or is lost before the program starts: so
# the process must run the program's file first.
program=$(readlink -f "$cli")
while kill -0 "$pid" 2> /dev/null; do
  if [ "$(readlink "/proc/$pid/exe" 2> /dev/null)" = "$program" ]; then
    mask=$(sed -n 's/^SigCgt:[[:space:]]*//p' "/proc/$pid/status" 2> /dev/null)
    [ -n "$mask" ] && [ $((0x$mask & 2)) -ne 0 ] && break
  fi
  sleep 0.05
done
kill -INT "$pid"
wait "$pid"
rc=$?

failed=0
if [ "$rc" -ne 130 ]; then
  echo "exit status $rc, expected 130"
  failed=1
fi
case "$(cat err.txt)" in
  "morvantm-cli: cancelled"*) ;;
  *) echo "standard error: $(cat err.txt)"; failed=1 ;;
esac
if [ -s out.txt ]; then
  echo "standard output: $(cat out.txt)"
  failed=1
fi
if [ "$(cat picture.png)" != "earlier picture" ]; then
  echo "the earlier picture was changed"
  failed=1
fi
ls -A | grep -v -x -e Huge.txt -e picture.png -e out.txt -e err.txt && { echo "files were left behind"; failed=1; }
exit $failed
