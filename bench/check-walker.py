#!/usr/bin/env python3
"""The yardsticks stay honest: on generated levels, lint finds nothing and the
Python walker counts the same won, failed and broken paths and the same
longest path as `liechat-content stats`.

    bench/check-walker.py LIECHAT_CONTENT [LEVELS]
"""
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    tool = sys.argv[1]
    levels = sys.argv[2] if len(sys.argv) > 2 else "300"
    with tempfile.TemporaryDirectory(prefix="liechat-walker-") as root:
        subprocess.run([os.path.join(HERE, "gen-levels"), levels, root], check=True)
        chat = os.path.join(root, "AssetConfig", "Chat.json")
        lint = subprocess.run([tool, "lint", chat], capture_output=True, text=True)
        if lint.returncode != 0 or not lint.stdout.rstrip().endswith(": 0 errors, 0 warnings"):
            sys.exit(f"generated levels do not pass lint:\n{lint.stdout}{lint.stderr}")
        stats = subprocess.run([tool, "stats", chat], capture_output=True, text=True, check=True).stdout
        total = re.search(r"^ +total +\d+ +\d+ +(\d+) +(\d+) +(\d+) +(\d+) ", stats, re.M)
        walker = subprocess.run([sys.executable, os.path.join(HERE, "walk-levels.py"), chat], capture_output=True,
                                text=True, check=True).stdout
        walked = re.search(r"levels: (\d+) won: (\d+) failed: (\d+) broken: (\d+) longest: (\d+)", walker)
        if not total or not walked:
            sys.exit(f"unreadable output:\n{stats[-300:]}\n{walker}")
        want = tuple(int(x) for x in total.groups())
        got = tuple(int(x) for x in walked.groups()[1:])
        if walked.group(1) != levels or got != want:
            sys.exit(f"the walker counts {got} (won, failed, broken, longest), stats {want}")
        print(f"{levels} levels: lint clean; walker and stats agree on {want}")


if __name__ == "__main__":
    main()
