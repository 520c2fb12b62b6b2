#!/usr/bin/env python3
# Two builds of the pipeline bench on the same frames, run in turn (before,
# after, before, after, ...) on each thread count, so that the load of a
# shared machine falls on both alike. Prints per thread count the medians of
# each phase's CPU and wall time, the total, the peak memory and the
# accuracy figures of both builds, and the result hashes each build gave
# (one hash per build when its stack does not depend on the thread count).
#   tools/pipeline_compare.py BEFORE AFTER LIST [--runs N] [--threads 1,2,4,8]
# BEFORE and AFTER are stack_pipeline programs (for example
# build-bench/bench/stack_pipeline of two trees).
import argparse
import re
import statistics
import subprocess
import sys

PHASES = ["master", "alignment", "pass 1", "pass 2", "result"]


def run(program, frames, threads):
    out = subprocess.run([program, frames, "--threads", str(threads)], capture_output=True, text=True)
    if out.returncode != 0:
        sys.exit(f"{program} failed: {out.stderr.strip()}")
    text = out.stdout
    fig = {}

    def number(pattern):
        m = re.search(pattern, text, re.M)
        return float(m.group(1)) if m else float("nan")

    cpu = re.search(r"^phase cpu\s+(.*)\(all threads\)", text, re.M).group(1)
    fig["cpu"] = [float(v) for v in re.findall(r"([0-9.]+) s", cpu)]
    master = number(r"^master load\s+([0-9.]+) s")
    stars = number(r"^master load.*its stars ([0-9.]+) s")
    align = number(r"^alignment\s+([0-9.]+) s")
    fig["wall"] = [master + stars, align - master - stars, number(r"^stack pass 1\s+([0-9.]+) s"),
                   number(r"^stack pass 2\s+([0-9.]+) s"), number(r"^result\s+([0-9.]+) s")]
    fig["total"] = number(r"^total\s+([0-9.]+) s")
    fig["peak"] = number(r"^peak memory\s+([0-9.]+) MB")
    fig["hash"] = re.search(r"^result hash\s+(\S+)", text, re.M).group(1)
    fig["applied"] = number(r"^applied error\s+mean ([0-9.]+) px")
    fig["appliedWorst"] = number(r"^applied error.*worst ([0-9.]+) px")
    fig["rating"] = re.search(r"^marked\s+(.*)$", text, re.M).group(1)
    fig["frames"] = {m.group(1): float(m.group(2))
                     for m in re.finditer(r"^\s+(frame_\S+)\s+\S+\s+\S+\s+([0-9.]+)", text, re.M)}
    return fig


def main():
    p = argparse.ArgumentParser()
    p.add_argument("before")
    p.add_argument("after")
    p.add_argument("frames")
    p.add_argument("--runs", type=int, default=5)
    p.add_argument("--threads", default="1,2,4,8")
    a = p.parse_args()
    builds = {"before": a.before, "after": a.after}
    hashes = {k: set() for k in builds}
    for t in [int(v) for v in a.threads.split(",")]:
        figs = {k: [] for k in builds}
        for _ in range(a.runs):
            for k, program in builds.items():
                figs[k].append(run(program, a.frames, t))
        print(f"{t} threads, medians of {a.runs} runs in turn")
        print(f"  {'phase':10s} {'cpu before':>11s} {'cpu after':>10s} {'ratio':>6s} {'wall before':>12s} "
              f"{'wall after':>11s}")
        med = {k: {} for k in builds}
        for k in builds:
            med[k]["cpu"] = [statistics.median(f["cpu"][i] for f in figs[k]) for i in range(len(PHASES))]
            med[k]["wall"] = [statistics.median(f["wall"][i] for f in figs[k]) for i in range(len(PHASES))]
            for name in ["total", "peak", "applied", "appliedWorst"]:
                med[k][name] = statistics.median(f[name] for f in figs[k])
            hashes[k].update(f["hash"] for f in figs[k])
        for i, phase in enumerate(PHASES):
            b, n = med["before"]["cpu"][i], med["after"]["cpu"][i]
            print(f"  {phase:10s} {b:10.3f}s {n:9.3f}s {n / b if b else 0:6.2f} {med['before']['wall'][i]:11.3f}s "
                  f"{med['after']['wall'][i]:10.3f}s")
        b, n = med["before"]["total"], med["after"]["total"]
        print(f"  {'total':10s} {'':11s} {'':10s} {n / b if b else 0:6.2f} {b:11.3f}s {n:10.3f}s")
        print(f"  peak memory {med['before']['peak']:.1f} MB before, {med['after']['peak']:.1f} MB after")
        print(f"  applied error mean {med['before']['applied']:.5f} / {med['after']['applied']:.5f} px, worst "
              f"{med['before']['appliedWorst']:.5f} / {med['after']['appliedWorst']:.5f} px")
        print(f"  rating before: {figs['before'][0]['rating']}\n  rating after:  {figs['after'][0]['rating']}")
        fb, fa = figs["before"][0]["frames"], figs["after"][0]["frames"]
        worst = max((abs(fa[f] - fb[f]) for f in fb if f in fa), default=0.0)
        print(f"  applied error per frame: largest change {worst:.5f} px")
    for k in builds:
        print(f"result hash {k}: {', '.join(sorted(hashes[k]))}")


if __name__ == "__main__":
    main()
