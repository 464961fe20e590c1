#!/usr/bin/env python3
"""The real program and our library under Wine, beside native peers.

Many small files: N text files of 1 to 20 KB listed on Selvat Archiver's
command line, Start pressed, the run timed until the list is done: quietly
and with the archiver's progress window, in Wine's virtual desktop and on
the X display itself (with Wine drawing the frames, as the end-to-end
stories run there, and with Wine's default of leaving the windows to a
window manager that is not there). Beside it, in the same rounds: our
library alone (one Wine process calling Zip for every file), a per-file
`7zz a -tzip` loop and one Python process writing each archive with
zipfile, also held to what our library promises (each archive flushed to
disk and renamed into place).

A real folder: a few hundred files of this machine's own of every kind
(real_folder.py), through the program quietly, beside the zipfile loop and
the 7zz loop: time and total bytes.

Big files through one Zip call: a text of this machine's own text files
over 50 MB, against single-threaded zlib streaming it in the same Wine;
100 MB of random bytes, against zlib and against the disk's own limit (a
native copy that reads the file, checks its CRC, writes it and flushes
it); the peak memory of each call.

Prints the times (ms per archive for the small files, seconds otherwise),
the ratios with their goals, and the spread over the rounds.

    /usr/bin/python3 bench/program/run.py [--files N] [--mb N] [--rounds N]
                                          [--only CASE,...] [--program DIR]
                                          [--ratios FILE]

Needs the Windows build (tools/build) and Debian's python3 (the end-to-end
harness it drives the program with uses its X library). --program takes
the program and libraries from another folder (a dist/ of another build)."""
import argparse
import json
import os
import pathlib
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import zipfile
import zlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

import harness  # noqa: E402
import real_folder  # noqa: E402
from harness import Session, to_windows_path  # noqa: E402

LEVEL = 6
WORDS = ("archive file data level the of and to in is 書庫 圧縮 ファイル "
         "Selvat zip deflate window progress cancel 0123456789").split()


def words(rng, size):
    return " ".join(rng.choice(WORDS) for _ in range(size // 4)).encode("cp932")[:size]


def make_small_files(folder, count):
    rng = random.Random(15)
    folder.mkdir(parents=True)
    paths = []
    for i in range(count):
        path = folder / ("doc%04d.txt" % i)
        path.write_bytes(words(rng, rng.randint(1024, 20 * 1024)))
        paths.append(path)
    return paths


def make_random(path, megabytes):
    rng = random.Random(17)
    with open(path, "wb") as out:
        for _ in range(megabytes):
            out.write(rng.randbytes(1000 * 1000))
    return path


class ManagedSession(Session):
    """On the X display without a virtual desktop, the windows left to a
    window manager as Wine does by default, and none running."""

    def _use_desktop(self, desktop):
        key = "HKEY_CURRENT_USER\\Software\\Wine\\AppDefaults\\{}"
        entries = "".join(f"[{key.format(exe)}\\Explorer]\n\"Desktop\"=\"Root\"\n"
                          f"[-{key.format(exe)}\\X11 Driver]\n" for exe in ("selvat.exe", "selvat-probe.exe"))
        script = self.folder / "managed.reg"
        script.write_text("REGEDIT4\n\n" + entries)
        subprocess.run([self.env["WINE"], "reg", "import", to_windows_path(script)], env=self.env,
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        Session.desktop = None  # the next session sets its own state again


class Measure:
    """What one run of a case gave: seconds, and where told, the bytes it
    wrote and its peak memory (MiB)."""

    def __init__(self, seconds, size=None, memory=None):
        self.seconds, self.size, self.memory = seconds, size, memory


def program_run(files, quiet, desktop):
    """Seconds from Start to the end of the run, the files listed on the command line."""
    kind = ManagedSession if desktop is None else Session
    session = kind("bench", libraries=harness.real_libraries(), desktop=bool(desktop))
    try:
        (session.app / "selvat.ini").write_text("[Option]\r\nArcRate=%d\r\nNoDialog=%d\r\n" % (LEVEL, quiet))
        session.start(*[to_windows_path(p) for p in files])
        main = session.main_window(timeout=60)
        listed = harness.input_list(session, main)
        session.wait_for(lambda: session.count(listed), 60, "the list", accept=lambda n: n == len(files))
        caption = lambda: session.now(main)["text"]
        started = time.perf_counter()
        session.xdotool("key", "alt+z")  # as a user starts it: the window has the keyboard
        session.wait_for(caption, 60, "the run to start", accept=lambda text: text != "Selvat Archiver",
                         every=0.005)
        # Looked at every 20 ms: the probe's questions cost the program's cores too.
        session.wait_for(caption, 3600, "the end of the run", accept=lambda text: text == "Selvat Archiver",
                         every=0.02)
        seconds = time.perf_counter() - started
        if session.count(listed):
            raise SystemExit("the program left items in its list")
        session.probe.ask("close", main["hwnd"])
        session.exit_code(timeout=60)
        return seconds
    finally:
        session.stop()


def wine_env():
    return dict(harness.wine_environment(), DISPLAY="")


def driver():
    return harness.windows_build() / "bench" / "program" / "bench_zip_calls.exe"


def peak_run(command, env):
    """Runs command; its stdout and its peak memory in MiB."""
    result = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, check=True)
    return result.stdout, int(result.stderr.split()[-1]) / 1024


def library_run(files, out):
    libraries = to_windows_path(harness.PROGRAM)
    stdout, memory = peak_run([wine_env()["WINE"], str(driver()), libraries, str(LEVEL), to_windows_path(out)]
                              + [to_windows_path(p) for p in files], wine_env())
    return Measure(float(stdout.split()[-1]), folder_bytes(out), memory)


def zlib_run(path, out):
    stdout, memory = peak_run([wine_env()["WINE"], str(driver()), "--zlib", str(LEVEL), to_windows_path(path),
                               to_windows_path(out / "zlib.raw")], wine_env())
    return Measure(float(stdout.split()[-1]), (out / "zlib.raw").stat().st_size, memory)


def copy_run(path, out):
    """The disk's own limit: the file read, its CRC checked, written and flushed."""
    start = time.perf_counter()
    crc = 0
    with open(path, "rb") as source, open(out / "copy.bin", "wb") as target:
        while chunk := source.read(1 << 20):
            crc = zlib.crc32(chunk, crc)
            target.write(chunk)
        target.flush()
        os.fsync(target.fileno())
    return Measure(time.perf_counter() - start, (out / "copy.bin").stat().st_size)


def folder_bytes(folder):
    return sum(p.stat().st_size for p in pathlib.Path(folder).glob("*.zip"))


def sevenzip_run(files, out):
    start = time.perf_counter()
    for path in files:
        subprocess.run(["7zz", "a", "-tzip", "-mx%d" % LEVEL, "-bso0", "-bsp0",
                        str(out / (path.stem + ".zip")), str(path)], check=True)
    return Measure(time.perf_counter() - start, folder_bytes(out))


def zipfile_run(files, out):
    start = time.perf_counter()
    for path in files:
        with zipfile.ZipFile(out / (path.stem + ".zip"), "w", zipfile.ZIP_DEFLATED,
                             compresslevel=LEVEL) as archive:
            archive.write(path, path.name)
    return Measure(time.perf_counter() - start, folder_bytes(out))


def durable_zipfile_run(files, out):
    """The zipfile loop held to what our library promises: each archive written
    to a temporary file beside it, flushed to disk and renamed into place."""
    start = time.perf_counter()
    for path in files:
        target = out / (path.stem + ".zip")
        temporary = out / ("~" + path.stem + ".tmp")
        with open(temporary, "wb") as raw:
            with zipfile.ZipFile(raw, "w", zipfile.ZIP_DEFLATED, compresslevel=LEVEL) as archive:
                archive.write(path, path.name)
            raw.flush()
            os.fsync(raw.fileno())
        os.replace(temporary, target)
    return Measure(time.perf_counter() - start, folder_bytes(out))


def check_archives(folder, files):
    for path in files:
        with zipfile.ZipFile(folder / (path.stem + ".zip")) as archive:
            if archive.testzip() is not None or archive.namelist() != [path.name]:
                raise SystemExit(f"bad archive for {path}")


# name: what it is, and which files it makes archives of
CASES = {
    "program-quiet": ("the program, quiet", "small"),
    "program-window-desktop": ("the program with the progress window, in Wine's virtual desktop", "small"),
    "program-window-frames": ("the program with the progress window, no virtual desktop, Wine's frames",
                              "small"),
    "program-window-no-wm": ("the program with the progress window, no virtual desktop, no window manager",
                             "small"),
    "library": ("our library alone, one process calling Zip for every file", "small"),
    "7zz": ("a per-file 7zz loop, native", "small"),
    "zipfile": ("one Python process writing each archive with zipfile, native", "small"),
    "zipfile-durable": ("the same zipfile loop, each archive flushed to disk and renamed into place", "small"),
    "folder-program": ("a real folder through the program, quiet", "folder"),
    "folder-zipfile": ("the real folder through the zipfile loop, native", "folder"),
    "folder-7zz": ("the real folder through the 7zz loop, native", "folder"),
    "text-library": ("a big text through one Zip call under Wine", "text"),
    "text-zlib": ("single-threaded zlib streaming the big text under Wine", "text"),
    "random-library": ("100 MB of random bytes through one Zip call under Wine", "random"),
    "random-zlib": ("single-threaded zlib streaming the random bytes under Wine", "random"),
    "random-copy": ("the random bytes read, CRC-checked, written and flushed, native", "random"),
}


def time_ratio(a, b):
    return lambda m: m[a].seconds / m[b].seconds


def size_ratio(a, b):
    return lambda m: m[a].size / m[b].size


def memory_over(a, b):
    return lambda m: m[a].memory - m[b].memory


SEVEN = "<= 0.5 quiet, <= 1 with the window"
# the case a ratio is shown for, what it measures, how (from the medians of
# every case), its goal, and whether a value meets it
GOALS = [
    ("program-quiet", "ms / 7zz loop", time_ratio("program-quiet", "7zz"), SEVEN, lambda r: r <= 0.5),
    ("program-window-desktop", "ms / 7zz loop", time_ratio("program-window-desktop", "7zz"), SEVEN,
     lambda r: r <= 1.0),
    ("program-window-frames", "ms / 7zz loop", time_ratio("program-window-frames", "7zz"), SEVEN,
     lambda r: r <= 1.0),
    ("program-window-no-wm", "ms / 7zz loop", time_ratio("program-window-no-wm", "7zz"), SEVEN,
     lambda r: r <= 1.0),
    ("library", "ms / durable zipfile loop", time_ratio("library", "zipfile-durable"), "<= 1.5",
     lambda r: r <= 1.5),
    ("library", "ms / zipfile loop", time_ratio("library", "zipfile"), "", None),
    ("folder-program", "time / zipfile loop", time_ratio("folder-program", "folder-zipfile"), "<= 0.25",
     lambda r: r <= 0.25),
    ("folder-program", "bytes / zipfile loop", size_ratio("folder-program", "folder-zipfile"), "<= 1.00",
     lambda r: r <= 1.0),
    ("folder-program", "time / 7zz loop", time_ratio("folder-program", "folder-7zz"), "", None),
    ("folder-program", "bytes / 7zz loop", size_ratio("folder-program", "folder-7zz"), "", None),
    ("text-library", "speed / zlib streaming", time_ratio("text-zlib", "text-library"), ">= 4.0",
     lambda r: r >= 4.0),
    ("text-library", "bytes / zlib streaming", size_ratio("text-library", "text-zlib"), "<= 1.00",
     lambda r: r <= 1.0),
    ("text-library", "peak MiB over zlib's", memory_over("text-library", "text-zlib"), "<= 64",
     lambda r: r <= 64),
    ("random-library", "time / the disk's copy", time_ratio("random-library", "random-copy"), "<= 1.5",
     lambda r: r <= 1.5),
    ("random-library", "bytes / the disk's copy", size_ratio("random-library", "random-copy"), "<= 1.001",
     lambda r: r <= 1.001),
    ("random-library", "speed / zlib streaming", time_ratio("random-zlib", "random-library"), "", None),
    ("random-library", "peak MiB over zlib's", memory_over("random-library", "random-zlib"), "<= 64",
     lambda r: r <= 64),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--files", type=int, default=300, help="small files, one archive each")
    parser.add_argument("--mb", type=int, default=60, help="size of the big text in MB")
    parser.add_argument("--rounds", type=int, default=3, help="rounds of every case; the median is reported")
    parser.add_argument("--only", help="the cases to run, comma-separated: " + ", ".join(CASES))
    parser.add_argument("--program", help="the folder of selvat.exe, zip32j.dll and zip32.dll to measure")
    parser.add_argument("--ratios", help="write the ratios as JSON lines to this file")
    args = parser.parse_args()
    build = pathlib.Path(os.environ.get("SELVAT_BUILD_DIR", ROOT / "build"))
    harness.configure(build, build / "results" / "bench", pathlib.Path(args.program) if args.program else None)
    for needed in (harness.program_files(), driver()):
        if not needed.exists():
            sys.exit(f"build it first: {needed}")
    chosen = args.only.split(",") if args.only else list(CASES)
    kinds = {CASES[name][1] for name in chosen}

    work = pathlib.Path(tempfile.mkdtemp(prefix="selvat-bench-program-", dir="/tmp"))
    try:
        small = make_small_files(work / "data", args.files) if "small" in kinds else []
        folder = []
        if "folder" in kinds:
            copied = real_folder.gather(work / "folder")
            print(real_folder.describe(copied), flush=True)
            folder = [path for _, path in copied]
        text = real_folder.machine_text(work / "text.txt", args.mb) if "text" in kinds else None
        noise = make_random(work / "random.bin", 100) if "random" in kinds else None
        out = work / "out"
        data = work / "data"
        runs = {
            "program-quiet": lambda: program_run(small, 1, True),
            "program-window-desktop": lambda: program_run(small, 0, True),
            "program-window-frames": lambda: program_run(small, 0, False),
            "program-window-no-wm": lambda: program_run(small, 0, None),
            # Next to the inputs, as the program makes them (a folder twice as full costs
            # Wine more for every name it looks up).
            "library": lambda: library_run(small, data),
            "7zz": lambda: sevenzip_run(small, data),
            "zipfile": lambda: zipfile_run(small, data),
            "zipfile-durable": lambda: durable_zipfile_run(small, data),
            "folder-program": lambda: Measure(program_run(folder, 1, True), folder_bytes(work / "folder")),
            "folder-zipfile": lambda: zipfile_run(folder, work / "folder"),
            "folder-7zz": lambda: sevenzip_run(folder, work / "folder"),
            "text-library": lambda: library_run([text], out),
            "text-zlib": lambda: zlib_run(text, out),
            "random-library": lambda: library_run([noise], out),
            "random-zlib": lambda: zlib_run(noise, out),
            "random-copy": lambda: copy_run(noise, out),
        }
        measured = {name: [] for name in chosen}
        for _ in range(args.rounds):
            for name in chosen:
                for place in (data, out, work / "folder"):
                    place.mkdir(exist_ok=True)
                    for old in place.glob("*" if place == out else "*.zip"):
                        old.unlink()
                result = runs[name]()
                if not isinstance(result, Measure):
                    result = Measure(result, folder_bytes(data))
                kind = CASES[name][1]
                if kind in ("small", "folder"):
                    check_archives(data if kind == "small" else work / "folder", small if kind == "small" else folder)
                measured[name].append(result)
                print("%-24s %s" % (name, shown(result, kind, len(small))), flush=True)
        report(measured, args, len(small))
    finally:
        shutil.rmtree(work, ignore_errors=True)


def shown(result, kind, files):
    text = ("%10.2f ms per archive" % (result.seconds * 1000 / files)) if kind == "small" else \
        "%10.3f s" % result.seconds
    if result.size is not None:
        text += "  %12d bytes" % result.size
    if result.memory is not None:
        text += "  %7.1f MiB at most" % result.memory
    return text


class Median:
    def __init__(self, results):
        self.seconds = statistics.median(r.seconds for r in results)
        sizes = [r.size for r in results if r.size is not None]
        memories = [r.memory for r in results if r.memory is not None]
        self.size = statistics.median(sizes) if sizes else None
        self.memory = statistics.median(memories) if memories else None


def report(measured, args, files):
    median = {name: Median(results) for name, results in measured.items()}
    print()
    print("%d small files of 1-20 KB, the real folder, a text of %d MB and 100 MB of random bytes, "
          "level %d; median of %d rounds (lowest-highest)" % (args.files, args.mb, LEVEL, args.rounds))
    rows = []
    for name, results in measured.items():
        label, kind = CASES[name]
        per = files / 1000 if kind == "small" else 1  # ms per archive, or seconds
        unit = "ms per archive" if kind == "small" else "seconds"
        seconds = [r.seconds / per for r in results]
        print("  %-82s %9.2f %s (%.2f-%.2f)" % (label, median[name].seconds / per, unit, min(seconds),
                                              max(seconds)))
        rows.append({"case": label, "measure": unit, "value": median[name].seconds / per, "goal": "",
                     "met": None})
    print("ratios:")
    for case, measure, value_of, goal, met in GOALS:
        try:
            value = value_of(median)
        except (KeyError, TypeError):
            continue  # a case it needs was not run
        ok = None if met is None else met(value)
        print("  %-82s %9.4f%s%s" % (CASES[case][0] + ", " + measure, value, ", goal " + goal if goal else "",
                                     " ✗" if ok is False else ""))
        rows.append({"case": CASES[case][0], "measure": measure, "value": value, "goal": goal, "met": ok})
    if args.ratios:
        with open(args.ratios, "w") as out:
            out.writelines(json.dumps(r) + "\n" for r in rows)


if __name__ == "__main__":
    main()
