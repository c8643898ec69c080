#!/usr/bin/python3
# The asset check's rule that asset paths are written in game/app/GameAssets.h only: a path in the
# code of another file is found, with its file and line; paths in comments, in GameAssets.h itself
# and strings that are no asset path are not.

import os
import runpy
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECK = runpy.run_path(os.path.join(ROOT, "tools", "check-assets"), run_name="check_assets")

FILES = {
    "game/app/GameAssets.h": 'inline constexpr const char* kHudLayout = "publish/Ui_8.json";\n',
    "game/hud/Clean.cpp": ('// "publish/Ui_9.json" is the pause panel\n'
                           '/* the frame "bar/wb0.png" */\n'
                           'const char* kName = "renzhe";\n'
                           'const char* kQuote = "a \\"quoted\\" word.png is not at the end";\n'
                           "char c = '\"';\n"),
    "game/menu/Stray.cpp": ('#include "game/app/GameAssets.h"\n'
                            '\n'
                            'constexpr const char* kFile = "publish/Ui_11.json";\n'
                            'const char* title = "chenghao/ch%d.png"; // "x.png" in a comment\n'),
}


class AssetNamesInOnePlace(unittest.TestCase):
    def test_a_path_outside_the_names_file_is_found(self):
        with tempfile.TemporaryDirectory() as repo:
            for path, text in FILES.items():
                full = os.path.join(repo, path)
                os.makedirs(os.path.dirname(full), exist_ok=True)
                with open(full, "w", encoding="utf-8") as f:
                    f.write(text)
            del CHECK["problems"][:]
            CHECK["check_names_in_one_place"](repo)
            found = list(CHECK["problems"])
        self.assertEqual(len(found), 2, found)
        self.assertTrue(found[0].startswith("game/menu/Stray.cpp:3: "), found)
        self.assertIn('"publish/Ui_11.json"', found[0])
        self.assertTrue(found[1].startswith("game/menu/Stray.cpp:4: "), found)
        self.assertIn('"chenghao/ch%d.png"', found[1])


if __name__ == "__main__":
    unittest.main()
