#!/usr/bin/env bash
# Checks that every library's sources can share one batch (ORV_UNITY_LIBS,
# the CI's sanitizer build): each library is compiled as a single batch of
# all its sources, syntax only, so a name that two files both define for
# themselves (a helper in an anonymous namespace, a `using` alias), a Qt
# keyword used as a name, or a using-directive that reaches the next file
# shows up whatever batches the build happens to make. About two minutes
# on three cores.
#
#   tools/check_unity_libs.sh [LIBRARY-FOLDER...]   (default: all)
#
# A clash is mended by giving one of the two helpers a name of its own (or
# by letting one shared helper serve both); a source that cannot share a
# batch gets SKIP_UNITY_BUILD_INCLUSION in its folder's CMakeLists.txt, with
# the reason (see base/CMakeLists.txt).
set -euo pipefail
src=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
dir=${TMPDIR:-/tmp}/orv-unity-check-$(id -u)
libs=("$@")
[ ${#libs[@]} -gt 0 ] || libs=(base data spreadsheet image calib align stack imagedoc diagram plot
  script fit settings platform ui shell imagewin plotwin fit/win script/win app)

# Configured once as usual, then switched to syntax-only compiles (the
# compiler checks of a first configure need real objects).
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$src" -B "$dir" -G Ninja -DORV_WITH_QT=ON -DORV_WERROR=ON \
    -DORV_UNITY_LIBS=ON -DORV_UNITY_LIBS_BATCH=100000 > /dev/null
fi
cmake -S "$src" -B "$dir" -DCMAKE_CXX_FLAGS=-fsyntax-only > /dev/null

objs=()
for l in "${libs[@]}"; do
  n=${l//\//_}
  objs+=("$l/CMakeFiles/orv_$n.dir/unity/orv_${n}_0.cpp.o")
done
log=$dir/check.log
status=0
CCACHE_DISABLE=1 ninja -C "$dir" -k 0 -j 3 "${objs[@]}" > "$log" 2>&1 || status=1
# The first error of each clash and where the other definition is.
grep -a -E "^$src/[^:]*:[0-9]+:[0-9]+: (error|note: (previous|.*previously))" "$log" |
  sed -E "s#^$src/##" | sort -u || true
[ $status = 0 ] && echo "Every library compiles as one batch." || echo "Full log: $log"
exit $status
