#!/usr/bin/env python3
"""The heap of one heaptrack recording at one moment, by owner.

Usage: heap_owners.py FILE.zst [SOURCE_ROOT]   (OWNERS=<n>: how many owners, default 25)

Replays the recording's allocations and frees and stops at two moments: the largest heap and
the largest resident memory heaptrack sampled (which counts heaptrack's own memory too). At each,
every live block is given to an owner: the deepest frame of the game's own code in its backtrace
(a file under SOURCE_ROOT, default the folder above this script's), with "in driver" or "in
library" added when the block was allocated in code the game called, and a few named groups for
what is known to belong together. Prints the total and the owners from the largest down.
"""
import collections
import os
import re
import subprocess
import sys

# Owners by the first pattern that matches the own-code frame and its callees, in this order.
GROUPS = [
    (r"GlTextures::(WriteLevel|UploadLevel)|TexImage2D|TexSubImage2D", "driver: texture storage"),
    (r"IssueDraw|DrawArrays|DrawElements", "driver: draws (the commands of what is not drawn yet, shader variants)"),
    (r"GlVertices::Place|BufferData|BufferSubData", "driver: vertex buffer object"),
    (r"GlTargets::Make", "driver: off-screen target"),
    (r"GetAdapterIdentifier|Identify|CreateDevice|MakeContext|SDL_GL_CreateContext", "driver: context"),
    (r"SwapKeepsBackBuffer|SwapWindow|DoPresent.*0x", "driver: window buffers and swap"),
]


def strings_and_events(path):
    unpack = ["gzip", "-dc", path] if path.endswith(".gz") else ["zstd", "-dc", path]
    proc = subprocess.Popen(unpack, stdout=subprocess.PIPE, text=True, errors="replace")
    for line in proc.stdout:
        yield line.rstrip("\n")
    proc.wait()


def main():
    path = sys.argv[1]
    root = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    ours = set()
    for d, dirs, files in os.walk(root):
        dirs[:] = [x for x in dirs if not x.startswith(".") and not x.startswith("build")]
        ours.update(f for f in files if f.endswith((".cpp", ".h")))

    strings = [""]
    ips = [None]  # ip index -> (module, [(function, file)])
    traces = [(0, 0)]  # trace index -> (ip index, parent)
    allocs = []  # alloc info index (from 0) -> (size, trace)

    def replay(stops):
        """Replays the events; at each event number in stops keeps the live blocks. Answers the
        event numbers of the largest heap and of the largest RSS sample, with their sizes and times."""
        live = collections.Counter()  # alloc info index -> live blocks
        heap = 0
        peak_heap = (-1, 0, 0, 0)
        peak_rss = (-1, 0, 0, 0, 0)
        last = 0
        snaps = {}
        now = 0
        n = 0
        for line in strings_and_events(path):
            if not line:
                continue
            n += 1
            k = line[0]
            if k == "+":
                i = int(line[2:], 16)
                live[i] += 1
                heap += allocs[i][0]
                last = i
                if heap > peak_heap[0]:
                    peak_heap = (heap, n, now, i)
            elif k == "-":
                i = int(line[2:], 16)
                live[i] -= 1
                heap -= allocs[i][0]
            elif k == "c":
                now = int(line[2:], 16)
            elif k == "R":
                rss = int(line[2:], 16) * 4096
                if rss > peak_rss[0]:
                    peak_rss = (rss, n, now, heap, last)
            elif stops is None:
                if k == "a":
                    size, trace = line[2:].split()
                    allocs.append((int(size, 16), int(trace, 16)))
                elif k == "t":
                    ip, parent = line[2:].split()
                    traces.append((int(ip, 16), int(parent, 16)))
                elif k == "i":
                    f = line[2:].split()
                    rest = [int(x, 16) for x in f[2:]]
                    ips.append((int(f[1], 16), [(rest[j], rest[j + 1]) for j in range(0, len(rest) - 2, 3)]))
                elif k == "s":
                    strings.append(line[2:].split(" ", 1)[1] if " " in line[2:] else "")
            if stops and n in stops:
                snaps[n] = dict(live)
        return peak_heap, peak_rss, snaps

    peak_heap, peak_rss, _ = replay(None)
    _, _, snaps = replay({peak_heap[1], peak_rss[1]})

    def frame_names(trace):
        out = []  # innermost first: (function, file, module)
        while trace:
            ip, parent = traces[trace]
            module, frames = ips[ip]
            if frames:
                for fn, fl in frames:
                    out.append((strings[fn], os.path.basename(strings[fl]), strings[module]))
            else:
                out.append(("", "", strings[module]))
            trace = parent
        return out

    cache = {}

    def owner(trace):
        if trace in cache:
            return cache[trace]
        frames = frame_names(trace)
        own = next((i for i, f in enumerate(frames) if f[1] in ours), None)
        if own is None:
            mods = [os.path.basename(f[2]) for f in frames if f[2]]
            name = "no own frame: " + (next((m for m in reversed(mods) if not m.startswith(("libc.", "ld-linux", "selvanoth", "libstdc++"))), mods[0] if mods else "?"))
        else:
            fn = re.sub(r"\(.*", "", frames[own][0]) or "?"
            fn = re.sub(r"<.*?>", "<>", fn)
            text = " ".join(f[0] for f in frames[: own + 1])
            callee_mods = {os.path.basename(f[2]) for f in frames[:own]}
            where = ""
            if any(m.startswith(("swrast", "libLLVM", "libGL", "libgallium")) for m in callee_mods):
                where = " in driver"
            elif callee_mods - {"selvanoth", "libstdc++.so.6", "libc.so.6", ""}:
                where = " in library"
            name = None
            for pat, group in GROUPS:
                if where and re.search(pat, text):
                    name = group
                    break
            if name is None:
                name = "%s (%s)%s" % (fn, frames[own][1], where)
        cache[trace] = name
        return name

    def doing(alloc):
        """The game's own frames of one allocation, outermost last: what the program was doing."""
        own = [re.sub(r"\(.*", "", f[0]) for f in frame_names(allocs[alloc][1]) if f[1] in ours and f[0]]
        return " < ".join(own[:6])

    def report(title, snap, total, alloc):
        by = collections.Counter()
        count = collections.Counter()
        for i, n in snap.items():
            if n <= 0:
                continue
            size, trace = allocs[i]
            o = owner(trace)
            by[o] += size * n
            count[o] += n
        print("%s: %.1f MB in %d blocks" % (title, total / 2**20, sum(count.values())))
        print("  the last block allocated: %s" % doing(alloc))
        for o, b in by.most_common(int(os.environ.get("OWNERS", "25"))):
            print("  %7.2f MB %7d blocks  %s" % (b / 2**20, count[o], o))

    report("heap at its peak (%.1f s)" % (peak_heap[2] / 1000), snaps.get(peak_heap[1], {}), peak_heap[0], peak_heap[3])
    if peak_rss[0] > 0:
        report("heap at heaptrack's largest RSS sample (%.1f MB with heaptrack's own, %.1f s)" % (peak_rss[0] / 2**20, peak_rss[2] / 1000),
               snaps.get(peak_rss[1], {}), peak_rss[3], peak_rss[4])


if __name__ == "__main__":
    main()
