#!/usr/bin/env python3
"""Resident memory by mapping and idle CPU time of Windows programs under Wine, read from Linux.

    memory_idle.py IDLE_SECONDS NAME=PROGRAM.exe[@FOLDER] ...

Each program runs from a temporary folder of its own (with the files of FOLDER beside it, if given), all at the same time; after a settling
time their resident memory is read from /proc/<pid>/smaps, then their user and system CPU time
over IDLE_SECONDS from /proc/<pid>/stat. Memory is reported per mapping, each mapping named after
its file (anonymous memory, [heap] and [stack] by kind); the table lists the totals and every
mapping where a program differs from the first by more than 0.2 MB. Run inside a Wine session.
"""
import collections
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

SETTLE_SECONDS = 5
TICKS = os.sysconf("SC_CLK_TCK")


def resident_by_mapping(pid):
    sizes = collections.Counter()
    name = None
    with open(f"/proc/{pid}/smaps") as smaps:
        for line in smaps:
            fields = line.split()
            if not fields:
                continue
            if not fields[0].endswith(":"):  # a mapping's header: range perms offset dev inode path
                path = " ".join(fields[5:]) if len(fields) > 5 else "(anonymous)"
                kind = path.startswith("[") or path.startswith("(")
                name = path if kind else os.path.basename(path)
            elif fields[0] == "Rss:":
                sizes[name] += int(fields[1])
    return sizes


def peak_resident(pid):
    """The most memory the process has had resident so far (kB): a load's peak."""
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime and stime


def holds(pid, exe_name):
    try:
        with open(f"/proc/{pid}/maps") as maps:
            return any(exe_name.lower() in line.lower() for line in maps)
    except OSError:
        return False


def main():
    idle = float(sys.argv[1])
    programs = [argument.split("=", 1) for argument in sys.argv[2:]]
    wine = os.environ["QIM_WINE"]
    work = pathlib.Path(tempfile.mkdtemp(prefix="qim-memory-"))
    processes = []
    try:
        for name, program in programs:
            exe, _, files = program.partition("@")
            folder = work / str(len(processes))
            if files:
                shutil.copytree(files, folder)
            else:
                folder.mkdir()
            shutil.copy(exe, folder)
            exe_name = os.path.basename(exe)
            process = subprocess.Popen([wine, exe_name], cwd=folder, stdin=subprocess.DEVNULL,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            processes.append((name, exe_name, process))
        time.sleep(SETTLE_SECONDS)
        for name, exe_name, process in processes:
            if process.poll() is not None or not holds(process.pid, exe_name):
                sys.exit(f"{name}: process {process.pid} ended or is not {exe_name}")

        memory = {name: resident_by_mapping(process.pid) for name, _, process in processes}
        peak = {name: peak_resident(process.pid) for name, _, process in processes}
        before = {name: cpu_ticks(process.pid) for name, _, process in processes}
        time.sleep(idle)
        cpu = {name: (cpu_ticks(process.pid) - before[name]) * 1000 / TICKS
               for name, _, process in processes}
    finally:
        for _, _, process in processes:
            process.terminate()
        for _, _, process in processes:
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
        shutil.rmtree(work, ignore_errors=True)

    names = [name for name, _ in programs]
    base = names[0]
    mb = lambda kb: kb / 1024
    header = f"{'mapping':<34}" + "".join(f"{name:>24}" for name in names)
    print(f"resident memory (MB), after {SETTLE_SECONDS} s, all running at once:")
    print(header)

    def row(label, values):
        cells = [f"{mb(values[0]):8.2f}"]
        cells += [f"{mb(v):8.2f} ({mb(v - values[0]):+6.2f})" for v in values[1:]]
        print(f"{label:<34}" + "".join(f"{cell:>24}" for cell in cells))

    row("total", [sum(memory[name].values()) for name in names])
    row("peak since the start (VmHWM)", [peak[name] for name in names])
    mappings = set().union(*(memory[name].keys() for name in names))
    for mapping in sorted(mappings, key=lambda m: -max(memory[n][m] for n in names)):
        values = [memory[name][mapping] for name in names]
        if any(abs(v - values[0]) > 0.2 * 1024 for v in values[1:]):
            row(mapping[:34], values)
    print(f"CPU time while idle over {idle:.0f} s (user + system, ms; per minute):")
    for name in names:
        per_minute = cpu[name] * 60 / idle
        print(f"  {name:<30} {cpu[name]:8.0f} ms  {per_minute:8.0f} ms a minute  "
              f"({per_minute - cpu[base] * 60 / idle:+.0f} against {base})")


if __name__ == "__main__":
    main()
