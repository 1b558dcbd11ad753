#!/bin/sh
# Ctrl-C while `field` computes one point of a coil with Nz = 2^31 - 1 (hours of work): the
# command stops at once with exit status 130 and a message, and prints no values.
# Arguments: the program, a working folder.
set -u
cli=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1
printf '1\n0 1 0 1 2147483647 1 100\n' > Huge.txt

"$cli" field --mag Huge.txt --r 0.5 --z 0.5 > out.txt 2> err.txt &
pid=$!
# Send the signal once the program catches it (bit 2 of SigCgt), not while it still starts up.
while kill -0 "$pid" 2> /dev/null; do
  mask=$(sed -n 's/^SigCgt:[[:space:]]*//p' "/proc/$pid/status" 2> /dev/null)
  [ -n "$mask" ] && [ $((0x$mask & 2)) -ne 0 ] && break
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
if [ "$(cat err.txt)" != "morvantm-cli: cancelled" ]; then
  echo "standard error: $(cat err.txt)"
  failed=1
fi
if [ -s out.txt ]; then
  echo "standard output: $(cat out.txt)"
  failed=1
fi
exit $failed
