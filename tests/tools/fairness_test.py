#!/usr/bin/python3
# The chunk fairness check (art/map/fairness.py): its movement model against the game itself, at
# the base and the frozen speed, and its verdicts on small chunks that are fair or unfair in known
# ways, among them two chunks as they once were, played into a frame-perfect escape.
#
# Usage: fairness_test.py PATH/TO/bamboo-climb

import json
import os
import random
import runpy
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

# The hard chunk c8 as it was before it was first made fair: hazards on alternating walls 220-280
# points apart and a mine on the escape jumps.
OLDEST_C8 = (1440, [C.wall_block("R", 0, 200), C.wall_block("L", 0, 480), C.wall_block("R", 2, 700),
                    C.wall_block("L", 3, 940), C.wall_block("R", 4, 1160), C.bomb(270, 600)])
# c7 and c8 as they were before the check counted windows from where the player stands (their
# hazards): both passed the check that followed only the best line.
OLD_C7 = (960, [C.block(5, 20, 320), C.block(4, 460, 400), C.bomb(200, 600), C.bomb(340, 720),
                C.block(0, 20, 720)])
OLD_C8 = (1440, [C.block(0, 460, 160), C.block(0, 20, 480), C.block(2, 460, 880), C.block(3, 0, 940),
                 C.block(4, 460, 1160), C.bomb(280, 680)])
# One rock: nothing to fear.
EASY = (960, [C.wall_block("L", 0, 500)])
# A log and a pillar across from each other with a mine between them: the touch that passes
# all three has a window of a few frames (seen in good time).
NARROW = (960, [C.block(2, 0, 540), C.block(4, 460, 500), C.bomb(260, 600)])
# Two rocks and a mine that shows late, on the jump from the right wall.
LATE = (960, [C.block(0, 20, 540), C.block(0, 460, 400), C.bomb(340, 660)])
START = ("start", 1920, None)


def tables(name, chunk, speed):
    if chunk is None:
        return "start", 1920, F.chunk_tables([], 1920, speed)
    h, objs = chunk
    return name, h, F.chunk_tables(F.hazards_of(name, objs, C.BOXES, C.HARM), h, speed)


def course_hazards(name, chunk, base=1920):
    h, objs = chunk
    return F.hazards_of(name, [(a, b, x, y + base) for a, b, x, y in objs], C.BOXES, C.HARM)


def frame_of(y):
    """The frame whose touch jumps from the left wall at height y, the hero climbing from
    (50, 400) at frame 0 at the base speed."""
    return (y - 400) // 8 + 1


def reached(chunk, speed=8):
    """(side, course height, window, hazard) of every stretch the check finds a player in who
    played correctly for what was visible, the chunk placed first in a run."""
    sm = F.Seam(tables("start", None, speed), tables("up", chunk, speed), speed)
    sm.solve()
    figs, _ = sm.walk()
    return [(s, sm.y(k), count, h[1].split(" ", 2)[2]) for count, time, h, s, k, entry in figs]


class Verdicts(unittest.TestCase):
    def seam(self, lower, upper, speed=8):
        return F.check_seam(tables("lo", lower, speed), tables("up", upper, speed), speed)

    def test_easy_chunk_is_fair_after_itself_and_after_the_start_at_both_speeds(self):
        for speed in (8, 4):
            for lower in (EASY, None):
                problems, figures, _ = self.seam(lower, EASY, speed)
                self.assertEqual(problems, [])
                self.assertTrue(all(c >= F.MIN_WINDOW and t >= F.MIN_TIME for c, t, *_ in figures))

    def test_oldest_c8_has_no_fair_way_up(self):
        problems, _, _ = self.seam(EASY, OLDEST_C8)
        self.assertTrue(any("no fair way up" in p for p in problems), problems)

    def test_a_narrow_window_and_a_late_hazard_are_reported_with_their_figures(self):
        for chunk in (NARROW, LATE):
            problems, figures, per_hazard = self.seam(EASY, chunk)
            self.assertEqual(len(problems), 1, problems)
            self.assertIn("up mine", problems[0])
            count, time = min(per_hazard[label] for label in per_hazard if "mine" in label)
            self.assertTrue(count < F.MIN_WINDOW or time < F.MIN_TIME, (count, time))
            self.assertIn("a window of %d frames" % count, problems[0])

    def test_the_pause_button_hides_the_top_of_the_right_lane(self):
        hz = F.hazards_of("x", [C.wall_block("R", 0, 400), C.wall_block("L", 0, 400), C.wall_block("R", 2, 400),
                                C.bomb(270, 400)], C.BOXES, C.HARM)
        self.assertEqual([h[6] for h in hz], [F.SEE_BELOW_PAUSE, F.SEE_ABOVE, F.SEE_BELOW_PAUSE, F.SEE_ABOVE])

    def test_old_c8_the_pillar_after_a_jump_from_the_right_at_2404(self):
        """Played from the start: jumps from the left at 2096 and from the right at 2404 (the
        pillar shows two frames into it); after that landing only touches 0 and 1 frames later
        leave a way on, each only by a touch on the very next landing; 2 to 4 die on the pillar."""
        hz = course_hazards("c8", OLD_C8)
        jumps = [frame_of(2096), frame_of(2096) + 30]
        landed = jumps[1] + 29
        for d in range(5):
            touches = jumps + [landed + 1 + d]
            on = [F.simulate(hz, "L", 400, set(touches + [landed + 31 + d + e]), 8, 400) for e in range(3)]
            if d < 2:
                self.assertIn(None, on, d)
            else:
                self.assertTrue(all(r and "pillar" in r[1] for r in on), (d, on))
        # The check finds the player there, brought by a touch that looked right when it was made,
        # and fails the chunk.
        self.assertIn(("L", 2712, 0, "pillar (460,1160)"), reached(OLD_C8))
        self.assertTrue(self.seam(None, OLD_C8)[0])

    def test_old_c7_two_jumps_into_a_two_frame_window(self):
        """Jumps from the left at 1344 and the right at 1652; after landing on the left at 1960
        only touches 26 and 27 frames later survive: 24 and 25 hit the pillar, 28 and 29 the
        barricade."""
        hz = course_hazards("c7", OLD_C7)
        jumps = [frame_of(1344), frame_of(1344) + 30]
        landed = jumps[1] + 29
        for d, dies_on in ((24, "pillar"), (25, "pillar"), (26, None), (27, None), (28, "barricade"),
                           (29, "barricade")):
            r = F.simulate(hz, "L", 400, set(jumps + [landed + 1 + d]), 8, landed + d + 60)
            self.assertEqual(r and r[1].split()[2], dies_on, (d, r))
        self.assertIn(("L", 1960, 2, "rock (20,720)"), reached(OLD_C7))
        self.assertTrue(self.seam(None, OLD_C7)[0])

    def test_the_shipped_chunks_are_fair_on_a_sample_of_seams(self):
        chunks = {n: BUILD["read_chunk"](os.path.join(ROOT, "assets", "map", n + ".tmx"))
                  for n in ("a1", "b7", "c7", "c8")}
        problems, figures, seams, per_hazard = F.check_all(chunks, C.BOXES, C.HARM, workers=1)
        self.assertEqual(problems, [])
        self.assertEqual(seams, 20)
        self.assertTrue(per_hazard)
        for label, (count, time, where) in per_hazard.items():
            self.assertGreaterEqual(count, F.MIN_WINDOW, (label, where))
            self.assertGreaterEqual(time, F.MIN_TIME, (label, where))


class AgainstTheGame(unittest.TestCase):
    """The chunk is put first in a run (as map/a1.tmx of an extra asset folder); the game is played
    headless with the same touches; the first deadly contact must come in the same frame."""

    START = 17  # the last frame before the hero starts climbing from (50, 400)

    def write(self, tmp, name, chunk):
        maps = os.path.join(tmp, "assets", "map")
        os.makedirs(maps, exist_ok=True)
        g = BUILD["write_chunk"].__globals__
        keep = g["out_path"]
        g["out_path"] = lambda rel: os.path.join(maps, os.path.basename(rel))
        try:
            BUILD["write_chunk"]("a1", chunk[0], chunk[1])
        finally:
            g["out_path"] = keep

    def play(self, touches, frames, tmp):
        """(frame of the first death or None, frame of the first prop contact or None)."""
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
        death = prop = None
        with open(trace) as f:
            for line in f:
                e = json.loads(line)
                if e.get("event") == "contact" and e.get("outcome") == "prop" and prop is None:
                    prop = e["frame"] - self.START
                if e.get("event") == "contact" and e.get("outcome") == "death":
                    death = e["frame"] - self.START
                    break
        return death, prop

    def random_touches(self, rng, first, last):
        touches, t = set(), first
        while t < last:
            t += rng.randint(20, 90)
            touches.add(t)
            if rng.random() < 0.3:
                touches.add(t + rng.randint(1, 29))  # a turn-back
        return touches

    def test_deaths_come_in_the_same_frame(self):
        rng = random.Random(16)
        with tempfile.TemporaryDirectory() as tmp:
            for name in ("c8", "b5"):
                chunk = BUILD["read_chunk"](os.path.join(ROOT, "assets", "map", name + ".tmx"))
                self.write(tmp, name, chunk)
                hz = course_hazards(name, chunk)
                frames = int((1920 + chunk[0] - 400) / 8)  # the hero stays inside the chunk
                for trial in range(6):
                    touches = self.random_touches(rng, 0, frames)
                    model = F.simulate(hz, "L", 400, touches, 8, frames)
                    game, _ = self.play(touches, frames, tmp)
                    self.assertEqual(model[0] if model else None, game, (name, sorted(touches), model))

    def test_deaths_come_in_the_same_frame_at_the_frozen_speed(self):
        """A frozen pickup on the first jump into the chunk: the rest is played at half speed."""
        rng = random.Random(22)
        first = frame_of(1864)  # its jump passes the pickup at (270, 2020)
        with tempfile.TemporaryDirectory() as tmp:
            for name in ("c7", "b7"):
                h, objs = BUILD["read_chunk"](os.path.join(ROOT, "assets", "map", name + ".tmx"))
                chunk = (h, [o for o in objs if not (o[0] == "fruit" and o[3] < 160)] + [("fruit", 2, 260, 100)])
                self.write(tmp, name, chunk)
                hz = course_hazards(name, chunk)
                frames = first + 280  # within the five seconds of the freeze
                for trial in range(5):
                    touches = {first} | self.random_touches(rng, first + 40, frames - 30)
                    game, prop = self.play(touches, frames, tmp)
                    self.assertIsNotNone(prop, "the frozen pickup was not collected")
                    model = F.simulate(hz, "L", 400, touches, 8, frames, freeze=prop)
                    self.assertEqual(model[0] if model else None, game, (name, sorted(touches), prop, model))

    def test_the_played_cases_in_the_game(self):
        """The two cases above, played in the game on the old chunks: the same frames survive."""
        with tempfile.TemporaryDirectory() as tmp:
            self.write(tmp, "c8", OLD_C8)
            hz = course_hazards("c8", OLD_C8)
            jumps = [frame_of(2096), frame_of(2096) + 30]
            landed = jumps[1] + 29
            for d, then in ((0, 30), (1, 30), (2, 30)):
                touches = set(jumps + [landed + 1 + d, landed + 1 + d + then])
                model = F.simulate(hz, "L", 400, touches, 8, landed + 60)
                game, _ = self.play(touches, landed + 60, tmp)
                self.assertEqual(model[0] if model else None, game, ("c8", d, model))
            self.write(tmp, "c7", OLD_C7)
            hz = course_hazards("c7", OLD_C7)
            jumps = [frame_of(1344), frame_of(1344) + 30]
            landed = jumps[1] + 29
            for d in (25, 26, 27, 28):
                touches = set(jumps + [landed + 1 + d])
                model = F.simulate(hz, "L", 400, touches, 8, landed + d + 20)
                game, _ = self.play(touches, landed + d + 20, tmp)
                self.assertEqual(model[0] if model else None, game, ("c7", d, model))


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: fairness_test.py PATH/TO/bamboo-climb")
    GAME = sys.argv.pop(1)
    unittest.main()
