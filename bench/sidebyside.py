"""Whole-process timing of two commands side by side, for the bench scripts.

Each round runs A then B (or B then A, alternating, so a drift of the machine
falls on both), after warm-up rounds that are not counted. A "command" is a
list of argument lists run one after another; its time is the sum of theirs.
Wall time comes from the clock around each process, CPU time and peak memory
from the kernel's own accounting of the finished process (wait4). Figures are
medians; ratios are taken round by round, then their median.
"""
import os
import statistics
import subprocess
import time


def run_once(argvs, cwd=None):
    """Runs each argv in turn; returns (wall s, cpu s, peak KiB of the largest)."""
    wall = cpu = 0.0
    peak = 0
    for argv in argvs:
        start = time.perf_counter()
        proc = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=cwd)
        _, status, usage = os.wait4(proc.pid, 0)
        wall += time.perf_counter() - start
        proc.returncode = os.waitstatus_to_exitcode(status)
        if proc.returncode not in (0, 1):  # lint exits 1 when it finds errors
            raise RuntimeError(f"{argv[0]} exited with {proc.returncode}")
        cpu += usage.ru_utime + usage.ru_stime
        peak = max(peak, usage.ru_maxrss)
    return wall, cpu, peak


def compare(a, b, rounds=11, warmup=2):
    """Medians of A and B and of the ratios A/B, as a dict."""
    for _ in range(warmup):
        run_once(a)
        run_once(b)
    runs = {"a": [], "b": []}
    for i in range(rounds):
        order = (("a", a), ("b", b)) if i % 2 == 0 else (("b", b), ("a", a))
        for name, argvs in order:
            runs[name].append(run_once(argvs))

    def med(name, k):
        return statistics.median(r[k] for r in runs[name])

    def ratio(k):
        return statistics.median(x[k] / y[k] for x, y in zip(runs["a"], runs["b"]))

    return {
        "rounds": rounds,
        "a_wall": med("a", 0), "b_wall": med("b", 0),
        "a_cpu": med("a", 1), "b_cpu": med("b", 1),
        "a_peak_mib": med("a", 2) / 1024, "b_peak_mib": med("b", 2) / 1024,
        "wall_ratio": ratio(0), "cpu_ratio": ratio(1), "peak_ratio": ratio(2),
        "wall_ratio_range": (min(x[0] / y[0] for x, y in zip(runs["a"], runs["b"])),
                             max(x[0] / y[0] for x, y in zip(runs["a"], runs["b"]))),
    }


def median_time(argvs, rounds=7, warmup=1):
    for _ in range(warmup):
        run_once(argvs)
    return statistics.median(run_once(argvs)[0] for _ in range(rounds))
