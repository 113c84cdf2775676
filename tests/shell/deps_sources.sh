#!/usr/bin/env bash
# tools/deps.sh asks for the package index only when the source packages it
# needs are not offered yet: a machine whose index offers every version goes
# straight to fetching them, one without the source list or with an index that
# lacks a version fetches the index first. apt-cache, apt-get and sudo are
# stand-ins that log what they are asked; the stand-in apt-cache answers at
# length, as the real one does, so that a reader that stops early would end it
# by SIGPIPE. The stand-in apt-get refuses every source, which ends the build
# before anything is built. Prints one line per check and exits non-zero when
# any failed.
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vovav-deps-sources.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0

mkdir -p "$work/bin"
# The versions deps.sh pins, as "NAME VERSION" lines.
sed -n '/^packages=(/,/^)/s/^ *"\([^ ]*\) \([^ ]*\) .*/\1 \2/p' "$top/tools/deps.sh" >"$work/pinned"
cat >"$work/bin/apt-cache" <<'EOF'
#!/usr/bin/env bash
[ "$1" = showsrc ] || exit 1
version=$(awk -v n="$2" '$1 == n {print $2}' "$STAND_IN/offered")
[ -n "$version" ] || exit 0
echo "Package: $2"
echo "Version: $version"
for i in $(seq 20000); do echo " $2_$version.orig.tar.xz $i"; done
EOF
cat >"$work/bin/apt-get" <<'EOF'
#!/usr/bin/env bash
echo "$*" >>"$STAND_IN/calls"
[ "$1" = update ] && exit 0
exit 1
EOF
printf '#!/usr/bin/env bash\nexec "$@"\n' >"$work/bin/sudo"
chmod +x "$work/bin/"*

# run NAME LIST-PRESENT OFFERED-FILE: one run of deps.sh build; the calls go to $work/NAME.calls.
run() {
  local name=$1 present=$2 offered=$3 case_dir="$work/$1"
  mkdir -p "$case_dir"
  cp "$offered" "$case_dir/offered"
  : >"$case_dir/calls"
  [ "$present" = yes ] && echo "Types: deb-src" >"$case_dir/sources"
  STAND_IN="$case_dir" PATH="$work/bin:$PATH" VOVAV_DEPS_CACHE="$case_dir/cache" \
    VOVAV_APT_SOURCES="$case_dir/sources" bash "$top/tools/deps.sh" build >"$case_dir/out.txt" 2>&1
  cut -d' ' -f1 "$case_dir/calls" | tr '\n' ' ' | sed 's/ $//'
}
check() {
  if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAILED: $1: apt-get was asked: '$2', not '$3'"; failed=1; fi
}

# Every pinned version offered, but one superseded by a newer one.
sed '$s/ \([^ ]*\)$/ \1+newer/' "$work/pinned" >"$work/one-stale"

check "every version offered: no index update" "$(run offered yes "$work/pinned")" "source"
check "no source list yet: the index first" "$(run fresh no "$work/pinned")" "update source"
check "a version not offered: the index first" "$(run stale yes "$work/one-stale")" "update source"
grep -q '^Types: deb-src' "$work/fresh/sources" || { echo "FAILED: the source list was not written"; failed=1; }
exit $failed
