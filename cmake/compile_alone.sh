#!/bin/sh
# The compiler launcher of the compile-alone checks of the test files
# (orv_tests): the compile runs as a syntax check (-fsyntax-only: parsed,
# templates instantiated, no code made) and leaves an empty object file for
# the build to record; the precompiled header of such a check is made as
# usual. The arguments are the compile command, with the compiler cache in
# front when there is one.
out=""
prev=""
header=0
for arg in "$@"; do
  [ "$prev" = -o ] && out=$arg
  [ "$prev" = -x ] && [ "$arg" = c++-header ] && header=1
  prev=$arg
done
if [ "$header" = 1 ] || [ -z "$out" ]; then
  exec "$@"
fi
"$@" -fsyntax-only || exit $?
: > "$out"
