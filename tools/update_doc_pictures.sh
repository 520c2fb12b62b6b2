#!/usr/bin/env bash
# Copies the road tests' screenshots that the README shows into docs/images/,
# after `ctest --test-dir build -R 'Road'` (or ./build.sh test) made them.
set -euo pipefail
cd "$(dirname "$0")/.."
shots=build/tests/artefacts/roads
cp "$shots/image/16_stack_window.png" docs/images/stack_road.png
cp "$shots/quick_plot/07b_plot_window.png" docs/images/plot_road.png
