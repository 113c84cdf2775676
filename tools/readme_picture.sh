#!/usr/bin/env bash
# Makes the README's pictures of the viewer on a 40,356-entry ZIP:
# docs/folder-pane.png, the second part of its 40,000-file folder shown beside
# the folder tree, and docs/find-results.png, every file whose path holds
# "edited", sorted by name.
#   tools/readme_picture.sh [OUT.png [FIND-OUT.png]]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$top/docs/folder-pane.png}
find_out=${2:-$top/docs/find-results.png}
work=$(mktemp -d "${TMPDIR:-/tmp}/vovav-picture.XXXXXX")
trap 'rm -rf "$work"' EXIT
python3 - "$work/photos.zip" <<'PY'
import sys, zipfile
folders = {"photos/2019/camera": 40000, "photos/2019/edited": 120, "photos/2020": 96, "docs/manual": 60,
           "docs": 24, "src/lib": 40, "src": 16}
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_STORED) as z:
    for folder, count in folders.items():
        for i in range(count):
            kind = "jpg" if folder.startswith("photos") else ("txt" if folder.startswith("docs") else "c")
            info = zipfile.ZipInfo(f"{folder}/file-{i:05d}.{kind}", (2019 + i % 5, 1 + i % 12, 1 + i % 28, i % 24, i % 60, 0))
            z.writestr(info, b"x" * (i % 97))
PY
mkdir -p "$(dirname "$out")"
bash "$top/run.sh" view "$work/photos.zip" --folder photos/2019/camera --part 2 --screenshot "$out"
mkdir -p "$(dirname "$find_out")"
bash "$top/run.sh" view "$work/photos.zip" --find edited/file-000 --sort name --screenshot "$find_out"
