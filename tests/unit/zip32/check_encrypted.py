#!/usr/bin/env python3
"""Opens an encrypted archive with three independent readers.

    check_encrypted.py ARCHIVE PASSWORD_HEX WRONG_HEX [NAME_HEX=PATH]...

The entries given must be all of the archive's, each by its name field in
hex and the file its contents must equal. 7-Zip (`7zz x -p`) and libarchive
(`bsdtar --passphrase`) must extract every one with the password (its bytes
in hex, handed to them as they are), and Python's zipfile too where it has
the traditional encryption (zipfile has no AES). Each must refuse the wrong
password. An entry that is not encrypted (kept from an old archive) is read
all the same. The archive must not hold the password's bytes.
Prints what is wrong; exits 1.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile
import zlib

AES = 99


def fail(message):
    print("check_encrypted: " + message)
    sys.exit(1)


def run(args):
    env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
    result = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env)
    return result.returncode, result.stdout


def place(archive, name):
    with zipfile.ZipFile(archive) as z:
        return [i.orig_filename.encode("cp437") for i in z.infolist()].index(name)


def by_7zz(archive, name, password):
    # 7-Zip names a non-ASCII entry by its Unicode Path field: everything is
    # extracted, and the entry found by its place in the listing.
    folder = tempfile.mkdtemp()
    try:
        code, out = run([b"7zz", b"x", b"-y", b"-o" + folder.encode(), b"-p" + password,
                         os.fsencode(archive)])
        if code != 0:
            return None, out
        code, listing = run([b"7zz", b"l", b"-ba", b"-slt", os.fsencode(archive)])
        paths = [line[len(b"Path = "):] for line in listing.splitlines()
                 if line.startswith(b"Path = ")]
        with open(os.path.join(folder.encode(), paths[place(archive, name)]), "rb") as f:
            return f.read(), b""
    finally:
        shutil.rmtree(folder)


def by_bsdtar(archive, password):
    # bsdtar writes every entry to its output, one after the other: entry
    # names in the code page without a Unicode Path field it shows escaped.
    code, out = run([b"bsdtar", b"-xOf", os.fsencode(archive), b"--passphrase", password])
    return (out, b"") if code == 0 else (None, out)


def by_zipfile(archive, name, password):
    with zipfile.ZipFile(archive) as z:
        info = [i for i in z.infolist() if i.orig_filename.encode("cp437") == name][0]
        try:
            return z.read(info, pwd=password), b""
        except (RuntimeError, zipfile.BadZipFile, zlib.error) as error:
            return None, str(error).encode()


def main():
    archive, password, wrong = sys.argv[1], bytes.fromhex(sys.argv[2]), bytes.fromhex(sys.argv[3])
    with open(archive, "rb") as f:
        whole = f.read()
    if password in whole:
        fail("the password's bytes are in the archive")
    with zipfile.ZipFile(archive) as z:
        infos = [(i.orig_filename.encode("cp437"), i) for i in z.infolist()]
    expected = {}
    for pair in sys.argv[4:]:
        name_hex, path = pair.split("=", 1)
        with open(path, "rb") as f:
            expected[bytes.fromhex(name_hex)] = f.read()
    if sorted(expected) != sorted(name for name, _ in infos):
        fail(f"the entries are {[name for name, _ in infos]!r}")
    for name, info in infos:
        readers = [("7zz", by_7zz)]
        if info.compress_type != AES:
            readers.append(("zipfile", by_zipfile))
        for reader, read in readers:
            got, said = read(archive, name, password)
            if got != expected[name]:
                fail(f"{reader} did not give {name!r} with the password: {said.decode('utf-8', 'replace')}")
            if info.flag_bits & 1 and read(archive, name, wrong)[0] is not None:
                fail(f"{reader} gave {name!r} with a wrong password")
    got, said = by_bsdtar(archive, password)
    if got != b"".join(expected[name] for name, _ in infos):
        fail("bsdtar did not give the entries with the password: " + said.decode("utf-8", "replace"))
    if any(info.flag_bits & 1 for _, info in infos) and by_bsdtar(archive, wrong)[0] is not None:
        fail("bsdtar gave the entries with a wrong password")
    print("ok")


if __name__ == "__main__":
    main()
