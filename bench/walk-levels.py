#!/usr/bin/env python3
"""The yardstick for the content tool: a straightforward walker that loads a
compiled chat asset with the standard json module and follows every path of
every level as the game's chat panel would, counting how each path ends.

    bench/walk-levels.py CHAT.json
"""
import json
import sys


def walk_level(lines, level):
    base = level * 100
    won = failed = broken = longest = 0

    def answer(step, reply, shown, on_path):
        target = step + reply["Index"]
        line = lines.get(base + target) if 1 <= target <= 99 else None
        if line is None or line["IsPlayer"] or target in on_path:
            return finish("broken", shown)
        npc(target, False, shown + 1, on_path | {target})

    def offer(step, shown, on_path):
        reply = lines.get(base + step) if step <= 99 else None
        if reply is None or not reply["IsPlayer"]:
            return finish("broken", shown)
        answer(step, reply, shown + 1, on_path)

    def npc(step, opening, shown, on_path):
        line = lines[base + step]
        if not opening and line["IsLast"] in (1, 2):
            return finish("won" if line["IsLast"] == 1 else "failed", shown)
        offer(step + 1, shown, on_path)
        if line["Num"] != 1:
            offer(step + 2, shown, on_path)

    def finish(how, shown):
        nonlocal won, failed, broken, longest
        if how == "broken":
            broken += 1
            return
        if how == "won":
            won += 1
        else:
            failed += 1
        longest = max(longest, shown)

    first = lines.get(base + 1)
    if first is None:
        finish("broken", 0)
    elif not first["IsPlayer"]:
        npc(1, True, 1, frozenset())
    else:
        second = lines.get(base + 2)
        offer(1, 0, frozenset())
        if second is not None and second["IsPlayer"]:
            offer(2, 0, frozenset())
    return won, failed, broken, longest


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        asset = json.load(f)
    lines = {}
    for record in asset["Sheet1_DefaultConfigList"]:
        lines.setdefault(record["Id"], record)
    levels = len(asset["Sheet2_DefaultConfigList"])
    totals = [0, 0, 0, 0]
    for level in range(1, levels + 1):
        won, failed, broken, longest = walk_level(lines, level)
        totals[0] += won
        totals[1] += failed
        totals[2] += broken
        totals[3] = max(totals[3], longest)
    print(f"levels: {levels} won: {totals[0]} failed: {totals[1]} broken: {totals[2]} longest: {totals[3]}")


if __name__ == "__main__":
    main()
