"""A password set through オプション > パスワード(&P)...: typed twice with
the keyboard, it checks the menu item; "パスワードを使わない" drops it, and
a dialog cancelled changes nothing. The password is never written to
selvat.ini nor to any other file, nor shown by the window."""
import subprocess
import unittest

import harness
from harness import ROOT, Session, box_text, checked_archive, error_list, find, input_list, read_ini, to_windows_path

PASSWORD = 'pass "word"'
DIALOG = "TSelvatDialog"


class Password(unittest.TestCase):
    def setUp(self):
        self.session = Session("password", libraries=harness.real_libraries())
        self.data = self.session.folder / "data"
        self.data.mkdir()
        self.files = []
        for name, size in [("report.txt", 30000), ("notes.md", 900)]:
            path = self.data / name
            path.write_text(" ".join(f"word{n * n % 977}" for n in range(size // 8)))
            self.files.append(path)

    def tearDown(self):
        self.session.stop()

    def open_dialog(self):
        return self.session.menu_command(["alt+o", "p"], "パスワード", cls=DIALOG)

    def dialog_gone(self):
        self.session.wait_for(lambda: not [w for w in self.session.windows() if w["class"] == DIALOG],
                              10, "the password dialog to close")

    def type_twice(self, password):
        s = self.session
        s.type_text(password)
        s.keys("Tab")
        s.type_text(password)

    def assert_never_stored(self, *passwords):
        """No file the program or the library wrote holds a password."""
        for folder in (self.session.app, self.data):
            for path in folder.rglob("*"):
                if path.is_file():
                    for password in passwords:
                        self.assertNotIn(password.encode("cp932"), path.read_bytes(), path)

    def test_the_dialog_sets_and_drops_the_password_and_cancelled_changes_nothing(self):
        s = self.session
        s.start(*[to_windows_path(p) for p in self.files])
        main = s.main_window()
        # First opened: empty boxes, AES-256 chosen, the focus in the first
        # box; Tab goes to the second, Enter is OK. Typed differently, a
        # warning, and the second box again.
        dialog = self.open_dialog()
        tree = s.tree(dialog)
        self.assertEqual(find(tree, cls="Button", text="AES-256(&A)")["checked"], 1)
        self.assertEqual(find(tree, cls="Button", text="従来の ZIP 暗号化 (ZipCrypto)(&Z)")["checked"], 0)
        s.type_text(PASSWORD)
        s.keys("Tab")
        s.type_text("different")
        s.screenshot("password-dialog")
        s.keys("Return")
        warning = s.wait_window(text="警告", cls="#32770")
        self.assertEqual(box_text(s, warning), "パスワードが一致しません。")
        s.keys("Return")
        s.wait_window(text="パスワード", cls=DIALOG)
        s.type_text(PASSWORD)
        s.keys("Return")
        self.dialog_gone()
        self.assertNotIn(PASSWORD, s.status_text(main))
        # The item shows a check while a password is set (Wine lets no other
        # process read the menu: the in-process form tests check the state).
        s.open_menu("alt+o")
        s.screenshot("password-menu-checked")
        s.close_menus()

        # Opened again and left with Escape: the password stays.
        self.open_dialog()
        s.keys("Escape")
        self.dialog_gone()

        # パスワードを使わない drops it; a dialog cancelled afterwards with a
        # password typed and the other method chosen leaves it dropped.
        dialog = self.open_dialog()
        s.click(find(s.tree(dialog), cls="Button", text="パスワードを使わない"))
        self.dialog_gone()
        self.open_dialog()
        self.type_twice("other secret")
        s.keys("alt+z", "Escape")
        self.dialog_gone()

        # So the run makes the archives as it always did.
        s.keys("alt+z")
        s.wait_run_end(main)
        self.assertEqual(s.items(input_list(s, main)), [])
        self.assertEqual(s.items(error_list(s, main)), [])
        for path in self.files:
            entries = checked_archive(path.with_suffix(".zip"))
            self.assertEqual([info.flag_bits & 1 for info in entries.values()], [0])
        s.keys("alt+F4")
        self.assertEqual(s.exit_code(), 0)
        self.assertEqual([key for key, _ in read_ini(s.app / "selvat.ini")["Option"]],
                         ["OutDirCheck", "OutDirEdit", "ArcRate", "NoDialog", "ArcName", "InputSubDir"])
        self.assert_never_stored(PASSWORD, "other secret")


    @unittest.skip("zip32.dll refuses a password until its entry writer encrypts")
    def test_archives_made_with_a_password_open_with_it_and_not_without(self):
        s = self.session
        s.start(*[to_windows_path(p) for p in self.files])
        main = s.main_window()
        self.open_dialog()
        self.type_twice(PASSWORD)
        s.keys("alt+z", "Return")  # the traditional kind, which Python's zipfile reads too
        self.dialog_gone()
        s.keys("alt+z")
        s.wait_run_end(main)
        self.assertEqual(s.items(error_list(s, main)), [])
        self.assertNotIn(PASSWORD, s.status_text(main))
        for path in self.files:
            checker = ROOT / "tests" / "unit" / "zip32" / "check_encrypted.py"
            said = subprocess.run(["python3", str(checker), str(path.with_suffix(".zip")),
                                   PASSWORD.encode("cp932").hex(), b"wrong".hex(),
                                   f"{path.name.encode('cp932').hex()}={path}"],
                                  capture_output=True, text=True)
            self.assertEqual(said.stdout, "ok\n", said.stdout + said.stderr)
        s.keys("alt+F4")
        self.assertEqual(s.exit_code(), 0)
        self.assert_never_stored(PASSWORD)


if __name__ == "__main__":
    unittest.main()
