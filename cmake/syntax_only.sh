#!/bin/sh
# Compiler launcher of the test files' one-by-one check: compiles the file for
# its syntax only, then leaves an empty object behind, so that the build knows
# the file was checked and checks it again only when it or a header changes.
out=
prev=
for a in "$@"; do
  if [ "$prev" = "-o" ]; then out=$a; fi
  prev=$a
done
"$@" -fsyntax-only || exit $?
: > "$out"
