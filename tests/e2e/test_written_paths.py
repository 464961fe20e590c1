"""Paths as batch files, shortcuts and scripts pass them ("%~dp0..\\data",
the system's \\\\?\\ prefix, paths past 260 characters): each item is the
file the system reaches by it, and its archive is made beside that file
or in an output folder of any length."""
import unittest

import harness
from harness import Session, checked_archive, error_list, input_list, to_windows_path


class WrittenPaths(unittest.TestCase):
    def setUp(self):
        self.session = Session("written", libraries=harness.real_libraries())
        self.data = self.session.folder / "data"

    def tearDown(self):
        self.session.stop()

    def make(self, relative, text):
        path = self.data / relative
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
        return path

    def deep(self, name, length):
        """A path below data/name of about that many characters, in folders of 100."""
        folder = self.data / name
        while len(to_windows_path(folder)) + 101 < length:
            folder = folder / ("d" * 100)
        return folder

    def test_dots_prefixes_and_long_paths_reach_their_files(self):
        s = self.session
        # C:\p\q\..\c.txt is C:\p\c.txt, though a C:\p\q\p\c.txt exists too.
        c = self.make("p/c.txt", "the c.txt the path names")
        self.make("p/q/p/c.txt", "another file")
        a = self.make("t/a.txt", "reached through the prefix")
        b = self.make("t/b.txt", "reached through the device prefix")
        d = self.make("t/d.txt", "written with a dot after it")
        e = self.make("t/e.txt", "written with a blank after it")
        long_file = self.make(str(self.deep("long", 300).relative_to(self.data) / "long file.txt"),
                              "a file past 260 characters")
        long_folder = self.deep("folder", 320)
        inner = self.make(str(long_folder.relative_to(self.data) / "inner.txt"), "in a long folder")
        out = self.deep("out", 400)
        out.mkdir(parents=True)

        s.start(to_windows_path(self.data / "p" / "q") + "\\..\\c.txt",
                "\\\\?\\" + to_windows_path(a), "\\\\.\\" + to_windows_path(b), to_windows_path(d) + ".",
                to_windows_path(e) + " ", to_windows_path(long_file), to_windows_path(long_folder))
        main = s.main_window()
        listed = [to_windows_path(p) for p in (c, a, b, d, e, long_file, inner)]
        self.assertEqual(s.items(input_list(s, main)), listed)
        s.screenshot("written-paths-listed")
        s.keys("alt+z")
        s.wait_run_end(main)
        self.assertEqual(s.items(error_list(s, main)), [])
        self.assertEqual(s.items(input_list(s, main)), [])
        for source in (c, a, b, d, e, long_file, inner):
            with self.subTest(source.name):
                entries = checked_archive(source.with_suffix(".zip"))
                self.assertEqual(list(entries), [source.name])
                self.assertEqual(entries[source.name].file_size, source.stat().st_size)
        s.keys("alt+F4")
        self.assertEqual(s.exit_code(), 0)

        # An output folder of 400 characters.
        (s.app / "selvat.ini").write_bytes(
            b"[Option]\r\nOutDirCheck=1\r\nOutDirEdit=" + to_windows_path(out).encode() + b"\r\n")
        s.start(to_windows_path(a))
        main = s.main_window()
        s.keys("alt+z")
        s.wait_run_end(main)
        self.assertEqual(s.items(error_list(s, main)), [])
        self.assertEqual(list(checked_archive(out / "a.zip")), ["a.txt"])
        s.keys("alt+F4")
        self.assertEqual(s.exit_code(), 0)


if __name__ == "__main__":
    unittest.main()
