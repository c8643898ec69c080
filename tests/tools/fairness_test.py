#!/usr/bin/python3
# The chunk fairness check (art/map/fairness.py): its movement model against the game itself, and
# its verdicts on small chunks that are fair or unfair in known ways.
#
# Usage: fairness_test.py PATH/TO/bamboo-climb

import json
import os
import random
import runpy
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "art", "map"))
import fairness as F  # noqa: E402

BUILD = runpy.run_path(os.path.join(ROOT, "tools", "build-assets"), run_name="build_assets")
C = BUILD["chunk_module"]()
GAME = None

# The hard chunk c8 as it was before it was made fair: hazards on alternating walls 220-280
# points apart and a mine on the escape jumps.
OLD_C8 = (1440, [C.wall_block("R", 0, 200), C.wall_block("L", 0, 480), C.wall_block("R", 2, 700),
                 C.wall_block("L", 3, 940), C.wall_block("R", 4, 1160), C.bomb(270, 600)])
# One rock: nothing to fear.
EASY = (960, [C.wall_block("L", 0, 500)])
# A log and a pillar across from each other with a mine between them: the touch that passes
# all three has a window of 6 frames (seen in good time).
NARROW = (960, [C.block(2, 0, 540), C.block(4, 460, 500), C.bomb(260, 600)])
# Two rocks and a mine that comes on screen only 14 frames before the last touch that avoids it.
LATE = (960, [C.block(0, 20, 540), C.block(0, 460, 400), C.bomb(340, 660)])


def tables(name, chunk, speed):
    h, objs = chunk
    return name, h, F.chunk_tables(F.hazards_of(name, objs, C.BOXES, C.HARM), h, speed)


class Verdicts(unittest.TestCase):
    def seam(self, lower, upper, speed=8):
        return F.check_seam(tables("lo", lower, speed), tables("up", upper, speed), speed)

    def test_easy_chunk_is_fair_after_itself_at_both_speeds(self):
        for speed in (8, 4):
            problems, figures, _ = self.seam(EASY, EASY, speed)
            self.assertEqual(problems, [])
            self.assertTrue(all(v[0] >= 1 for v, *_ in figures))

    def test_old_c8_dooms_before_its_hazards_are_seen(self):
        problems, _, _ = self.seam(EASY, OLD_C8)
        self.assertTrue(any("dooms before it is on screen" in p for p in problems), problems)

    def test_a_narrow_window_and_a_late_hazard_are_reported_with_their_figures(self):
        for chunk, time, width in ((NARROW, 58, 6), (LATE, 14, 14)):
            problems, figures, per_hazard = self.seam(EASY, chunk)
            self.assertEqual(len(problems), 2, problems)  # from either wall
            self.assertIn("mine", problems[0])
            self.assertEqual(sorted({(v[1], v[2]) for v, *_ in figures}), [(time, width)])
            mine = [label for label in per_hazard if "mine" in label]
            self.assertEqual([per_hazard[m] for m in mine], [(time, width)])

    def test_the_shipped_chunks_are_fair_on_a_sample_of_seams(self):
        chunks = {n: BUILD["read_chunk"](os.path.join(ROOT, "assets", "map", n + ".tmx"))
                  for n in ("a1", "b5", "c7", "c8", "c10")}
        problems, _, seams, per_hazard = F.check_all(chunks, C.BOXES, C.HARM, workers=1)
        self.assertEqual(problems, [])
        self.assertEqual(seams, 26)
        self.assertTrue(per_hazard)
        for label, (time, width, where) in per_hazard.items():
            self.assertGreaterEqual(time, F.MIN_TIME, (label, where))
            self.assertGreaterEqual(width, F.MIN_WINDOW, (label, where))

    def test_best_line_survives_in_the_model(self):
        """The touches of the best line up a chunk from the start, replayed frame by frame."""
        for name in ("b5", "c8", "c10"):
            touches, hz = best_line(name)
            self.assertIsNone(F.simulate(hz, "L", 400, set(touches), 8, 400), name)


def best_line(name, speed=8):
    """Touch frames (frame 0: the hero at (50, 400) on the left wall) of the best line up the
    shipped chunk NAME placed first in a run, and its hazards in course heights."""
    h, objs = BUILD["read_chunk"](os.path.join(ROOT, "assets", "map", name + ".tmx"))
    sm = F.Seam(("start", 1920, F.chunk_tables([], 1920, speed)), tables(name, (h, objs), speed), speed)
    sm.solve()
    sm.windows()
    sm.best_lines()
    side, k, frame, touches = "L", (400 - sm.y0) // 2, 0, []
    while sm.y(k) < sm.top and sm.choice[side][k] is not None:
        q = sm.choice[side][k]
        frame += (q - k) // sm.ds + 1
        touches.append(frame)
        frame += F.JUMP_FRAMES - 1
        side, k = F.OTHER[side], q + sm.dl
    hz = F.hazards_of(name, [(a, b, x, y + 1920) for a, b, x, y in objs], C.BOXES, C.HARM)
    return touches, hz


class AgainstTheGame(unittest.TestCase):
    """The chunk is put first in a run (as map/a1.tmx of an extra asset folder); the game is played
    headless with the same touches; the first deadly contact must come in the same frame."""

    START = 17  # the last frame before the hero starts climbing from (50, 400)

    def play(self, chunk_file, touches, frames, tmp):
        maps = os.path.join(tmp, "assets", "map")
        os.makedirs(maps, exist_ok=True)
        shutil.copy(chunk_file, os.path.join(maps, "a1.tmx"))
        script = os.path.join(tmp, "touches.txt")
        with open(script, "w") as f:
            for t in sorted(touches):
                f.write("%d tap 270 480\n" % (t + self.START))
        trace = os.path.join(tmp, "trace.jsonl")
        save = os.path.join(tmp, "save.db")
        if os.path.exists(save):
            os.remove(save)
        # A save that has shown the first-run help once, so that the run starts by itself.
        subprocess.run([GAME, "--headless", "--frames", str(self.START + 1), "--start", "game", "--save", save,
                        "--mute"], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run([GAME, "--headless", "--frames", str(frames + self.START + 1), "--start", "game",
                        "--save", save, "--mute", "--assets", os.path.join(tmp, "assets"), "--trace", trace,
                        "--clock", "1000", "--script", script], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        with open(trace) as f:
            for line in f:
                e = json.loads(line)
                if e.get("event") == "contact" and e.get("outcome") == "death":
                    return e["frame"] - self.START
        return None

    def test_deaths_come_in_the_same_frame(self):
        rng = random.Random(16)
        with tempfile.TemporaryDirectory() as tmp:
            for name in ("c8", "b5"):
                path = os.path.join(ROOT, "assets", "map", name + ".tmx")
                h, objs = BUILD["read_chunk"](path)
                hz = F.hazards_of(name, [(a, b, x, y + 1920) for a, b, x, y in objs], C.BOXES, C.HARM)
                frames = int((1920 + h - 400) / 8)  # the hero stays inside the chunk
                for trial in range(6):
                    touches, t = set(), 0
                    while t < frames:
                        t += rng.randint(20, 90)
                        touches.add(t)
                        if rng.random() < 0.3:
                            touches.add(t + rng.randint(1, 29))  # a turn-back
                    model = F.simulate(hz, "L", 400, touches, 8, frames)
                    game = self.play(path, touches, frames, tmp)
                    self.assertEqual(model[0] if model else None, game, (name, sorted(touches), model))
                touches, _ = best_line(name)
                self.assertIsNone(self.play(path, touches, frames, tmp), name)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: fairness_test.py PATH/TO/bamboo-climb")
    GAME = sys.argv.pop(1)
    unittest.main()
