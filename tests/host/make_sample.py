#!/usr/bin/env python3
"""Writes the sample archive that the minimal host lists: a few entries with
fixed names, dates, sizes and methods, so that the listing is always the same."""
import sys
import zipfile

ENTRIES = [
    ("readme.txt", (1996, 3, 7, 13, 5, 8), b"A small text file.\n", zipfile.ZIP_STORED),
    ("docs/guide.txt", (2001, 12, 24, 9, 30, 0), b"guide " * 200, zipfile.ZIP_DEFLATED),
    ("docs/old/notes.txt", (1985, 1, 2, 23, 59, 58), b"", zipfile.ZIP_STORED),
    ("data/table.csv", (2020, 2, 29, 0, 0, 0), b"a,b,c\n1,2,3\n" * 50, zipfile.ZIP_DEFLATED),
]

with zipfile.ZipFile(sys.argv[1], "w") as z:
    for name, when, data, method in ENTRIES:
        info = zipfile.ZipInfo(name, date_time=when)
        info.compress_type = method
        info.external_attr = 0o644 << 16
        z.writestr(info, data)
