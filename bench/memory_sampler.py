#!/usr/bin/env python3
"""Runs a program and samples the resident memory of it and of every process it starts.

Usage: memory_sampler.py OUT_DIR PROGRAM [ARGS...]
       memory_sampler.py --report OUT_DIR     (prints what the recordings in OUT_DIR hold)

Every INTERVAL seconds (environment, default 0.01) reads VmRSS of the program and its
descendants; whenever one of them reaches a new high, its smaps are read and kept. When the
program ends, OUT_DIR/<n>.json gets, for each process seen: its command line, the exact peak
(VmHWM at the last sample, and the kernel's maximum from wait4 for the program itself), the
time of the sampled peak, the resident memory over time, and the smaps at the sampled peak
grouped by mapping. The program's exit status is passed on.
"""
import json
import os
import signal
import sys
import time


def read(path):
    try:
        with open(path) as f:
            return f.read()
    except OSError:
        return None


def status_kb(pid, key):
    text = read(f"/proc/{pid}/status")
    if not text:
        return None
    for line in text.splitlines():
        if line.startswith(key + ":"):
            return int(line.split()[1])
    return None


def children(pid):
    out = []
    for tid in os.listdir(f"/proc/{pid}/task") if os.path.isdir(f"/proc/{pid}/task") else []:
        text = read(f"/proc/{pid}/task/{tid}/children")
        if text:
            out += [int(c) for c in text.split()]
    return out


def parse_smaps(text):
    """Mappings as dicts: start, end, perms, name, and the kB fields."""
    maps = []
    cur = None
    for line in text.splitlines():
        first = line.split(None, 1)[0] if line else ""
        if "-" in first and not first.endswith(":"):
            parts = line.split(None, 5)
            start, end = (int(x, 16) for x in parts[0].split("-"))
            cur = {"start": start, "end": end, "perms": parts[1], "name": parts[5].strip() if len(parts) > 5 else ""}
            maps.append(cur)
        elif cur is not None and line.endswith(" kB"):
            key, val = line.split(":", 1)
            cur[key] = int(val.split()[0])
    return maps


def kind(m, prev):
    """The owner of one mapping, as the report groups them."""
    name = m["name"]
    if name.startswith("/"):
        base = os.path.basename(name)
        if base.startswith("libLLVM"):
            return "libLLVM (llvmpipe's compiler): code" if "x" in m["perms"] else "libLLVM: data and relocations"
        if base.startswith(("swrast_dri", "libgallium")):
            return "swrast (llvmpipe)"
        if base.startswith("SYSV") or "(deleted)" in name:
            return "X server's shared image"
        return "library " + base
    if name == "[heap]":
        return "heap (main arena)"
    if name == "[stack]":
        return "main thread's stack"
    if name.startswith("[anon:") or name == "":
        size = m["end"] - m["start"]
        guard = prev is not None and prev["end"] == m["start"] and prev["perms"].startswith("---") and prev["name"] == ""
        if guard and size in (8 << 20, (8 << 20) - 4096, 8392704):
            return "thread stacks"
        if "x" in m["perms"]:
            return "anonymous code (JIT)"
        if guard or (m["start"] % (64 << 20) == 0 and size <= 64 << 20):
            return "other threads' malloc arenas"
        return "anonymous maps (large blocks: textures, sounds, pictures)"
    return name


def print_report(out_dir):
    files = sorted((f for f in os.listdir(out_dir) if f.endswith(".json")), key=lambda f: int(f.split(".")[0]))
    for f in files:
        with open(os.path.join(out_dir, f)) as fp:
            rec = json.load(fp)
        for i, p in enumerate(rec["processes"]):
            if i == 0:
                print("run %d: peak RSS %.1f MB (the kernel's at the end, the largest of the game and its children), "
                      "VmHWM %.1f MB; sampled peak %.1f MB at %.1f s" % (
                          int(f.split(".")[0]) + 1, p["wait4_maxrss_kb"] / 1024, p["hwm_kb"] / 1024,
                          p["peak_sampled_kb"] / 1024, p.get("peak_time", 0)))
            else:
                print("  child %s: VmHWM %.1f MB at %.1f s" % (p["cmd"].split(" ", 1)[-1], p["hwm_kb"] / 1024, p.get("peak_time", 0)))
            groups = {}
            prev = None
            for m in p["maps"]:
                k = kind(m, prev)
                prev = m
                g = groups.setdefault(k, [0, 0, 0])
                g[0] += m.get("Rss", 0)
                g[1] += m.get("Anonymous", 0)
                g[2] += m.get("Shared_Clean", 0) + m.get("Shared_Dirty", 0)
            libs = [(k, v) for k, v in groups.items() if k.startswith("library ")]
            rows = [(k, v) for k, v in groups.items() if not k.startswith("library ")]
            libs.sort(key=lambda kv: -kv[1][0])
            other = [0, 0, 0]
            for k, v in libs[5:]:
                other = [a + b for a, b in zip(other, v)]
            rows += libs[:5]
            if libs[5:]:
                rows.append(("%d other libraries" % len(libs[5:]), other))
            rows.sort(key=lambda kv: -kv[1][0])
            if i and not os.environ.get("CHILDREN"):
                continue
            print("    %8s %8s %8s  %s" % ("RSS MB", "private", "shared", "owner"))
            for k, (rss, anon, shared) in rows:
                if rss >= 100:
                    print("    %8.1f %8.1f %8.1f  %s" % (rss / 1024, (rss - shared) / 1024, shared / 1024, k))


def main():
    if sys.argv[1] == "--report":
        print_report(sys.argv[2])
        return
    out_dir, argv = sys.argv[1], sys.argv[2:]
    interval = float(os.environ.get("INTERVAL", "0.01"))
    os.makedirs(out_dir, exist_ok=True)
    t0 = time.monotonic()
    pid = os.fork()
    if pid == 0:
        os.execvp(argv[0], argv)
    for s in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(s, lambda n, f: os.kill(pid, n))
    procs = {}

    def sample(p):
        rss = status_kb(p, "VmRSS")
        if rss is None:
            return
        info = procs.get(p)
        if info is None:
            cmd = (read(f"/proc/{p}/cmdline") or "").replace("\0", " ").strip()
            info = procs[p] = {"pid": p, "cmd": cmd, "peak_sampled_kb": 0, "hwm_kb": 0, "timeline": [], "smaps": None}
        now = time.monotonic() - t0
        hwm = status_kb(p, "VmHWM") or 0
        info["hwm_kb"] = max(info["hwm_kb"], hwm)
        tl = info["timeline"]
        if not tl or abs(tl[-1][1] - rss) >= 256 or now - tl[-1][0] >= 1:
            tl.append((round(now, 3), rss))
        if rss > info["peak_sampled_kb"]:
            smaps = read(f"/proc/{p}/smaps")
            if smaps:
                info["peak_sampled_kb"] = rss
                info["peak_time"] = round(now, 3)
                info["smaps"] = smaps

    status = None
    usage = None
    while True:
        done, st, ru = os.wait4(pid, os.WNOHANG)
        if done == pid:
            status, usage = st, ru
            break
        stack = [pid]
        while stack:
            p = stack.pop()
            sample(p)
            stack += children(p)
        time.sleep(interval)

    n = 0
    while os.path.exists(os.path.join(out_dir, f"{n}.json")):
        n += 1
    report = []
    for p, info in procs.items():
        entry = {k: v for k, v in info.items() if k != "smaps"}
        if p == pid:
            entry["wait4_maxrss_kb"] = usage.ru_maxrss
        entry["maps"] = parse_smaps(info["smaps"]) if info["smaps"] else []
        report.append(entry)
    with open(os.path.join(out_dir, f"{n}.json"), "w") as f:
        json.dump({"argv": argv, "processes": report}, f)
    if os.WIFEXITED(status):
        sys.exit(os.WEXITSTATUS(status))
    sys.exit(128 + os.WTERMSIG(status))


if __name__ == "__main__":
    main()
