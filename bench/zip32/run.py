#!/usr/bin/env python3
"""Benchmarks our ZIP engine against Python's zipfile, bsdtar and 7-Zip.

Makes one archive per input file (as Selvat Archiver does) for a big file of
this machine's own text, one of its own libraries, and many small files, at
levels 1, 6 and 9, and prints throughput and output size side by side, with
our ratios to the fastest of the others and to zlib's size (zipfile uses
zlib at the same level). Then the deflate of one big file alone:
single-threaded zlib, our deflate in checked pieces and pigz on the same
cores, natively and (with --wine-build) our Windows build under Wine. Then
resolving thousands of inputs of one call, against comparing each name with
every earlier one. Last our peak memory on a 2 GiB input, beside
single-threaded zlib's.

    bench/zip32/run.py [--build DIR] [--wine-build DIR] [--mb N] [--small N]
                       [--no-archives] [--no-parallel] [--no-resolve] [--no-memory]
                       [--ratios FILE]

--ratios writes every ratio with its goal as JSON lines, for bench/run.
"""
import argparse
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "program"))
import real_folder  # noqa: E402

WORDS = ("archive file data level the of and to in is 書庫 圧縮 ファイル "
         "Selvat zip deflate window progress cancel 0123456789").split()


def make_small(folder, count):
    rng = random.Random(3)
    os.makedirs(folder)
    paths = []
    for i in range(count):
        path = os.path.join(folder, "f%05d.txt" % i)
        size = rng.randint(1024, 65536)
        text = " ".join(rng.choice(WORDS) for _ in range(size // 4)).encode("cp932")[:size]
        with open(path, "wb") as f:
            f.write(text)
        paths.append(path)
    return paths


def folder_size(folder):
    return sum(os.path.getsize(os.path.join(folder, n)) for n in os.listdir(folder))


def fresh(folder):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    return folder


def run_ours(driver, level, files, out):
    result = subprocess.run([driver, str(level), out] + files, stdout=subprocess.PIPE, check=True)
    return float(result.stdout)


def run_zipfile(level, files, out):
    start = time.perf_counter()
    for path in files:
        with zipfile.ZipFile(os.path.join(out, os.path.basename(path) + ".zip"), "w",
                             zipfile.ZIP_DEFLATED, compresslevel=level) as z:
            z.write(path, os.path.basename(path))
    return time.perf_counter() - start


def run_bsdtar(level, files, out):
    start = time.perf_counter()
    for path in files:
        subprocess.run(["bsdtar", "--format", "zip", "--options", "zip:compression-level=%d" % level,
                        "-cf", os.path.join(out, os.path.basename(path) + ".zip"),
                        "-C", os.path.dirname(path), os.path.basename(path)], check=True)
    return time.perf_counter() - start


def run_7zz(level, files, out):
    start = time.perf_counter()
    for path in files:
        subprocess.run(["7zz", "a", "-tzip", "-mx=%d" % level, "-bso0", "-bsp0",
                        os.path.join(out, os.path.basename(path) + ".zip"), path], check=True)
    return time.perf_counter() - start


def peak_memory(command):
    result = subprocess.run(["/usr/bin/time", "-v"] + command,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, check=True)
    for line in result.stderr.splitlines():
        if "Maximum resident set size" in line:
            return int(line.split()[-1]) / 1024.0
    return float("nan")


def memory_table(driver, work, size):
    """Ours and single-threaded zlib's peak memory on a file of 1 MiB of text
    and a sparse tail."""
    big = os.path.join(work, "big2g.bin")
    real_folder.machine_text(big + ".head", 1)
    with open(big, "wb") as f, open(big + ".head", "rb") as head:
        f.write(head.read())
        f.truncate(size)
    ours = peak_memory([driver, "6", fresh(os.path.join(work, "mem")), big])
    zlib = peak_memory([driver, "--deflate", "6", "0", big])
    print("Peak memory of a 2 GiB input at level 6: ours %.1f MiB, single-threaded zlib %.1f MiB" % (ours, zlib))
    ratio("archive of a 2 GiB file, level 6", "peak MiB over zlib's", ours - zlib, "<= 64", ours - zlib <= 64)


REPEAT = 3  # the cores are shared: the best of a few runs is the least disturbed one


def deflate_run(command):
    best = None
    for _ in range(REPEAT):
        out = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True).stdout.split()
        seconds, size = float(out[-2]), int(out[-1])
        best = seconds if best is None else min(best, seconds)
    return best, size


def pigz_run(level, threads, path):
    best = None
    for _ in range(REPEAT):
        start = time.perf_counter()
        result = subprocess.run(["pigz", "-%d" % level, "-p", str(threads), "-c", path],
                                stdout=subprocess.PIPE, check=True)
        seconds = time.perf_counter() - start
        best = seconds if best is None else min(best, seconds)
    return best, len(result.stdout)


RATIOS = []


def ratio(case, measure, value, goal, met):
    RATIOS.append({"case": case, "measure": measure, "value": value, "goal": goal, "met": met})


def parallel_table(driver, wine_driver, files):
    threads = os.cpu_count() or 1
    print()
    print("Deflate of one file, %d threads: MB/s and ratios of our deflate in checked pieces." % threads)
    print("%-20s %5s %8s %8s %8s %9s %9s %9s %9s" % ("data", "level", "zlib", "ours", "pigz",
                                                     "x zlib", "x pigz", "size/zlib", "size/pigz"))
    runs = [("native", [driver])]
    if wine_driver:
        runs.append(("Wine", [os.environ.get("WINE", "wine"), wine_driver]))
    for where, prefix in runs:
        for label, path in files:
            total = os.path.getsize(path)
            target = ("Z:" + path.replace("/", "\\")) if where == "Wine" else path
            for level in (1, 6, 9):
                single, single_size = deflate_run(prefix + ["--deflate", str(level), "0", target])
                ours, ours_size = deflate_run(prefix + ["--deflate", str(level), str(threads), target])
                pigz, pigz_size = pigz_run(level, threads, path)
                mbs = lambda seconds: total / seconds / 1e6
                print("%-20s %5d %8.1f %8.1f %8.1f %9.2f %9.2f %9.4f %9.4f" % (
                    "%s %s" % (label, where), level, mbs(single), mbs(ours), mbs(pigz),
                    single / ours, pigz / ours, ours_size / single_size, ours_size / pigz_size), flush=True)
                case = "deflate %s %s, level %d, %d threads" % (label, where, level, threads)
                ratio(case, "speed / zlib", single / ours, ">= 1.7", single / ours >= 1.7)
                ratio(case, "speed / pigz", pigz / ours, ">= 1", pigz / ours >= 1.0)
                ratio(case, "size / zlib", ours_size / single_size, "<= 1.005", ours_size / single_size <= 1.005)


def archive_table(driver, work, sets):
    tools = [("ours", lambda l, f, o: run_ours(driver, l, f, o)), ("zipfile", run_zipfile),
             ("bsdtar", run_bsdtar), ("7zz", run_7zz)]
    print()
    print("One archive per file: MB/s of input and output bytes; ratios of ours to the fastest other and to zlib.")
    print("%-14s %5s" % ("data", "level") + "".join(" %15s" % name for name, _ in tools)
          + "  %10s %9s" % ("speed/best", "size/zlib"))
    for label, files in sets:
        total = sum(os.path.getsize(p) for p in files)
        for level in (1, 6, 9):
            speeds, sizes = {}, {}
            for name, tool in tools:
                out = fresh(os.path.join(work, "out-" + name))
                speeds[name] = total / tool(level, files, out) / 1e6
                sizes[name] = folder_size(out)
            best = max(v for k, v in speeds.items() if k != "ours")
            row = "%-14s %5d" % (label, level)
            row += "".join(" %6.1f %8d" % (speeds[n], sizes[n]) for n, _ in tools)
            row += "  %10.2f %9.4f" % (speeds["ours"] / best, sizes["ours"] / sizes["zipfile"])
            print(row, flush=True)
            case = "archives %s, level %d" % (label, level)
            ratio(case, "speed / fastest other", speeds["ours"] / best, "", None)
            ratio(case, "size / zlib", sizes["ours"] / sizes["zipfile"], "", None)


def resolve_table(driver, work):
    """Inputs of one call: ours against comparing every name with every earlier one."""
    print()
    print("Resolving the inputs of one call: seconds, ours and pairwise name comparison.")
    print("%8s %10s %10s %12s" % ("inputs", "ours", "pairwise", "pairwise/ours"))
    times = {}
    for count in (2000, 8000):
        folder = fresh(os.path.join(work, "inputs-%d" % count))
        out = subprocess.run([driver, "--resolve", folder, str(count)], stdout=subprocess.PIPE,
                             check=True).stdout.split()
        ours, pairwise = float(out[0]), float(out[1])
        times[count] = ours, pairwise
        print("%8d %10.4f %10.4f %12.1f" % (count, ours, pairwise, pairwise / ours), flush=True)
    growth = times[8000][0] / times[2000][0]
    print("ours, 4 times the inputs: %.1f times the time (pairwise: %.1f)" % (
        growth, times[8000][1] / times[2000][1]))
    ratio("resolving 2000 and 8000 inputs", "time growth for 4x inputs", growth, "<= 6", growth <= 6)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "../../build/native"))
    parser.add_argument("--wine-build", help="the win64 build, to run our deflate under Wine too")
    parser.add_argument("--mb", type=int, default=200, help="size of each big file in MB")
    parser.add_argument("--small", type=int, default=2000, help="number of small files")
    parser.add_argument("--no-archives", action="store_true")
    parser.add_argument("--no-parallel", action="store_true")
    parser.add_argument("--no-memory", action="store_true")
    parser.add_argument("--no-resolve", action="store_true")
    parser.add_argument("--ratios", help="write the ratios as JSON lines to this file")
    args = parser.parse_args()
    driver = os.path.join(args.build, "bench/zip32/bench_zip32")
    if not os.path.exists(driver):
        sys.exit("build bench_zip32 first: " + driver)
    wine_driver = os.path.join(args.wine_build, "bench/zip32/bench_zip32.exe") if args.wine_build else None

    with tempfile.TemporaryDirectory(prefix="zip32-bench-", dir="/tmp") as work:
        text = real_folder.machine_text(os.path.join(work, "text.txt"), args.mb)
        binary = real_folder.machine_binary(os.path.join(work, "binary.bin"), args.mb)
        if not args.no_parallel:
            parallel_table(driver, wine_driver, [("text %d MB" % args.mb, text), ("binary %d MB" % args.mb, binary)])
        if not args.no_archives:
            small = make_small(os.path.join(work, "small"), args.small)
            archive_table(driver, work, [("text %d MB" % args.mb, [text]), ("binary %d MB" % args.mb, [binary]),
                                         ("%d small" % args.small, small)])
        if not args.no_resolve:
            resolve_table(driver, work)
        if not args.no_memory:
            print()
            memory_table(driver, work, 2 << 30)
    if args.ratios:
        with open(args.ratios, "w") as out:
            out.writelines(json.dumps(r) + "\n" for r in RATIOS)


main()
