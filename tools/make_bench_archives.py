#!/usr/bin/env python3
"""Makes the archives the benchmarks read: a ZIP with many small entries, and a
ZIP of a few hundred MiB of compressible data. Deterministic; skips files that
already exist."""
import os
import random
import sys
import zipfile


def many_entries(path, count):
    if os.path.exists(path):
        return
    rng = random.Random(7)
    with zipfile.ZipFile(path + ".part", "w", zipfile.ZIP_DEFLATED) as z:
        for i in range(count):
            name = "dir%03d/%s-%05d.txt" % (i % 200, "".join(rng.choice("abcdefghij") for _ in range(8)), i)
            z.writestr(name, "entry %d\n" % i * (1 + i % 5))
    os.replace(path + ".part", path)


def folders(path, count, per_folder):
    """A ZIP of count entries in folders of per_folder entries each."""
    if os.path.exists(path):
        return
    rng = random.Random(5)
    with zipfile.ZipFile(path + ".part", "w", zipfile.ZIP_DEFLATED) as z:
        for i in range(count):
            name = "pkg%02d/%s-%05d.txt" % (i // per_folder, "".join(rng.choice("abcdefghij") for _ in range(8)), i)
            z.writestr(name, "entry %d\n" % i * (1 + i % 5))
    os.replace(path + ".part", path)


def large_data(path, mib):
    if os.path.exists(path):
        return
    rng = random.Random(11)
    words = [("".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 9)))).encode()
             for _ in range(5000)]
    with zipfile.ZipFile(path + ".part", "w", zipfile.ZIP_DEFLATED, compresslevel=6) as z:
        per_file = 16 * 1024 * 1024
        for f in range(max(1, mib // 16)):
            out = bytearray()
            while len(out) < per_file:
                out += b" ".join(rng.choice(words) for _ in range(64)) + b"\n"
            z.writestr("data/part-%03d.txt" % f, bytes(out[:per_file]))
    os.replace(path + ".part", path)


if __name__ == "__main__":
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    many_entries(os.path.join(out, "entries-30000.zip"), 30000)
    many_entries(os.path.join(out, "entries-50000.zip"), 50000)
    many_entries(os.path.join(out, "entries-10000.zip"), 10000)
    folders(os.path.join(out, "folders-100000.zip"), 100000, 10000)
    large_data(os.path.join(out, "large.zip"), int(sys.argv[2]) if len(sys.argv) > 2 else 256)
