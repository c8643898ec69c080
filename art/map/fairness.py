#!/usr/bin/python3
# The fairness check of the course chunks, measured from where the player stands: whether every
# hazard can be seen in time and leaves room to time the touch that avoids it, on every seam of
# two chunks (see docs/assets.md).
#
# The hero's movement, frame by frame, as the game plays it (60 frames a second):
#   on a wall the hero climbs s points a frame (8, or 4 when frozen); a touch starts a jump that
#   moves it in 30 frames to the other wall and up by R = s x 300 / 8, in a straight line; the jump
#   lands in its 30th frame, and that frame already climbs s, so a jump from height y lands at
#   y + R + s. Contacts are tested at the end of every frame: a circle of radius 25 (plus Box2D's
#   polygon skin of 0.32 points) against the contact boxes; obstacles always hurt, harmful mines
#   only in the air (not on the frame of landing).
#   A hazard can be seen from the first frame whose picture shows its bottom edge: the screen
#   shows the course from the hero's y - 300 up to y + 660, but the HUD's pause button covers the
#   top 80 points of the right lane, so a hazard that stands mostly behind it shows from y + 580.
#
# The player is the one most players are: single jumps, one touch per wall.
#
# For two chunks stacked (the lower one entered from the free wall below it, from either wall at
# every height phase), at each speed, working down from the top:
#   - a touch is good when its jump meets nothing and its landing is fair;
#   - a wall stretch (from a landing up to the hazard that ends it) is fair when it reaches the top,
#     or when for every hazard that decides when the player may go (the one ending the stretch,
#     and the reasons the touches that are not good there are not) the good touches left from the
#     frame it can first be seen number at least MIN_WINDOW, and it is seen at least MIN_TIME
#     frames before the last touch that avoids it (whose jump and landing meet nothing; counted
#     for a player who waited on the wall before the jump that brought him here, and not for one
#     who was already rushing when it showed);
#   - a touch that is not good is blamed on the hazard its jump meets or, for an unfair landing,
#     on the last-seen hazard that leaves too little there (until it shows, the landing looks
#     fair).
# Then, from the entries, the player who plays correctly for what is visible: he takes good
# touches, and touches whose blame is not on screen yet (they look as good). Every stretch he
# reaches must be fair (its windows and times are the seam's figures); a touch of his into a
# hazard, or onto one, dooms him.

MIN_TIME = 30     # frames from a hazard's appearance to the last touch that avoids it (0.5 s)
MIN_WINDOW = 8    # good touch frames left after it appears
JUMP_FRAMES = 30
SEE_ABOVE = 660   # the screen reaches 660 points above the hero
PAUSE_X = (464, 536)  # the HUD's pause button: 72 points wide around x 500 ...
SEE_BELOW_PAUSE = 580  # ... its bottom edge 580 points above the hero
CONTACT = 25.32   # hero radius and the polygon skin
WALL_X = {"L": 50.0, "R": 490.0}
OTHER = {"L": "R", "R": "L"}
INF = float("inf")
NAMES = {0: "rock", 1: "mossy rock", 2: "log", 3: "bar", 4: "pillar", 5: "barricade"}


def sight(x0, x1):
    """How far above the hero a hazard spanning x0..x1 shows: less behind the pause button."""
    beside = max(0.0, PAUSE_X[0] - x0) + max(0.0, x1 - PAUSE_X[1])
    return SEE_BELOW_PAUSE if beside < (x1 - x0) / 2 else SEE_ABOVE


def hazards_of(chunk, objs, boxes, harm):
    """(x0, y0, x1, y1, airborne only, label, sight) of every hazard of a chunk."""
    out = []
    for kind, cls, x, y in objs:
        if kind == "block":
            w, h = boxes.get(cls, boxes[5])
            side = "left " if x + w / 2 < 270 else "right "
            if 150 < x + w / 2 < 390:
                side = ""
            out.append((x, y, x + w, y + h, False, "%s %s%s (%g,%g)" % (chunk, side, NAMES.get(cls, "block"), x, y),
                        sight(x, x + w)))
        elif cls == 0:
            w, h = harm
            out.append((x - w / 2, y - h / 2, x + w / 2, y + h / 2, True, "%s mine (%g,%g)" % (chunk, x, y),
                        sight(x - w / 2, x + w / 2)))
    return out


def _hit(px, py, hz, airborne):
    """(bottom, label, seen from) of the lowest hazard the hero at (px, py) touches, or None; seen
    from: the hero's lowest height at which it is on screen."""
    best = None
    for x0, y0, x1, y1, air_only, label, see in hz:
        if air_only and not airborne:
            continue
        if py < y0 - CONTACT or py > y1 + CONTACT:
            continue
        cx = min(max(px, x0), x1)
        cy = min(max(py, y0), y1)
        if (px - cx) ** 2 + (py - cy) ** 2 <= CONTACT * CONTACT:
            if best is None or y0 < best[0]:
                best = (y0, label, y0 - see)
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
                            w = (w[0] + base, w[1], w[2] + base)
                            self.wall[s][k] = _lower(self.wall[s][k], w)
                        if j is not None:
                            j = (j[0] + base, j[1], j[2] + base)
                            self.jump[s][k] = _lower(self.jump[s][k], j)

    def y(self, k):
        return self.y0 + 2 * k

    def entries(self):
        """Wall positions of the free stretch below the lower chunk: either wall, every phase."""
        k0 = (-160 - self.y0) // 2
        return [(s, k) for s in "LR" for k in range(k0, k0 + self.ds)]

    def before(self, seen, k, entry):
        """Frames from the picture that first shows a hazard seen from height `seen` (<= y(k)) to
        the one at wall position k: through the jump that landed there, and the wall before it
        (or, for an entry, the free wall below)."""
        yk = self.y(k)
        if entry:
            return int((yk - seen) // self.speed)
        yj = yk - self.rise - self.speed
        if seen > yj:
            step = self.rise / JUMP_FRAMES
            i = -int(-(seen - yj) // step)  # the first jump frame at or above it (or the landing)
            return JUMP_FRAMES - min(i, JUMP_FRAMES)
        return JUMP_FRAMES + int((yj - seen) // self.speed)

    def frames_to(self, seen, q, k, entry):
        """Frames from the picture that first shows a hazard seen from height `seen` to the touch
        at q, on the stretch from k."""
        ds, yk = self.ds, self.y(k)
        if seen <= yk:
            return (q - k) // ds + 1 + self.before(seen, k, entry)
        a = k + (-int(-(seen - yk) // (2 * ds))) * ds
        return (q - a) // ds + 1

    def figures(self, s, k, last, safe, rel, tops, goodsuf, entry):
        """(window, time, hazard) of the stretch from wall position k whose last good touch is
        `last` and whose last touch that meets nothing on its way (jump and landing) is `safe`:
        the fewest good touches left from when one of its relevant hazards is seen, and the
        shortest time from then to the last touch that avoids it, `safe` (INF for a hazard seen
        while the player was already rushing: within MIN_TIME of the last touch that looked good
        before it showed); and the last-seen relevant hazard that leaves too little (None when
        fair): until it shows, the stretch looks fair."""
        ds, yk = self.ds, self.y(k)
        worst, reason = None, None
        rel = sorted(rel, key=lambda h: h[2])
        for i, h in enumerate(rel):
            seen = h[2]
            if last is None:
                count, time = 0, -INF
            else:
                a = k if seen <= yk else k + (-int(-(seen - yk) // (2 * ds))) * ds
                count = goodsuf[a] if a <= last else 0
                time = self.frames_to(seen, max(last, safe), k, entry)
                if i > 0 and time < MIN_TIME:
                    planned = max([last, safe] + [tops[g[1]] for g in rel[i:]])
                    if self.frames_to(seen, planned, k, entry) < MIN_TIME:
                        time = INF  # already rushing when it showed
            if worst is None or (count, time) < worst[:2]:
                worst = (count, time, h)
            if count < MIN_WINDOW or time < MIN_TIME:
                reason = h
        if reason is not None:
            worst = worst[:2] + (reason,)
        return worst, reason

    def solve(self):
        """good[s][k] (a touch there is good), blame[s][k] (why not), fair[s][k] (a landing there
        is fair), fig[s][k] (its window, time and hazard; None when the wall is open to the top),
        last[s][k] (the last good touch of the stretch, INF when open) and, for the entries, the
        same as for a stretch entered from the free wall."""
        n, ds, dl = self.n, self.ds, self.dl
        top_k = (self.top - self.y0 + 1) // 2
        entries = set(self.entries())
        good = {s: [False] * n for s in "LR"}
        blame = {s: [None] * n for s in "LR"}
        fair = {s: [True] * n for s in "LR"}
        reason = {s: [None] * n for s in "LR"}
        fig = {s: [None] * n for s in "LR"}
        last = {s: [INF] * n for s in "LR"}
        goodsuf = {s: [0] * n for s in "LR"}
        entry_fig = {}
        # per side and phase, the stretch being scanned: [last good touch, relevant hazards, good
        # touches from here up to its end, {hazard label: the highest touch blamed on it}, the
        # last touch that meets nothing]; None while the wall is open to the top
        state = {(s, p): None for s in "LR" for p in range(ds)}
        for k in range(n - 1, -1, -1):
            if k >= top_k:
                for s in "LR":
                    good[s][k] = True
                continue
            p = k % ds
            for s in "LR":
                o = OTHER[s]
                w = self.wall[s][k]
                st = state[s, p]
                if w is not None:
                    fair[s][k], reason[s][k], last[s][k] = False, w, None
                    state[s, p] = [None, [w], 0, {w[1]: k - ds}, None]
                    continue
                j = self.jump[s][k]
                kl = k + dl
                if j is not None:
                    b = j
                elif kl < n and not fair[o][kl]:
                    b = reason[o][kl]
                else:
                    b = None
                good[s][k], blame[s][k] = b is None, b
                if st is not None and st[4] is None and j is None and (kl >= n or self.wall[o][kl] is None):
                    st[4] = k  # the last touch that meets nothing on its way
                if st is None:  # open to the top: fair, nothing to time
                    if (s, k) in entries:
                        entry_fig[s, k] = (None, None)
                    continue
                if b is None:
                    st[2] += 1
                    if st[0] is None:
                        st[0] = k
                elif b not in st[1]:
                    st[1].append(b)
                    st[3][b[1]] = k
                goodsuf[s][k] = st[2]
                last[s][k] = st[0]
                f, r = self.figures(s, k, st[0], st[4], st[1], st[3], goodsuf[s], False)
                fair[s][k], reason[s][k], fig[s][k] = r is None, r, f
                if (s, k) in entries:
                    entry_fig[s, k] = self.figures(s, k, st[0], st[4], st[1], st[3], goodsuf[s], True)
        self.good, self.blame, self.fair, self.fig, self.last = good, blame, fair, fig, last
        self.entry_fig = entry_fig

    def walk(self):
        """Every stretch a player reaches from the entries who plays correctly for what is
        visible: good touches, and touches whose blame is not on screen yet. The figures of each
        (a list of (window, time, hazard, side, k, entry)) and the dooms (a list of (y, side,
        label)): a touch into a hazard not yet on screen, or onto a wall hazard."""
        n, ds, dl = self.n, self.ds, self.dl
        top_k = (self.top - self.y0 + 1) // 2
        reach = {s: [False] * (n + dl + 1) for s in "LR"}
        for s, k in self.entries():
            reach[s][k] = True
        until = {(s, p): -1 for s in "LR" for p in range(ds)}
        figs, dooms = [], []
        for k in range(top_k):
            p = k % ds
            for s in "LR":
                w = self.wall[s][k]
                if w is not None:
                    until[s, p] = -1
                    if reach[s][k]:
                        dooms.append((self.y(k), s, w[1]))
                    continue
                if reach[s][k]:
                    entry = (s, k) in self.entry_fig
                    f = self.entry_fig[s, k][0] if entry else self.fig[s][k]
                    if f is not None:
                        figs.append(f + (s, k, entry))
                    lg = self.last[s][k]
                    if lg is not None and lg > until[s, p]:
                        until[s, p] = lg
                if k > until[s, p]:
                    continue
                if self.good[s][k]:
                    reach[OTHER[s]][k + dl] = True
                else:
                    b = self.blame[s][k]
                    if b[2] > self.y(k):
                        if self.jump[s][k] is not None:
                            dooms.append((self.y(k), s, b[1]))
                        else:
                            reach[OTHER[s]][k + dl] = True
        return figs, dooms


def _where(y, lower):
    name, h = lower
    if y < 0:
        return "%d below %s" % (-y, name)
    return "height %d of %s" % (y, name) if y < h else None


def check_seam(lower, upper, speed):
    """Problems (lines), the seam's tightest stretch per entry wall, as (window, time, hazard
    label, side), and hazard figures ({label: (window, time)}, the tightest stretch each hazard
    decides) of one seam at one speed."""
    sm = Seam(lower, upper, speed)
    sm.solve()
    figs, traps = sm.walk()
    problems, figures, per_hazard = [], [], {}
    name = "%s after %s" % (upper[0], lower[0])
    for side in "LR":
        for s, k in sm.entries():
            if s == side:
                f, r = sm.entry_fig[s, k]
                if r is not None:
                    problems.append("%s at speed %d from the %s wall: no fair way up (%s)"
                                    % (name, speed, side, _fig_text(f)))
                    break
    for count, time, h, s, k, entry in figs:
        label = h[1]
        if label not in per_hazard or (count, time) < per_hazard[label]:
            per_hazard[label] = (count, time)
        if count < MIN_WINDOW or time < MIN_TIME:
            y = sm.y(k)
            where = _where(y, (lower[0], lower[1])) or "height %d of %s" % (y - lower[1], upper[0])
            problems.append("%s at speed %d: on the %s wall at %s, %s" % (name, speed, s, where,
                                                                         _fig_text((count, time, h))))
            break
    if figs:
        c = min(figs, key=lambda f: (f[0], f[1]))
        t = min(figs, key=lambda f: (f[1], f[0]))
        figures += [(c[0], c[1], c[2][1], c[3]), (t[0], t[1], t[2][1], t[3])]
    if traps:
        y, s, label = min(traps)
        where = _where(y, (lower[0], lower[1])) or "height %d of %s" % (y - lower[1], upper[0])
        labels = sorted({t[2] for t in traps})
        problems.append("%s at speed %d: %s dooms a touch made before it is on screen (first: on the %s wall at %s)"
                        % (name, speed, ", ".join(labels), s, where))
    return problems, figures, per_hazard


def _fig_text(f):
    count, time, h = f
    return "%s seen %s before the last touch that avoids it, %s" % (h[1], _frames(time), _window(count))


def _frames(t):
    if t == INF:
        return "no limit"
    if t <= 0:
        return "no time (it is seen only after it)"
    return "%.2f s" % (t / 60)


def _window(w):
    return ("a window of %d frames" % w) if w != INF else "an open window"


def check_all(chunks, boxes, harm, workers=4):
    """chunks: {name: (height, objs)}. Every ordered pair, plus every chunk after the empty
    start, at both speeds. Returns (problems, figures, number of seams, hazard figures: {label:
    (window, time, where)}, the tightest stretch each hazard decides on any seam)."""
    tables = {}
    for speed in (8, 4):
        for name, (h, objs) in chunks.items():
            tables[name, speed] = (name, h, chunk_tables(hazards_of(name, objs, boxes, harm), h, speed))
        tables["start", speed] = ("start", 1920, chunk_tables([], 1920, speed))
    jobs = [(tables[a, sp], tables[b, sp], sp) for sp in (8, 4) for a in ["start"] + list(chunks) for b in chunks]
    results = _run(jobs, workers)
    problems, figures, per_hazard = [], [], {}
    for (lower, upper, speed), (p, f, h) in zip(jobs, results):
        problems += p
        seam = "%s after %s" % (upper[0], lower[0])
        figures += [(tuple(v), seam, speed, side) for *v, side in f]
        for label, fg in h.items():
            if label not in per_hazard or fg < per_hazard[label][:2]:
                per_hazard[label] = fg + ("%s, speed %d" % (seam, speed),)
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


def simulate(hz, side, y, touches, speed=8, frames=600, freeze=None):
    """Plays the movement model from the wall position (side, y) at frame 0: touches is a set of
    frame numbers (a touch is taken at the start of its frame; a second one in the air turns the
    jump back, a third is ignored). freeze: the frame at whose end the hero's speed becomes 4 (a
    jump under way keeps its rise). Returns (frame, label) of the first contact, or None."""
    x = WALL_X[side]
    jump = None  # (start x, start y, target x, target y, frames done, jumps since landing)
    for f in range(1, frames + 1):
        rise = speed * 300 / 8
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
        if freeze is not None and f == freeze:
            speed = 4
    return None


def hazard_lines(per_hazard):
    """One line per hazard that decides a stretch somebody reaches, by chunk."""
    def key(label):
        name = label.split(" ", 1)[0]
        return name[0], int(name[1:]) if name[1:].isdigit() else 0, label
    return ["%s: %s, seen %s before the last touch that avoids it (%s)" % (label, _window(w), _frames(t), where)
            for label, (w, t, where) in sorted(per_hazard.items(), key=lambda i: key(i[0]))]


def per_chunk(figures, chunks):
    """{chunk: ((window, time, hazard label), seam, speed, side)} with the narrowest window and
    {chunk: ...} with the shortest time that one of its hazards decides, over every seam."""
    narrow, short = {}, {}
    for v, seam, speed, side in figures:
        owner = v[2].split(" ", 1)[0]
        if owner not in chunks:
            continue
        if owner not in narrow or (v[0], v[1]) < narrow[owner][0][:2]:
            narrow[owner] = (v, seam, speed, side)
        if owner not in short or (v[1], v[0]) < (short[owner][0][1], short[owner][0][0]):
            short[owner] = (v, seam, speed, side)
    return narrow, short


def summary(figures, chunks):
    """One line per chunk: the narrowest window and the shortest time one of its hazards
    decides, over every seam and speed."""
    narrow, short = per_chunk(figures, chunks)
    lines = []
    if figures:
        w = min(figures, key=lambda f: (f[0][0], f[0][1]))
        t = min(figures, key=lambda f: (f[0][1], f[0][0]))
        lines.append("the narrowest window %s (%s, %s, speed %d, from the %s wall), the shortest time %s (%s, %s, "
                     "speed %d, from the %s wall)"
                     % (_window(w[0][0]), w[0][2], w[1], w[2], w[3], _frames(t[0][1]), t[0][2], t[1], t[2], t[3]))
    for name in chunks:
        if name not in narrow:
            lines.append("%-4s no hazard limits a stretch" % name)
            continue
        v, seam, speed, side = narrow[name]
        u, seam2, speed2, side2 = short[name]
        lines.append("%-4s %2d frames (%s, %s, speed %d), %s (%s, %s, speed %d)"
                     % (name, v[0], v[2].split(" ", 1)[1], seam, speed, _frames(u[1]), u[2].split(" ", 1)[1], seam2,
                        speed2))
    return lines
