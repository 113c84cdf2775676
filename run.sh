#!/usr/bin/env bash
# The project's two commands:
#   ./run.sh test            set up, build and run every test
#   ./run.sh view [ARCHIVE]  set up, build and open the viewer (see README)
#   ./run.sh dist            a clean build packaged into dist/: a zip for host authors and the viewer's MSI
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
cmd=${1:-}
shift || true
case "$cmd" in
  test) exec bash "$top/tools/test.sh" "$@" ;;
  view) exec bash "$top/tools/view.sh" "$@" ;;
  bench) exec bash "$top/tools/bench.sh" "$@" ;;
  dist) exec bash "$top/tools/dist.sh" "$@" ;;
  *) echo "usage: ./run.sh test | view [ARCHIVE] [options] | bench | dist" >&2; exit 2 ;;
esac
