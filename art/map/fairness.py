#!/usr/bin/python3
# The fairness check of the course chunks: whether a player can see each hazard in time and has
# room to time the touch that avoids it, on every seam of two chunks (see docs/assets.md).
#
# The hero's movement, frame by frame, as the game plays it (60 frames a second):
#   on a wall the hero climbs s points a frame (8, or 4 when frozen); a touch starts a jump that
#   moves it in 30 frames to the other wall and up by R = s x 300 / 8, in a straight line; the jump
#   lands in its 30th frame, and that frame already climbs s, so a jump from height y lands at
#   y + R + s. Contacts are tested at the end of every frame: a circle of radius 25 (plus Box2D's
#   polygon skin of 0.32 points) against the contact boxes; obstacles always hurt, harmful mines
#   only in the air (not on the frame of landing).
#   A hazard is on screen from the first frame whose picture shows its bottom edge: the screen
#   shows the course from the hero's y - 300 up to y + 660.
#
# The player is the one most players are: one touch per wall, no turn-backs.
#
# For two chunks stacked (the lower one entered from either wall at any height phase), at each
# speed, the check computes which positions still allow a way to the top ("alive"), and for each
# position that does not, the lowest bottom edge up to which the hazards alone make it hopeless.
# Then:
#   - window: on a wall, the touches that keep the hero alive come in runs of frames; each run
#     ends because a later touch (or staying) meets a hazard, or leads to a position made hopeless
#     by one. That hazard "sets" the run. Its time is the frames from its first appearance on
#     screen to the run's last touch; the run's width is its touches after that appearance.
#   - best line: the line up the two chunks whose tightest touch is the least tight; its figures
#     are what the check reports for the seam.
#   - doom: a position reached by correct play (alive all along) where waiting or touching makes
#     it hopeless for a reason not yet on screen.

MIN_TIME = 30     # frames from a hazard's appearance to the last touch that avoids it (0.5 s)
MIN_WINDOW = 8    # touch frames that avoid it, after it appears
JUMP_FRAMES = 30
SEE_ABOVE = 660   # the screen reaches 660 points above the hero
CONTACT = 25.32   # hero radius and the polygon skin
WALL_X = {"L": 50.0, "R": 490.0}
OTHER = {"L": "R", "R": "L"}
INF = float("inf")
NAMES = {0: "rock", 1: "mossy rock", 2: "log", 3: "bar", 4: "pillar", 5: "barricade"}


def hazards_of(chunk, objs, boxes, harm):
    """(x0, y0, x1, y1, airborne only, label) of every hazard of a chunk."""
    out = []
    for kind, cls, x, y in objs:
        if kind == "block":
            w, h = boxes.get(cls, boxes[5])
            side = "left " if x + w / 2 < 270 else "right "
            if 150 < x + w / 2 < 390:
                side = ""
            out.append((x, y, x + w, y + h, False, "%s %s%s (%g,%g)" % (chunk, side, NAMES.get(cls, "block"), x, y)))
        elif cls == 0:
            w, h = harm
            out.append((x - w / 2, y - h / 2, x + w / 2, y + h / 2, True, "%s mine (%g,%g)" % (chunk, x, y)))
    return out


def _hit(px, py, hz, airborne):
    """(bottom, label) of the lowest hazard the hero at (px, py) touches, or None."""
    best = None
    for x0, y0, x1, y1, air_only, label in hz:
        if air_only and not airborne:
            continue
        if py < y0 - CONTACT or py > y1 + CONTACT:
            continue
        cx = min(max(px, x0), x1)
        cy = min(max(py, y0), y1)
        if (px - cx) ** 2 + (py - cy) ** 2 <= CONTACT * CONTACT:
            if best is None or y0 < best[0]:
                best = (y0, label)
    return best


def chunk_tables(hz, height, speed):
    """For one chunk alone: per side, per even y offset from lo to hi, the lowest hazard met on
    the wall at y and on a jump from the wall at y (None when none)."""
    rise = speed * 300 / 8
    lo = -int(rise) - 64
    hi = int(height) + 64
    lo -= lo % 2
    wall, jump = {}, {}
    for side in "LR":
        wx, ox = WALL_X[side], WALL_X[OTHER[side]]
        w, j = [], []
        for y in range(lo, hi + 1, 2):
            w.append(_hit(wx, y, hz, False))
            best = None
            for k in range(1, JUMP_FRAMES):
                f = k / JUMP_FRAMES
                h = _hit(wx + (ox - wx) * f, y + rise * f, hz, True)
                if h and (best is None or h[0] < best[0]):
                    best = h
            j.append(best)
        wall[side], jump[side] = w, j
    return lo, wall, jump


def _lower(a, b):
    if a is None:
        return b
    if b is None:
        return a
    return a if a[0] <= b[0] else b


class Seam:
    """Two chunks stacked, lower at 0, at one speed; all heights are even, index = (y - y0) / 2."""

    def __init__(self, lower, upper, speed):
        # lower, upper: (name, height, tables for this speed)
        self.speed = speed
        self.ds = speed // 2
        self.rise = speed * 300 // 8
        self.dl = (self.rise + speed) // 2
        self.y0 = -400
        self.top = lower[1] + upper[1]
        n = (self.top - self.y0) // 2 + 1
        self.n = n
        self.names = (lower[0], upper[0])
        self.wall = {s: [None] * n for s in "LR"}
        self.jump = {s: [None] * n for s in "LR"}
        for base, (_, _, (lo, wall, jump)) in ((0, lower), (lower[1], upper)):
            for s in "LR":
                for i, (w, j) in enumerate(zip(wall[s], jump[s])):
                    y = lo + 2 * i + base
                    k = (y - self.y0) // 2
                    if 0 <= k < n:
                        if w is not None:
                            w = (w[0] + base, w[1])
                            self.wall[s][k] = _lower(self.wall[s][k], w)
                        if j is not None:
                            j = (j[0] + base, j[1])
                            self.jump[s][k] = _lower(self.jump[s][k], j)

    def y(self, k):
        return self.y0 + 2 * k

    def solve(self):
        """hope[s][k]: None when the wall position is alive, else (bottom, label) of the lowest
        hazard up to which the hazards alone make it hopeless. jumpopt[s][k]: the same for
        touching there."""
        n, ds, dl = self.n, self.ds, self.dl
        hope = {s: [None] * n for s in "LR"}
        jumpopt = {s: [None] * n for s in "LR"}
        for k in range(n - 1, -1, -1):
            if self.y(k) >= self.top:
                continue
            for s in "LR":
                land = hope[OTHER[s]][k + dl] if k + dl < n else None
                jo = _lower(self.jump[s][k], land)
                jumpopt[s][k] = jo
                wait = hope[s][k + ds] if k + ds < n else None
                # hopeless only when both ways are: then the higher of the two reasons counts
                if wait is None or jo is None:
                    both = None
                else:
                    both = wait if wait[0] >= jo[0] else jo
                hope[s][k] = _lower(self.wall[s][k], both)
        self.hope, self.jumpopt = hope, jumpopt

    def windows(self):
        """Per side and wall position: the run of alive touches it belongs to, as
        (first k, last k, setter) where setter is (bottom, label) of what ends the run."""
        n, ds = self.n, self.ds
        win = {s: [None] * n for s in "LR"}
        for s in "LR":
            valid = [self.hope[s][k] is None and self.jumpopt[s][k] is None for k in range(n)]
            for p in range(ds):
                k = p
                while k < n:
                    if not valid[k]:
                        k += ds
                        continue
                    a = k
                    while k + ds < n and valid[k + ds]:
                        k += ds
                    b = k
                    nxt = b + ds
                    setter = None
                    if nxt < n:
                        setter = _lower(self.wall[s][nxt], self.jumpopt[s][nxt])
                    w = (a, b, setter)
                    for q in range(a, b + 1, ds):
                        win[s][q] = w
                    k = b + ds
        self.win = win

    def touch_score(self, s, land_k, w):
        """(time, width) in frames of touching in run w, on a wall stretch that began at land_k."""
        a, b, setter = w
        ds = self.ds
        if setter is None:
            return INF, INF
        seen_y = setter[0] - SEE_ABOVE  # the hero's height from which it is on screen
        yl = self.y(land_k)
        yb = self.y(b)
        if seen_y > yb:
            return -1, 0
        if seen_y >= yl:
            first = land_k + ((int(seen_y) - yl + 2 * ds - 1) // (2 * ds)) * ds
            time = (b - first) // ds + 1
            width = (b - max(a, first, land_k)) // ds + 1
        else:
            # seen before the landing: during the jump that brought the hero here (or earlier)
            yj = yl - self.rise - self.speed
            step = self.rise / JUMP_FRAMES
            if seen_y > yj:
                air = JUMP_FRAMES - int((seen_y - yj) / step)
            else:
                air = JUMP_FRAMES + int((yj - seen_y) / self.speed)
            time = (b - land_k) // ds + 1 + air
            width = (b - max(a, land_k)) // ds + 1
        return time, width

    def best_lines(self):
        """best[s][k]: for a stretch that begins on wall s at k, the best line's tightest touch as
        (ratio, time, width, setter label), ratio = min(time / MIN_TIME, width / MIN_WINDOW);
        None when k is not alive. choice[s][k]: the touch the best line takes (or None: climb on)."""
        n, ds, dl = self.n, self.ds, self.dl
        top_val = (INF, INF, INF, "")
        best = {s: [None] * n for s in "LR"}
        choice = {s: [None] * n for s in "LR"}
        # per column: the best continuation from a touch at q or later in q's run, and where
        cbest = {s: [None] * n for s in "LR"}
        cpick = {s: [None] * n for s in "LR"}
        nextwin = {s: [None] * (n + ds) for s in "LR"}  # first run start at or above k
        dead = {s: [None] * (n + ds) for s in "LR"}     # first hopeless position at or above k
        top_k = (self.top - self.y0 + 1) // 2
        for k in range(n - 1, -1, -1):
            for s in "LR":
                w = self.win[s][k]
                nextwin[s][k] = k if (w is not None and w[0] == k) else (nextwin[s][k + ds] if k + ds < n else None)
                dead[s][k] = k if self.hope[s][k] is not None else (dead[s][k + ds] if k + ds < n else None)
                if w is not None:
                    cont = best[OTHER[s]][k + dl] if k + dl < n else top_val
                    c, p = cont, k
                    if k + ds <= w[1] and cbest[s][k + ds] is not None:
                        if c is None or cbest[s][k + ds][0] > c[0]:
                            c, p = cbest[s][k + ds], cpick[s][k + ds]
                    cbest[s][k], cpick[s][k] = c, p
                if self.hope[s][k] is not None:
                    continue
                if self.y(k) >= self.top:
                    best[s][k] = top_val
                    continue
                stop = dead[s][k]
                if stop is None:
                    # the wall is clear to the top: climbing on is a way up that needs no touch
                    best[s][k] = top_val
                    continue
                val, pick = None, None
                q = k if w is not None else nextwin[s][k]
                while q is not None and q < stop:
                    ww = self.win[s][q]
                    c = cbest[s][q]
                    if c is not None:
                        t, wd = self.touch_score(s, k, ww)
                        r = min(t / MIN_TIME, wd / MIN_WINDOW)
                        here = (r, t, wd, ww[2][1] if ww[2] else "")
                        v = here if here[0] <= c[0] else c
                        if val is None or v[0] > val[0]:
                            val, pick = v, cpick[s][q]
                    q = nextwin[s][ww[1] + ds] if ww[1] + ds < n else None
                best[s][k] = val
                choice[s][k] = pick
        self.best, self.choice = best, choice

    def line(self, side, k):
        """The touches of the best line from the wall position (side, k): (time, width, setter label)."""
        out = []
        while k < self.n and self.y(k) < self.top and self.hope[side][k] is None:
            q = self.choice[side][k]
            if q is None:
                break
            w = self.win[side][q]
            t, wd = self.touch_score(side, k, w)
            out.append((t, wd, w[2][1] if w[2] else ""))
            side, k = OTHER[side], q + self.dl
        return out

    def entries(self):
        """Wall positions of the free stretch below the lower chunk: either wall, every phase."""
        k0 = (-160 - self.y0) // 2
        return [(s, k) for s in "LR" for k in range(k0, k0 + self.ds)]

    def dooms(self):
        """Positions reached by correct play where a move is hopeless for a reason not on screen:
        a list of (hero y, move, label)."""
        n, ds, dl = self.n, self.ds, self.dl
        seen = set()
        todo = [e for e in self.entries() if self.hope[e[0]][e[1]] is None]
        out = []
        while todo:
            s, k = todo.pop()
            if (s, k) in seen or k >= n or self.y(k) >= self.top:
                continue
            seen.add((s, k))
            y = self.y(k)
            moves = [("waiting", self.hope[s][k + ds] if k + ds < n else None, (s, k + ds))]
            land = (OTHER[s], k + dl)
            moves.append(("touching", self.jumpopt[s][k], land))
            for what, h, nxt in moves:
                if h is None:
                    if nxt[1] < n:
                        todo.append(nxt)
                elif h[0] - SEE_ABOVE > y:
                    out.append((y, what, h[1]))
        return out


def check_seam(lower, upper, speed):
    """Problems (lines), figures (the best line's tightest touch per entry wall) and hazard figures
    ({label: (time, width)}, the tightest touch each hazard sets on a best line) of one seam at one
    speed."""
    sm = Seam(lower, upper, speed)
    sm.solve()
    sm.windows()
    sm.best_lines()
    problems = []
    figures = []
    per_hazard = {}
    name = "%s after %s" % (upper[0], lower[0])
    for side in "LR":
        vals = [sm.best[side][k] for s, k in sm.entries() if s == side]
        if any(v is None for v in vals):
            problems.append("%s at speed %d from the %s wall: no way up" % (name, speed, side))
            continue
        v = min(vals, key=lambda t: t[0])
        figures.append((v, name, speed, side))
        for e_side, k in sm.entries():
            if e_side == side:
                for t, wd, label in sm.line(side, k):
                    if label and (label not in per_hazard or _ratio(t, wd) < _ratio(*per_hazard[label])):
                        per_hazard[label] = (t, wd)
        if v[0] < 1:
            problems.append("%s at speed %d from the %s wall: the best line leaves %s from when %s appears to the "
                            "last touch that avoids it, %s"
                            % (name, speed, side, _frames(v[1]), v[3], _window(v[2])))
    doomed = sm.dooms()
    if doomed:
        labels = sorted({d[2] for d in doomed})
        y, what, label = min(doomed)
        if y < 0:
            where = "%d below %s" % (-y, lower[0])
        elif y < lower[1]:
            where = "height %d of %s" % (y, lower[0])
        else:
            where = "height %d of %s" % (y - lower[1], upper[0])
        problems.append("%s at speed %d: %s dooms before it is on screen (first: %s at %s)"
                        % (name, speed, ", ".join(labels), what, where))
    return problems, figures, per_hazard


def _ratio(time, width):
    return min(time / MIN_TIME, width / MIN_WINDOW)


def _frames(t):
    if t == INF:
        return "no limit"
    if t < 0:
        return "no time (it comes on screen after that touch)"
    return "%.2f s" % (t / 60)


def _window(w):
    return ("a window of %d frames" % w) if w != INF else "an open window"


def check_all(chunks, boxes, harm, start="a1", workers=4):
    """chunks: {name: (height, objs)}. Every ordered pair, plus the first chunk after the empty
    start, at both speeds. Returns (problems, figures, number of seams, hazard figures: {label:
    (time, width, where)}, the tightest touch each hazard sets on a best line of any seam)."""
    tables = {}
    for speed in (8, 4):
        for name, (h, objs) in chunks.items():
            tables[name, speed] = (name, h, chunk_tables(hazards_of(name, objs, boxes, harm), h, speed))
        tables["start", speed] = ("start", 1920, chunk_tables([], 1920, speed))
    jobs = [(tables[a, sp], tables[b, sp], sp) for sp in (8, 4) for a in chunks for b in chunks]
    jobs += [(tables["start", sp], tables[start, sp], sp) for sp in (8, 4)]
    results = _run(jobs, workers)
    problems, figures, per_hazard = [], [], {}
    for (lower, upper, speed), (p, f, h) in zip(jobs, results):
        problems += p
        figures += f
        for label, (t, wd) in h.items():
            if label not in per_hazard or _ratio(t, wd) < _ratio(*per_hazard[label][:2]):
                per_hazard[label] = (t, wd, "%s after %s, speed %d" % (upper[0], lower[0], speed))
    return problems, figures, len(jobs) // 2, per_hazard


def _one(job):
    return check_seam(*job)


def _run(jobs, workers):
    if workers > 1:
        try:
            import multiprocessing

            with multiprocessing.Pool(workers) as pool:
                return pool.map(_one, jobs, chunksize=8)
        except (ImportError, OSError):
            pass
    return [_one(j) for j in jobs]


def simulate(hz, side, y, touches, speed=8, frames=600):
    """Plays the movement model from the wall position (side, y) at frame 0: touches is a set of
    frame numbers (a touch is taken at the start of its frame; a second one in the air turns the
    jump back, a third is ignored). Returns (frame, label) of the first contact, or None."""
    rise = speed * 300 / 8
    x = WALL_X[side]
    jump = None  # (start x, start y, target x, target y, frames done, jumps since landing)
    for f in range(1, frames + 1):
        if f in touches:
            if jump is None:
                jump = [x, y, WALL_X[OTHER[side]], y + rise, 0, 1]
            elif jump[5] == 1:
                jump = [x, y, WALL_X[side] if jump[2] != WALL_X[side] else WALL_X[OTHER[side]], y + rise, 0, 2]
        if jump is not None:
            jump[4] += 1
            t = jump[4] / JUMP_FRAMES
            x = jump[0] + (jump[2] - jump[0]) * t
            y = jump[1] + (jump[3] - jump[1]) * t
            if jump[4] == JUMP_FRAMES:
                side = "L" if jump[2] == WALL_X["L"] else "R"
                x, y, jump = WALL_X[side], jump[3] + speed, None
        else:
            y += speed
        h = _hit(x, y, hz, jump is not None)
        if h:
            return f, h[1]
    return None


def hazard_lines(per_hazard):
    """One line per hazard that sets a touch of some best line, by chunk."""
    def key(label):
        name = label.split(" ", 1)[0]
        return name[0], int(name[1:]) if name[1:].isdigit() else 0, label
    return ["%s: %s, %s (%s)" % (label, _frames(t), _window(w), where)
            for label, (t, w, where) in sorted(per_hazard.items(), key=lambda i: key(i[0]))]


def summary(figures, chunks):
    """One line per chunk: the tightest best-line touch that one of its hazards sets, over every
    seam and speed."""
    worst = {}
    for v, seam, speed, side in figures:
        owner = v[3].split(" ", 1)[0] if v[3] else None
        if owner in chunks and (owner not in worst or v[0] < worst[owner][0][0]):
            worst[owner] = (v, seam, speed, side)
    lines = []
    if figures:
        t = min(figures, key=lambda f: f[0][1])
        w = min(figures, key=lambda f: f[0][2])
        lines.append("best lines: the shortest time %s (%s, %s, speed %d, from the %s wall), the narrowest window "
                     "%s frames (%s, %s, speed %d, from the %s wall)"
                     % (_frames(t[0][1]), t[0][3], t[1], t[2], t[3], w[0][2], w[0][3], w[1], w[2], w[3]))
    for name in chunks:
        if name not in worst:
            lines.append("%-4s no hazard limits a best line" % name)
            continue
        v, seam, speed, side = worst[name]
        lines.append("%-4s %s and %s for %s (%s, speed %d, from the %s wall)"
                     % (name, _frames(v[1]), _window(v[2]), v[3].split(" ", 1)[1], seam, speed, side))
    return lines
