"""The soak's keylog check on small logs: what it lets through and what it
fails. Run by CTest (soak_checks) without Wine."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import soak_driver  # noqa: E402


def key(ms, vk, up, repeat_flag=0):
    name = "WM_KEYUP" if up else "WM_KEYDOWN"
    prev = 1 if up or repeat_flag else 0
    return (f"{ms} {name} vk=0x{vk:02x} scan=0x24 ext=0 up={int(up)} repeat=1 "
            f"extra=0x5a54494e prev={prev} mods=0x00")


J, K = 0x4A, 0x4B
CASES = [
    # what, lines, failures expected (substrings), returns
    ("pairs", [key(1, J, False), key(2, J, True), key(3, K, False), key(4, K, True)], [], 0),
    ("auto-repeat makes", [key(1, J, False), key(2, J, False, 1), key(3, J, True)], [], 0),
    ("a break without its make", [key(1, J, True)], ["a break of vk 0x4a without its make"], 0),
    ("a second make that is no repeat", [key(1, J, False), key(2, J, False), key(3, J, True)],
     ["a make of vk 0x4a while it was down"], 0),
    ("a make never broken", [key(1, J, False)], ["vk 0x4a made at line 1 never broken"], 0),
    ("held when the focus went, let go after it came back",
     [key(1, J, False), "2 WM_KILLFOCUS", "3 WM_SETFOCUS", key(4, J, True)], [], 1),
    ("down elsewhere as the focus came, let go here",
     ["1 WM_KILLFOCUS", "2 WM_SETFOCUS down=0x4a", key(3, J, True), key(4, K, False), key(5, K, True)], [], 1),
    ("another key down as the focus came",
     ["1 WM_KILLFOCUS", "2 WM_SETFOCUS down=0x4b", key(3, J, True)], ["a break of vk 0x4a without its make"], 0),
    ("one break per key down as the focus came",
     ["1 WM_SETFOCUS down=0x4a", key(2, J, True), key(3, J, True)], ["line 3: a break of vk 0x4a"], 1),
]


class CheckKeylog(unittest.TestCase):
    def test_cases(self):
        for what, lines, expected, returns in CASES:
            with self.subTest(what):
                with tempfile.NamedTemporaryFile("w", suffix=".log", delete=False) as f:
                    f.write("\n".join(lines) + "\n")
                try:
                    result = soak_driver.check_keylog(f.name)
                finally:
                    os.unlink(f.name)
                failures = result["failures"]
                self.assertEqual(len(failures), len(expected), failures)
                for want in expected:
                    self.assertTrue(any(want in got for got in failures), (want, failures))
                self.assertEqual(result["let_go_after_focus_return"], returns)


if __name__ == "__main__":
    unittest.main()
