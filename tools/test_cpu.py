#!/usr/bin/env python3
"""Runs the CTest tests of a build folder the way `ctest -j N` does and prints
the CPU seconds (user + system, with every child process) each one took,
heaviest first, with the sum per test program.

    tools/test_cpu.py BUILD [-j N] [-R REGEX] [--top K] [--csv FILE]

Run it pinned like the CI (`taskset -c 0,1 tools/test_cpu.py build -j 2`);
for the sanitizer build pass the CI's options in the environment
(`ASAN_OPTIONS=... tools/test_cpu.py build-asan`). Tests that set up a fixture
run before the others.
"""
import argparse
import concurrent.futures
import json
import os
import re
import subprocess
import time


def load_tests(build):
    out = subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1"],
                         check=True, capture_output=True, text=True).stdout
    tests = []
    for t in json.loads(out)["tests"]:
        props = {p["name"]: p["value"] for p in t.get("properties", [])}
        tests.append({
            "name": t["name"],
            "command": t.get("command", []),
            "env": props.get("ENVIRONMENT", []),
            "cwd": props.get("WORKING_DIRECTORY", build),
            "timeout": float(props.get("TIMEOUT", 1500)),
            "setup": bool(props.get("FIXTURES_SETUP")),
        })
    return tests


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("-j", type=int, default=2)
    ap.add_argument("-R", default="")
    ap.add_argument("--top", type=int, default=30)
    ap.add_argument("--csv")
    args = ap.parse_args()

    tests = [t for t in load_tests(args.build) if t["command"] and re.search(args.R, t["name"])]
    results = []
    for group in ([t for t in tests if t["setup"]], [t for t in tests if not t["setup"]]):
        with concurrent.futures.ThreadPoolExecutor(args.j) as pool:
            results += list(pool.map(run_measured, group))

    results.sort(key=lambda r: -r[1])
    total = sum(r[1] for r in results)
    failed = [r[0] for r in results if r[3] != 0]
    print(f"{len(results)} tests, {total:.1f} CPU s, {sum(r[2] for r in results):.1f} wall s summed")
    per_exe = {}
    for name, cpu, wall, rc, exe in results:
        per_exe[exe] = per_exe.get(exe, 0.0) + cpu
    print("\nper program:")
    for exe, cpu in sorted(per_exe.items(), key=lambda e: -e[1]):
        print(f"{cpu:9.1f}  {exe}")
    print(f"\nheaviest {args.top}:")
    for name, cpu, wall, rc, exe in results[:args.top]:
        print(f"{cpu:9.2f} {wall:8.2f}  {name}")
    if failed:
        print("\nfailed: " + " ".join(failed))
    if args.csv:
        with open(args.csv, "w") as f:
            for name, cpu, wall, rc, exe in results:
                f.write(f"{cpu:.3f},{wall:.3f},{rc},{name}\n")


def run_measured(test):
    env = dict(os.environ)
    for entry in test["env"]:
        name, _, value = entry.partition("=")
        env[name] = value
    start = time.monotonic()
    pid = spawn_in(test, env)
    deadline = start + test["timeout"]
    while True:
        wpid, status, usage = os.wait4(pid, os.WNOHANG)
        if wpid:
            break
        if time.monotonic() > deadline:
            os.kill(pid, 9)
        time.sleep(0.02)
    wall = time.monotonic() - start
    cpu = usage.ru_utime + usage.ru_stime
    return (test["name"], cpu, wall, os.waitstatus_to_exitcode(status),
            os.path.basename(test["command"][0]))


def spawn_in(test, env):
    # posix_spawn has no working-directory action before Python 3.13: go
    # through a shell that changes into it.
    cmd = ["/bin/sh", "-c", 'cd "$0" && exec "$@"', test["cwd"]] + test["command"]
    return os.posix_spawn("/bin/sh", cmd, env,
                          file_actions=[(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
                                        (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)])


if __name__ == "__main__":
    main()
