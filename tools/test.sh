#!/usr/bin/env bash
# Bootstraps, builds both targets and runs every test: the native byte-level
# tests under sanitizers, bounded fuzzing, and the Wine tests on an Xvfb display
# of their own in a Wine prefix of their own. Ends with "N passed, M failed".
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

bash tools/bootstrap.sh || { echo "bootstrap failed"; echo "0 passed, 1 failed"; exit 1; }
if ! bash tools/build.sh; then
  echo "build failed"
  echo "0 passed, 1 failed"
  exit 1
fi

root=${BUILD_ROOT:-$top/build}
passed=0
failed=0
log_dir="$root/test-logs"
mkdir -p "$log_dir"

# Adds the counts of a GoogleTest run's output file; a run that crashed or
# printed no summary counts as one failure.
count_gtest() {
  local name=$1 file=$2 rc=$3
  local p f
  p=$(grep -E '^\[  PASSED  \] [0-9]+ test' "$file" | tail -1 | sed -E 's/.*\] ([0-9]+) test.*/\1/')
  f=$(grep -E '^\[  FAILED  \] [0-9]+ test' "$file" | tail -1 | sed -E 's/.*\] ([0-9]+) test.*/\1/')
  p=${p:-0}
  f=${f:-0}
  if [ "$rc" != 0 ] && [ "$f" = 0 ]; then f=1; fi
  if ! grep -qE '^\[==========\] [0-9]+ tests? from' "$file"; then f=$((f > 0 ? f : 1)); fi
  passed=$((passed + p))
  failed=$((failed + f))
  echo "$name: $p passed, $f failed"
  if [ "$f" != 0 ]; then
    grep -E '^\[  FAILED  \]|Failure|error:|ERROR|CRASH' "$file" | head -40
  fi
}

# --- The binary conventions of the built DLLs.
if bash tools/check_binaries.sh "$root/win/bin" >"$log_dir/binaries.txt" 2>&1; then
  passed=$((passed + 1))
  echo "binaries: conventions hold"
else
  failed=$((failed + 1))
  echo "binaries: FAILED"
  grep FAIL "$log_dir/binaries.txt"
fi

# --- The layout: the kit and the viewer include the engine's public headers
# only, and nothing includes upwards into base/ or engine/.
if bash tools/check_layout.sh >"$log_dir/layout.txt" 2>&1; then
  passed=$((passed + 1))
  echo "layout: includes run downwards only"
else
  failed=$((failed + 1))
  echo "layout: FAILED"
  grep -A5 FAIL "$log_dir/layout.txt"
fi

# --- Native tests under AddressSanitizer and UndefinedBehaviorSanitizer.
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  "$root/native/native_tests" >"$log_dir/native.txt" 2>&1
count_gtest native "$log_dir/native.txt" $?

# --- Fuzzing, bounded in time, each target from its own corpus directory.
fuzz_seconds=${FUZZ_SECONDS:-20}
# A fixed seed makes a fresh run repeatable; the corpus kept in the build
# directory carries the search further from run to run.
fuzz_seed=${FUZZ_SEED:-1}
for fuzzer in "$root"/native/fuzz_*; do
  [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer")
  corpus="$root/fuzz-corpus/$name"
  mkdir -p "$corpus"
  if (cd "$log_dir" && "$fuzzer" -max_total_time="$fuzz_seconds" -seed="$fuzz_seed" -timeout=10 -rss_limit_mb=2048 \
        "$corpus" >"$log_dir/$name.txt" 2>&1); then
    passed=$((passed + 1))
    echo "$name: no finding in ${fuzz_seconds}s"
  else
    failed=$((failed + 1))
    echo "$name: FINDING"
    grep -E 'ERROR|runtime error|SUMMARY|Test unit written' "$log_dir/$name.txt" | head -10
  fi
done

# --- Wine tests on a display and in a prefix of their own.
export WINEPREFIX="$root/wineprefix"
export WINEARCH=win32
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
display_num=$((100 + RANDOM % 800))
while [ -e "/tmp/.X${display_num}-lock" ]; do display_num=$((display_num + 1)); done
Xvfb ":$display_num" -screen 0 1280x1024x24 -nolisten tcp >"$log_dir/xvfb.txt" 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display_num"
cleanup() {
  wineserver -k >/dev/null 2>&1
  kill "$xvfb_pid" >/dev/null 2>&1
  wait "$xvfb_pid" 2>/dev/null
}
trap cleanup EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display_num" ] && break; sleep 0.1; done

bash tools/wine_prefix.sh >"$log_dir/wineprefix.txt" 2>&1

bin="$root/win/bin"
# run_wine NAME [VAR=VALUE...] PROGRAM ARGS...: the variables are the program's
# environment only, not this script's.
run_wine() {
  local name=$1
  shift
  local vars=()
  while [[ "${1:-}" == *=* ]]; do
    vars+=("$1")
    shift
  done
  (cd "$bin" && timeout 600 env "${vars[@]}" wine "$@") >"$log_dir/$name.txt" 2>&1
  count_gtest "$name" "$log_dir/$name.txt" $?
}

# The tests that show the system's real file dialog run in a program of their
# own: the dialog leaves work behind in the process that can close a handle
# after it is gone, and a handle value reused by a later test would go with it.
main_filter="${WINE_TEST_FILTER:-*}-SaveDialogHook*"
run_wine wine wine_tests.exe --gtest_filter="$main_filter"
run_wine wine-dialog wine_tests.exe --gtest_filter="SaveDialogHook*"
# The same tests that depend on the platform version, run under other versions
# that Wine reports per program name.
for version in win95 win30; do
  cp -f "$bin/wine_tests.exe" "$bin/wine_tests_$version.exe"
  wine reg add "HKCU\\Software\\Wine\\AppDefaults\\wine_tests_$version.exe" /v Version /d "$version" /f \
    >/dev/null 2>&1
  run_wine "wine-$version" "wine_tests_$version.exe" --gtest_filter='RealVersion*'
done

# --- A host written from include/vovav and the README alone lists a section.
minimal="$log_dir/minimal-host"
rm -rf "$minimal"
mkdir -p "$minimal"
if python3 tests/host/make_sample.py "$minimal/sample.zip" >"$log_dir/minimal-host.txt" 2>&1 &&
  (cd "$bin" && timeout 120 wine minimal_host.exe "Z:$minimal/sample.zip") >"$minimal/listed.txt" \
    2>>"$log_dir/minimal-host.txt" &&
  tr -d '\r' <"$minimal/listed.txt" | diff tests/host/minimal_host_expected.txt - >>"$log_dir/minimal-host.txt"; then
  passed=$((passed + 1))
  echo "minimal-host: lists the sample archive"
else
  failed=$((failed + 1))
  echo "minimal-host: FAILED"
  head -20 "$log_dir/minimal-host.txt"
fi

# --- The package as tools/dist.sh makes it from this build, taken as a host
# author and a user take it (tools/check_package.sh: headers in C and C++, the
# import libraries, a C host built with MinGW and with clang-cl, the MSI
# installed, run and uninstalled).
dist="$root/dist-test"
if bash tools/dist.sh "$root/win" "$dist" >"$log_dir/dist.txt" 2>&1; then
  package=$(bash tools/check_package.sh "$dist" "$minimal/sample.zip" tests/host/minimal_host_expected.txt \
    "$root/package-check" 2>&1)
  echo "$package" | grep -E '^(ok|FAIL) ' | sed 's/^/package: /'
  passed=$((passed + $(grep -c '^ok ' <<<"$package")))
  package_failed=$(grep -c '^FAIL ' <<<"$package")
  [ "$package_failed" = 0 ] && ! grep -q '^ok ' <<<"$package" && package_failed=1
  failed=$((failed + package_failed))
else
  failed=$((failed + 1))
  echo "package: FAILED (tools/dist.sh)"
  tail -20 "$log_dir/dist.txt"
fi

# --- ./run.sh view side by side: each run to its end and right, and a viewer
# ended from outside never reported as a success.
if (env -u WINEPREFIX bash tests/shell/view_side_by_side.sh) >"$log_dir/view-side-by-side.txt" 2>&1; then
  passed=$((passed + 1))
  echo "view-side-by-side: every run whole"
else
  failed=$((failed + 1))
  echo "view-side-by-side: FAILED"
  grep -E 'FAILED|^---|view:' "$log_dir/view-side-by-side.txt" | head -20
fi

# --- tools/deps.sh fetches the package index only when the source packages it
# needs are not offered yet (stand-ins for the package tools; nothing is built).
if bash tests/shell/deps_sources.sh >"$log_dir/deps-sources.txt" 2>&1; then
  passed=$((passed + 1))
  echo "deps-sources: the index is fetched only when needed"
else
  failed=$((failed + 1))
  echo "deps-sources: FAILED"
  grep FAILED "$log_dir/deps-sources.txt" | head -5
fi

# --- The tests whose texts depend on the ANSI code page, once more in a
# double-byte one: a program without the UTF-8 manifest takes its code page
# from the locale, and Japanese gives 932.
# The locale is compiled into the build directory (LOCPATH): the Unix side
# must read it too, or Wine cannot give file names beyond ASCII to the system.
cp -f "$bin/wine_tests.exe" "$bin/wine_tests_932.exe"
locales="$root/locales"
if [ ! -d "$locales/ja_JP.UTF-8" ]; then
  mkdir -p "$locales"
  localedef -i ja_JP -f UTF-8 "$locales/ja_JP.UTF-8" >"$log_dir/localedef.txt" 2>&1
fi
code_page_tests='CodePage*:TypeAhead*:Glyphs*:SaveCommands*:Extraction*:ItemDrawing*:Printing*:TextRendering*:ArchiveFilter*:OleFilter*:Listing*:SortOrder*:Viewer*'
run_wine wine-932 LOCPATH="$locales" LC_ALL=ja_JP.UTF-8 VOVAV_EXPECT_ACP=932 wine_tests_932.exe \
  --gtest_filter="$code_page_tests"
# And in UTF-8, as a program with the viewer's manifest (beside the program,
# where the system looks for one) has it.
cp -f "$bin/wine_tests.exe" "$bin/wine_tests_utf8.exe"
cp -f host/viewer/viewer.manifest "$bin/wine_tests_utf8.exe.manifest"
run_wine wine-utf8 VOVAV_EXPECT_ACP=65001 wine_tests_utf8.exe --gtest_filter="$code_page_tests"

# --- The viewer's real window under a window manager (openbox, started on this
# display for each check and stopped again): after a message box the keyboard
# is in the list without a click; after a read the scroll bars of the list and
# the tree are drawn and take clicks.
for check in keyboard_after_box scroll_after_read; do
  window_check=$(bash "tests/window/$check.sh" "$bin" "$log_dir/${check//_/-}" 2>&1)
  if grep -q '^ok ' <<<"$window_check"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
  fi
  echo "$window_check" | grep -E '^(ok|FAIL) ' | sed 's/^/window: /'
  grep -qE '^(ok|FAIL) ' <<<"$window_check" || echo "window: FAILED (no result)"
done

echo
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
