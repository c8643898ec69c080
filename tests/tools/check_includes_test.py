#!/usr/bin/python3
# The include-order check (tools/check-includes) on small trees: a clean one passes, and each kind of
# fault is found and named.

import os
import runpy
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECK = runpy.run_path(os.path.join(ROOT, "tools", "check-includes"), run_name="check_includes")["check"]

# A tree that keeps the order: each file includes only its own level and lower ones.
CLEAN = {
    "game/app/SceneBase.h": "",
    "game/app/GameFlow.h": "",
    "game/toolkit/NodeTool.h": '#include "game/app/SceneBase.h"\n',
    "game/objects/ObjHero.h": '#include "game/toolkit/NodeTool.h"\n',
    "game/run/GameRun.h": '#include "game/objects/ObjHero.h"\n',
    "game/run/GameRun.cpp": '#include "game/run/GameRun.h"\n',
    "game/hud/LayerData.h": "",
    "game/hud/LayerData.cpp": '#include "game/hud/LayerData.h"\n#include "game/run/GameRun.h"\n',
    "game/menu/MenuScene.h": '#include "game/app/SceneBase.h"\n',
    "game/app/GameScene.h": '#include "game/app/SceneBase.h"\n',
    "game/app/GameScene.cpp": '#include "game/app/GameScene.h"\n#include "game/hud/LayerData.h"\n',
    "game/app/AppDelegate.cpp": '#include "game/app/GameScene.h"\n#include "game/menu/MenuScene.h"\n',
    "engine/scene/Node.h": "",
}


def run(changes):
    files = dict(CLEAN)
    files.update(changes)
    with tempfile.TemporaryDirectory() as repo:
        for path, text in files.items():
            full = os.path.join(repo, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
        return CHECK(repo)[0]


class CheckIncludes(unittest.TestCase):
    def test_a_tree_in_order_passes(self):
        self.assertEqual(run({}), [])

    def test_each_fault_is_found(self):
        cases = [
            # an include back up a level
            ({"game/run/GameRun.cpp": '#include "game/hud/LayerData.h"\n'}, "above its own level"),
            ({"game/app/GameFlow.h": '#include "game/toolkit/NodeTool.h"\n'}, "above its own level"),
            # a layer or a scene that reaches a scene
            ({"game/hud/LayerData.cpp": '#include "game/app/GameScene.h"\n'}, "scenes change through GameFlow"),
            ({"game/menu/LayerMenu.cpp": '#include "game/menu/MenuScene.h"\n'}, "scenes change through GameFlow"),
            # the engine naming the game
            ({"engine/scene/Node.h": '#include "game/app/GameData.h"\n'}, "the engine knows nothing"),
            # two files of one folder in a circle
            ({"game/hud/ObjPropTimeBar.cpp": '#include "game/hud/LayerData.h"\n',
              "game/hud/ObjPropTimeBar.h": "",
              "game/hud/LayerData.h": '#include "game/hud/ObjPropTimeBar.h"\n'}, "in a circle"),
            # a file of game/app/ that is neither foundation nor assembly
            ({"game/app/Stray.cpp": ""}, "belongs to no level"),
            ({"game/run/GameRun.cpp": '#include "game/run/Missing.h"\n'}, "does not exist"),
        ]
        for changes, fault in cases:
            with self.subTest(fault=fault, files=sorted(changes)):
                faults = run(changes)
                self.assertTrue(any(fault in f for f in faults), faults)


if __name__ == "__main__":
    unittest.main()
