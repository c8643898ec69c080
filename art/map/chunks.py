#!/usr/bin/python3
# Lays out the thirty course chunks and checks each one can be climbed through.
#
# This is how the chunks in assets/map/ were first made: each chunk below is a short design (kind,
# height, what stands where, in course points: x to the right, y up from the chunk's bottom), and
# build-assets (step "maps") writes it as a Tiled map. Once a chunk has been edited in Tiled, remove
# it from DESIGNS here (or keep both in step): build-assets never overwrites a chunk whose design
# is missing. "tools/build-assets maps --check" only runs the climb check on the files in assets/map.
#
# Geometry the game uses (hero movement, course streaming):
#   walls at x = 50 and x = 490; on a wall the hero climbs 8 points a frame (4 when frozen);
#   a jump crosses in 30 frames (0.5 s) and rises speed x 300 / 8 (300, or 150 frozen);
#   pickups count only while the hero is in the air; obstacles always hurt.
#   A pickup stands with its centre on the top-left corner of its cell; an obstacle with its
#   bottom-left corner there.

TILE = 20
WIDTH = 540
WALL_L, WALL_R = 50, 490
HERO_R = 25           # contact radius of the hero (kept generous for the check)
MARGIN = 160          # the bottom and top of every chunk stay free, so any chunk may follow any other
BOXES = {0: (60, 44), 1: (60, 44), 2: (90, 50), 3: (90, 50), 4: (70, 90), 5: (70, 90)}
HARM = (20, 20)


# ---------------------------------------------------------------- design helpers
def snap(v):
    """Objects sit on the corners of the 20-point grid."""
    return int(v / TILE + 0.5) * TILE


def fruit(cls, x, y):
    return ("fruit", cls, snap(x), snap(y))


def bomb(x, y):
    return ("fruit", 0, snap(x), snap(y))


def block(cls, x, y):
    return ("block", cls, snap(x), snap(y))


def wall_block(side, cls, y):
    """An obstacle hugging a wall: side 'L' or 'R', bottom edge at y."""
    w, _ = BOXES[cls]
    x = 20 if side == "L" else WIDTH - 20 - w
    if w >= 90:
        x = 0 if side == "L" else WIDTH - w
    return block(cls, x, y)


def arc(side, y0, cls=4, n=4, rise=300):
    """Fruit along the straight jump path from a wall at height y0 (cls may be a list)."""
    out = []
    for i in range(1, n + 1):
        f = i / (n + 1)
        x = WALL_L + (WALL_R - WALL_L) * f if side == "L" else WALL_R - (WALL_R - WALL_L) * f
        c = cls[(i - 1) % len(cls)] if isinstance(cls, list) else cls
        out.append(fruit(c, x, y0 + rise * f))
    return out


def zig(y0, y1, cls=(4, 5, 6), n=3, start="L"):
    """Fruit arcs zig-zagging from y0 up to y1."""
    out, side, y, k = [], start, y0, 0
    while y + 300 <= y1:
        out += arc(side, y, cls[k % len(cls)], n)
        side = "R" if side == "L" else "L"
        y += 300
        k += 1
    return out


# ---------------------------------------------------------------- the designs
# kind a: gentle (fruit and a few obstacles); b: harder; c: hard.
DESIGNS = {
    "a1": (960, zig(180, 780, (4, 5, 6), 4)),
    "a2": (960, zig(180, 780, (5, 4, 6), 3) + [wall_block("L", 0, 500)]),
    "a3": (960, zig(180, 780, (6, 5), 4, "R") + [wall_block("R", 1, 420)]),
    "a4": (960, arc("L", 200, 4, 5) + arc("R", 500, 6, 5) + [fruit(1, 270, 700)]),
    "a5": (960, zig(180, 780, (4, 6), 3) + [wall_block("L", 2, 300), wall_block("R", 0, 650)]),
    "a6": (960, arc("L", 180, [4, 5, 6, 5, 4], 5) + arc("R", 480, [6, 5, 4, 5, 6], 5) + [wall_block("R", 3, 720)]),
    "a7": (960, zig(180, 780, (5, 6, 4), 4, "R") + [fruit(2, 270, 760)]),
    "a8": (960, zig(180, 780, (4,), 3) + [wall_block("L", 4, 380)]),
    "a9": (1440, zig(180, 1260, (4, 5, 6), 3) + [wall_block("R", 0, 400), wall_block("L", 1, 850)]),
    "a10": (960, arc("R", 200, 5, 4) + arc("L", 500, 6, 4) + [wall_block("L", 5, 240), fruit(3, 270, 760)]),
    "b1": (960, zig(180, 780, (4, 5, 6), 3) + [wall_block("L", 0, 240), wall_block("R", 2, 620), bomb(270, 480)]),
    "b2": (960, zig(180, 780, (6, 5), 3, "R") + [wall_block("R", 4, 240), wall_block("L", 0, 640), bomb(200, 760)]),
    "b3": (1440, zig(180, 1260, (4, 6), 3) + [wall_block("L", 2, 300), wall_block("R", 1, 700), wall_block("L", 5, 1080), bomb(270, 900)]),
    "b4": (960, arc("L", 180, 5, 5) + arc("R", 480, 4, 5) + [block(2, 225, 430), wall_block("R", 0, 740)]),
    "b5": (960, zig(180, 780, (5,), 4) + [wall_block("R", 3, 280), wall_block("L", 4, 600), bomb(320, 300), fruit(1, 270, 760)]),
    "b6": (960, zig(180, 780, (4, 5), 3, "R") + [bomb(200, 330), bomb(340, 640), wall_block("L", 1, 450)]),
    "b7": (1440, zig(180, 1260, (6, 4, 5), 3) + [wall_block("L", 0, 240), wall_block("R", 0, 620), wall_block("L", 2, 680), wall_block("R", 5, 1180)]),
    "b8": (960, arc("R", 180, 6, 4) + arc("L", 480, 5, 4) + [block(3, 225, 660), wall_block("L", 1, 300), bomb(270, 760)]),
    "b9": (960, zig(180, 780, (4, 6), 4) + [wall_block("R", 4, 260), wall_block("L", 3, 640), fruit(2, 270, 500)]),
    "b10": (960, zig(180, 780, (5, 4), 3, "R") + [wall_block("L", 0, 200), wall_block("R", 1, 600), bomb(270, 760)]),
    "c1": (960, zig(180, 780, (4, 5, 6), 3) + [wall_block("L", 0, 200), wall_block("R", 2, 180), wall_block("L", 4, 660), bomb(270, 300), bomb(270, 760)]),
    "c2": (1440, zig(180, 1260, (6, 5), 3) + [wall_block("R", 1, 180), wall_block("L", 5, 560), block(2, 225, 760), wall_block("R", 4, 920), bomb(220, 1180)]),
    "c3": (960, arc("L", 180, 4, 4) + arc("R", 480, 6, 4) + [block(3, 225, 380), wall_block("L", 0, 660), wall_block("R", 0, 740), bomb(240, 580), bomb(380, 260)]),
    "c4": (960, zig(180, 780, (5, 6), 3, "R") + [wall_block("R", 2, 200), wall_block("L", 2, 700), wall_block("R", 3, 720), bomb(280, 620)]),
    "c5": (1440, zig(180, 1260, (4, 6), 3) + [wall_block("L", 4, 160), wall_block("R", 5, 520), wall_block("L", 1, 1060), wall_block("R", 0, 1140), bomb(270, 680), fruit(3, 270, 1000)]),
    "c6": (960, zig(180, 780, (6,), 3) + [block(3, 225, 260), block(2, 225, 640), wall_block("L", 0, 440), wall_block("R", 1, 460)]),
    "c7": (960, zig(180, 780, (4, 5), 3, "R") + [wall_block("L", 5, 200), wall_block("R", 4, 600), bomb(200, 480), bomb(340, 760), wall_block("L", 0, 680)]),
    "c8": (1440, zig(180, 1260, (5, 6, 4), 3) + [wall_block("R", 0, 160), wall_block("L", 0, 560), wall_block("R", 2, 920), wall_block("L", 3, 780), wall_block("R", 4, 1140), bomb(280, 680)]),
    "c9": (960, arc("R", 180, 5, 4) + arc("L", 480, 4, 4) + [block(2, 110, 420), block(2, 340, 420), bomb(270, 640), wall_block("R", 5, 700)]),
    "c10": (960, zig(180, 780, (6, 4), 3) + [wall_block("L", 1, 300), wall_block("R", 3, 360), wall_block("L", 2, 700), bomb(260, 460), fruit(2, 270, 820)]),
}


def _clear_fruit(objs, room=45):
    """Drops the fruit a design puts on top of an obstacle or a harmful pickup."""
    hazards = []
    for kind, cls, x, y in objs:
        if kind == "block":
            w, h = BOXES.get(cls, BOXES[5])
            hazards.append((x + w / 2, y + h / 2, w / 2 + room, h / 2 + room))
        elif cls == 0:
            hazards.append((x, y, room + 10, room + 10))
    keep = []
    for o in objs:
        kind, cls, x, y = o
        if kind == "fruit" and cls != 0 and any(abs(x - hx) < rx and abs(y - hy) < ry for hx, hy, rx, ry in hazards):
            continue
        keep.append(o)
    return keep


DESIGNS = {name: (h, _clear_fruit(objs)) for name, (h, objs) in DESIGNS.items()}


# ---------------------------------------------------------------- the climb check
def hits(px, py, objs, airborne):
    for kind, cls, x, y in objs:
        if kind == "block":
            w, h = BOXES.get(cls, BOXES[5])
            x0, y0 = x, y
        elif cls == 0 and airborne:
            w, h = HARM
            x0, y0 = x - w / 2, y - h / 2
        else:
            continue
        cx = min(max(px, x0), x0 + w)
        cy = min(max(py, y0), y0 + h)
        if (px - cx) ** 2 + (py - cy) ** 2 < HERO_R ** 2:
            return True
    return False


def reachable(height, objs, speed, start_side):
    """Sides the hero can be on at the chunk's top, having entered MARGIN below... at the bottom."""
    rise = speed * 300 / 8
    top = height + MARGIN
    seen, todo, done = set(), [(start_side, -MARGIN)], set()
    while todo:
        side, y = todo.pop()
        if (side, y) in seen:
            continue
        seen.add((side, y))
        wx = WALL_L if side == "L" else WALL_R
        if hits(wx, y, objs, False):
            continue
        if y >= top:
            done.add(side)
            continue
        todo.append((side, y + speed))
        other = "R" if side == "L" else "L"
        ox = WALL_R if side == "L" else WALL_L
        ok = True
        for k in range(1, 31):
            if hits(wx + (ox - wx) * k / 30, y + rise * k / 30, objs, True):
                ok = False
                break
        if ok:
            todo.append((other, y + rise))
    return done


def check(name, height, objs):
    problems = []
    for kind, cls, x, y in objs:
        top = y + (BOXES.get(cls, BOXES[5])[1] if kind == "block" else HARM[1] / 2)
        bottom = y if kind == "block" else y - HARM[1] / 2
        hazard = kind == "block" or cls == 0
        if hazard and (bottom < MARGIN or top > height - MARGIN):
            problems.append("%s: hazard at y %g lies in the free margin" % (name, y))
    for speed in (8, 4):
        for side in ("L", "R"):
            got = reachable(height, objs, speed, side)
            if got != {"L", "R"}:
                problems.append("%s: from the %s wall at speed %d the top is reached only on %s"
                                % (name, side, speed, sorted(got) or "no wall"))
    return problems


if __name__ == "__main__":
    bad = []
    for name, (h, objs) in DESIGNS.items():
        bad += check(name, h, objs)
    print("\n".join(bad) if bad else "all %d chunks can be climbed" % len(DESIGNS))
