"""A folder like one people really archive, taken from this machine's own
files: text documents, man pages and icons that are already compressed,
shared libraries and Windows DLLs, fonts, PDFs, one library over 100 MB and
one package file over 50 MB that does not compress. The same recipe picks
the same files on the same machine: evenly spaced through each sorted list.
Also big files of this machine's own text, and of its libraries.

    python3 bench/program/real_folder.py FOLDER     (prints what it took)
"""
import glob
import os
import pathlib
import random
import shutil
import sys

# (kind, patterns, how many, smallest and largest size in bytes)
KINDS = [
    ("text documents", ["/usr/share/doc/*/copyright", "/usr/share/doc/*/README*",
                        "/usr/share/doc/*/*.txt"], 70, 1, 1 << 20),
    ("man pages (gzip)", ["/usr/share/man/man1/*.gz", "/usr/share/man/man3/*.gz"], 40, 1, 1 << 20),
    ("icons (PNG)", ["/usr/share/icons/**/*.png", "/usr/share/pixmaps/**/*.png"], 40, 1, 1 << 20),
    ("shared libraries", ["/usr/lib/x86_64-linux-gnu/*.so*"], 50, 1, 40 << 20),
    ("Windows DLLs", ["/usr/lib/i386-linux-gnu/wine/i386-windows/*.dll",
                      "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/*.dll"], 40, 1, 40 << 20),
    ("fonts", ["/usr/share/fonts/**/*.ttf", "/usr/share/fonts/**/*.otf"], 15, 1, 40 << 20),
    ("PDFs", ["/usr/share/doc/**/*.pdf"], 10, 1, 40 << 20),
]
BIG_LIBRARY = ["/usr/lib/x86_64-linux-gnu/*.so*", "/usr/lib/i386-linux-gnu/*.so*"]
PACKAGES = ["/var/cache/apt/archives/*.deb"]


def regular_files(patterns, smallest, largest):
    found = set()
    for pattern in patterns:
        for path in glob.glob(pattern, recursive=True):
            if os.path.isfile(path) and not os.path.islink(path) and not path.endswith(".zip"):
                if smallest <= os.path.getsize(path) <= largest:
                    found.add(os.path.realpath(path))
    return sorted(found)


def evenly(paths, count):
    if len(paths) <= count:
        return paths
    return [paths[i * len(paths) // count] for i in range(count)]


def largest(patterns, at_least):
    candidates = [p for p in regular_files(patterns, at_least, 1 << 40)]
    return max(candidates, key=os.path.getsize) if candidates else None


def gather(folder):
    """Copies the files into folder under names of their own (a number first,
    so that no two share the name their archive takes); returns
    (kind, path) for each."""
    folder = pathlib.Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    chosen = []
    for kind, patterns, count, smallest, biggest in KINDS:
        chosen += [(kind, path) for path in evenly(regular_files(patterns, smallest, biggest), count)]
    big = largest(BIG_LIBRARY, 100 << 20)
    if big:
        chosen.append(("a library over 100 MB", big))
    package = largest(PACKAGES, 50 << 20)
    copied = []
    for number, (kind, path) in enumerate(chosen):
        name = "".join("_" if c in '\\/:*?"<>|' else c for c in os.path.basename(path))  # Windows' rules
        target = folder / ("%03d-%s" % (number, name))
        shutil.copyfile(path, target)
        copied.append((kind, target))
    target = folder / ("%03d-package.deb" % len(chosen))
    if package:
        shutil.copyfile(package, target)
        copied.append(("a package over 50 MB", target))
    else:  # no package in apt's cache: bytes that do not compress, as a package's are
        with open(target, "wb") as out:
            rng = random.Random(23)
            for _ in range(90):
                out.write(rng.randbytes(1 << 20))
        copied.append(("90 MB that do not compress (no package in apt's cache)", target))
    return copied


def joined(path, megabytes, sources):
    """A file of the files of each list in turn, in sorted order, up to the
    size; from the start again where they run out."""
    left = megabytes * 1000 * 1000
    turns = max(len(files) for files in sources)
    with open(path, "wb") as out:
        while left > 0:
            for turn in range(turns):
                for files in sources:
                    if turn < len(files) and left > 0:
                        data = pathlib.Path(files[turn]).read_bytes()[:left]
                        out.write(data)
                        left -= len(data)
    return path


def machine_text(path, megabytes):
    """This machine's own text: its documents, Python's sources and C headers."""
    return joined(path, megabytes, [regular_files(patterns, 1, 4 << 20) for patterns in (
        ["/usr/share/doc/**/*.txt", "/usr/share/doc/*/copyright", "/usr/share/doc/**/README*"],
        ["/usr/lib/python3*/**/*.py"],
        ["/usr/share/mingw-w64/include/**/*.h", "/usr/include/**/*.h"])])


def machine_binary(path, megabytes):
    """This machine's own libraries, Linux's and Windows'."""
    return joined(path, megabytes, [regular_files(patterns, 1, 40 << 20) for patterns in (
        ["/usr/lib/x86_64-linux-gnu/*.so*"], ["/usr/lib/i386-linux-gnu/wine/i386-windows/*.dll"])])


def describe(copied):
    kinds = {}
    for kind, path in copied:
        count, size = kinds.get(kind, (0, 0))
        kinds[kind] = (count + 1, size + os.path.getsize(path))
    total = sum(size for _, size in kinds.values())
    lines = ["%d files, %.1f MB:" % (len(copied), total / 1e6)]
    lines += ["  %-58s %4d files %9.1f MB" % (kind, count, size / 1e6) for kind, (count, size) in kinds.items()]
    return "\n".join(lines)


if __name__ == "__main__":
    print(describe(gather(sys.argv[1])))
