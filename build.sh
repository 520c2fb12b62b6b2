#!/usr/bin/env bash
# Orvanex build driver.
#   ./build.sh run    install missing Debian packages, build the program alone (with the
#                     guide to its command language, build/docs/commands.md), start it
#   ./build.sh test   install missing Debian packages, build, run every test; the
#                     test files are checked alone only where their includes changed
#                     since tests/alone_checked.txt (docs/build.md)
#   ./build.sh test-full  the same, every test file checked alone
#   ./build.sh bench  build and run the benchmarks
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(g++ cmake ninja-build pkgconf qt6-base-dev libgtest-dev libgmock-dev
  libbenchmark-dev zlib1g-dev libexpat1-dev libraw-dev libcfitsio-dev libtiff-dev libpng-dev
  libjpeg62-turbo-dev libfftw3-dev libexiv2-dev libavformat-dev libavcodec-dev libswscale-dev
  libavutil-dev fitsverify pngcheck libtiff-tools xvfb xauth
  ccache mold qt6-translations-l10n fonts-liberation2 libreoffice-calc libreoffice-dev
  openbox xdotool x11-utils imagemagick xclip)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
  fi
}

jobs() { nproc 2>/dev/null || echo 2; }

configure_build() { # dir [--target "T ..."] cmake options...
  local dir=$1; shift
  local target=()
  if [ "${1:-}" = --target ]; then read -r -a target <<< "$2"; target=(--target "${target[@]}"); shift 2; fi
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  phase_done "configure $dir"
  cmake --build "$dir" -j "$(jobs)" "${target[@]}"
}

# CPU seconds (user + system) of every finished child of this shell, into
# $cpu (`times` runs in this shell, not in a subshell, to see them).
cpu_seconds() {
  local f
  f=$(mktemp)
  times > "$f"  # "XmY.YYYs XmY.YYYs" for the shell, then its children
  cpu=$(tail -n 1 "$f" | awk '{ t = 0; for (i = 1; i <= 2; i++) { split($i, p, "m"); t += p[1] * 60 + p[2] } printf "%d", t + 0.5 }')
  rm -f "$f"
}

# Prints how long the step before took (wall clock) and the CPU time it
# used, for the CI log (tools/measure_ci.sh reads these lines).
phase_start=$SECONDS
phase_cpu=0
phase_done() {
  cpu_seconds
  echo "== $1: $((SECONDS - phase_start)) s, $((cpu - phase_cpu)) CPU s =="
  phase_start=$SECONDS
  phase_cpu=$cpu
}

# tests/alone_checked.txt names the commit at which every test file last
# compiled alone and every benchmark compiled, with the compile flags of each
# test program and benchmark, so the next `./build.sh test` checks and builds
# only what changed since (docs/build.md). Written
# after a plain build that passed on a tree without uncommitted changes:
# by `test-full` always, by `test` on the main line (where the record is
# committed after a landing; a branch keeps the one it started from).
record_alone_check() { # full|changed
  command -v git >/dev/null && git rev-parse --verify -q HEAD >/dev/null || return 0
  local record=tests/alone_checked.txt
  if [ "$1" != full ] && [ "$(git rev-parse HEAD)" != "$(git rev-parse -q --verify main || true)" ]; then
    return 0
  fi
  if [ -n "$(git status --porcelain --untracked-files=no -- . ":(exclude)$record")" ]; then
    echo "Not recorded in $record: the tree has uncommitted changes."
    return 0
  fi
  local head
  head=$(git rev-parse HEAD)
  {
    echo "# The commit at which every test file (and batched library source) last compiled"
    echo "# alone and every benchmark compiled, and the hash of each program's compile flags"
    echo "# then (build.sh; docs/build.md)."
    echo "commit $head"
    cat build/tests_alone_flags.txt
  } > "$record.new"
  if cmp -s "$record.new" "$record"; then
    rm -f "$record.new"
  else
    mv "$record.new" "$record"
    echo "Every test file and batched library source compiles alone, and every benchmark compiles, at $head: recorded in $record (commit it)."
  fi
}

case "${1:-}" in
  run)
    install_missing
    # Only the program, the libraries it links and the users' guide to the
    # command language (build/docs/commands.md): the tests and their checks
    # are built by `./build.sh test`.
    configure_build build --target "orvanex orv_commands_guide_page"
    if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
      echo "No display: starting under xvfb-run (a virtual X server)."
      exec xvfb-run -a build/app/orvanex "${@:2}"
    fi
    exec build/app/orvanex "${@:2}"
    ;;
  test|test-full)
    install_missing
    # The CI build: warnings are errors, the benchmarks are compiled (not run,
    # so their own code at -O0; `./build.sh bench` builds them in full), in
    # `test` only those whose includes or flags changed since the record. The
    # library and test sources compile in batches; each file is checked
    # alone where its includes changed since the last full check (`test`),
    # or every one (`test-full`).
    alone=changed
    [ "$1" = test-full ] && alone=all
    phase_done "packages"
    configure_build build -DORV_WERROR=ON -DORV_BENCH=ON -DORV_BENCH_COMPILE_ONLY=ON \
      -DORV_UNITY_TESTS="${ORV_UNITY_TESTS:-ON}" -DORV_UNITY_LIBS="${ORV_UNITY_LIBS:-ON}" \
      -DORV_TESTS_ALONE="${ORV_TESTS_ALONE:-$alone}"
    phase_done "build"
    if [ "${ORV_UNITY_TESTS:-ON}" = ON ]; then
      if [ "${ORV_TESTS_ALONE:-$alone}" = all ]; then record_alone_check full; else record_alone_check changed; fi
    fi
    # Every layer once more under AddressSanitizer and UBSan, the Qt layers
    # included (offscreen, like the plain tests): only the test programs,
    # the libraries in batches as above.
    configure_build build-asan --target orv_tests -DORV_WITH_QT=ON -DORV_SANITIZE=ON -DORV_WERROR=ON -DORV_UNITY_TESTS="${ORV_UNITY_TESTS:-ON}" \
      -DORV_UNITY_LIBS="${ORV_UNITY_LIBS:-ON}"
    phase_done "sanitizer build"
    status=0
    echo "== tests =="
    ctest --test-dir build -j "$(jobs)" --output-on-failure || status=1
    phase_done "tests"
    echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer =="
    # Every check stays on; a report shows ten callers of where the memory
    # was allocated or freed, not thirty: unwinding and storing the deeper
    # stacks at every allocation took a third of the run.
    ASAN_OPTIONS=detect_leaks=1:malloc_context_size=10 UBSAN_OPTIONS=print_stacktrace=1 \
      ctest --test-dir build-asan -j "$(jobs)" --output-on-failure || status=1
    phase_done "tests under the sanitizers"
    exit $status
    ;;
  bench)
    install_missing
    configure_build build-bench -DORV_BENCH=ON
    for b in build-bench/bench/*_bench; do [ -x "$b" ] && "$b" "${@:2}"; done
    ;;
  *)
    echo "usage: $0 run|test|test-full|bench" >&2
    exit 2
    ;;
esac
