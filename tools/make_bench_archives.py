#!/usr/bin/env python3
"""Makes the archives the benchmarks read: ZIPs with many small entries, a ZIP
of a few hundred MiB of compressible data, a tree of files with the sizes and
the layout of a system's documentation and translations (as ZIP and as
tar.gz, with the list of its files' sizes and paths), and a ZIP whose 10,000
files share one directory. Deterministic; skips files that already exist."""
import io
import math
import os
import random
import sys
import tarfile
import time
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


def real_sized_files():
    """(name, bytes) of about 9,700 files laid out like package documentation and
    message catalogues: median size 6 KB, a tenth above 80 KB, a few of some
    MiB; a third of them already compressed (incompressible), the rest text."""
    rng = random.Random(23)
    words = [("".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 11)))).encode()
             for _ in range(8000)]
    pool = bytearray()
    while len(pool) < (4 << 20):
        pool += b" ".join(rng.choice(words) for _ in range(rng.randint(4, 14))) + b"\n"
    pool = bytes(pool)
    noise = rng.randbytes(4 << 20)

    def content(size, compressed):
        source = noise if compressed else pool
        out = bytearray()
        while len(out) < size:
            at = rng.randrange(len(source) - 65536)
            out += source[at:at + min(65536, size - len(out))]
        return bytes(out)

    def size():
        return max(16, min(4 << 20, int(math.exp(rng.gauss(math.log(6000), 1.9)))))

    files = []
    for p in range(930):
        base = "doc/%s-%d" % ("".join(rng.choice("abcdefghijklmnop") for _ in range(rng.randint(3, 12))), p)
        names = ["copyright", "changelog.Debian.gz"]
        names += ["%s.%s" % ("".join(rng.choice("abcdefghij") for _ in range(rng.randint(4, 10))),
                             rng.choice(["txt", "html", "gz", "md", "pdf"])) for _ in range(rng.randint(0, 9))]
        for n in names:
            sub = "examples/" if rng.random() < 0.15 else ""
            files.append((base + "/" + sub + n, n.endswith((".gz", ".pdf"))))
    for lang in range(190):
        base = "locale/%s%s/LC_MESSAGES" % ("".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(2)), lang)
        for m in range(rng.randint(5, 30)):
            files.append((base + "/%s-%d.mo" % ("".join(rng.choice("klmnopqrst") for _ in range(6)), m), False))
    return [(name, content(size(), compressed)) for name, compressed in files]


def real_files(zip_path, tar_path):
    if os.path.exists(zip_path) and os.path.exists(tar_path):
        return
    files = real_sized_files()
    stamp = time.mktime((2024, 5, 17, 10, 30, 0, 0, 0, -1))
    with zipfile.ZipFile(zip_path + ".part", "w", zipfile.ZIP_DEFLATED, compresslevel=6) as z:
        for name, data in files:
            info = zipfile.ZipInfo(name, date_time=(2024, 5, 17, 10, 30, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data)
    os.replace(zip_path + ".part", zip_path)
    with tarfile.open(tar_path + ".part", "w:gz", compresslevel=6, format=tarfile.GNU_FORMAT) as t:
        for name, data in files:
            info = tarfile.TarInfo(name)
            info.size = len(data)
            info.mtime = stamp
            info.mode = 0o644
            t.addfile(info, io.BytesIO(data))
    os.replace(tar_path + ".part", tar_path)


def tree_list(zip_path, list_path):
    """The files of a ZIP as lines "SIZE PATH", in the archive's order: what the
    floor of saving that tree writes."""
    if os.path.exists(list_path):
        return
    with zipfile.ZipFile(zip_path) as z, open(list_path + ".part", "w") as out:
        for info in z.infolist():
            if not info.is_dir():
                out.write("%d %s\n" % (info.file_size, info.filename))
    os.replace(list_path + ".part", list_path)


def one_directory(path, count):
    if os.path.exists(path):
        return
    rng = random.Random(31)
    with zipfile.ZipFile(path + ".part", "w", zipfile.ZIP_DEFLATED) as z:
        for i in range(count):
            name = "flat/%s-%05d.txt" % ("".join(rng.choice("abcdefghij") for _ in range(8)), i)
            z.writestr(name, "file %d\n" % i * (1 + i % 40))
    os.replace(path + ".part", path)


if __name__ == "__main__":
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    many_entries(os.path.join(out, "entries-30000.zip"), 30000)
    many_entries(os.path.join(out, "entries-50000.zip"), 50000)
    many_entries(os.path.join(out, "entries-10000.zip"), 10000)
    many_entries(os.path.join(out, "entries-1.zip"), 1)
    folders(os.path.join(out, "folders-100000.zip"), 100000, 10000)
    large_data(os.path.join(out, "large.zip"), int(sys.argv[2]) if len(sys.argv) > 2 else 256)
    real_files(os.path.join(out, "real-files.zip"), os.path.join(out, "real-files.tar.gz"))
    tree_list(os.path.join(out, "real-files.zip"), os.path.join(out, "real-files.list"))
    tree_list(os.path.join(out, "entries-30000.zip"), os.path.join(out, "entries-30000.list"))
    one_directory(os.path.join(out, "one-dir-10000.zip"), 10000)
