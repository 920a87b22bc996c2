#!/usr/bin/env python3
"""The include graph of src/battle, for planning its sub-libraries.

A module is a header and its .cpp together (a library holds both, so an
include from either file is the module's). Includes of the whole record
(battle/battle_state.h) are left out: every family reaches the record, and
the record is split into per-family parts (records/records_state.h) so that
a family reaches only its own part.

Prints:
  - the modules that can go beneath the battle as they stand, peeled layer by
    layer (each layer includes only the sub-folders and the layers before it);
    a module marked * still reaches the whole record, so its fields first
    move into a part of their own (as records/ did);
  - what is left (the modules that include each other round a cycle and those
    above them), how many of them are on the largest cycle, with the modules
    most included from inside it;
  - for each module left, the modules left that it includes, fewest first:
    the cheapest next cuts.

Usage: scripts/battle-graph.py [TREE] [--all]   (TREE defaults to this tree)
"""
import collections
import os
import re
import sys

WHOLE_RECORD = "battle_state"
INCLUDE = re.compile(r'#include "battle/([a-z_0-9/]+)\.h"')


def read_modules(battle_dir, whole=None):
    deps = collections.defaultdict(set)
    for folder, _, files in os.walk(battle_dir):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, name)
            module = os.path.splitext(os.path.relpath(path, battle_dir))[0]
            with open(path, encoding="utf-8") as f:
                for used in INCLUDE.findall(f.read()):
                    if used == WHOLE_RECORD and whole is not None:
                        whole.add(module)
                    if used not in (module, WHOLE_RECORD):
                        deps[module].add(used)
            deps[module]
    return deps


def largest_cycle(deps, nodes):
    """The largest set of `nodes` that all reach each other (Tarjan)."""
    index, low, stack, on_stack, best = {}, {}, [], set(), set()

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in sorted(deps[v] & nodes):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = set()
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.add(w)
                if w == v:
                    break
            if len(component) > len(best):
                best.clear()
                best.update(component)

    for v in sorted(nodes):
        if v not in index:
            visit(v)
    return best if len(best) > 1 else set()


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    tree = args[0] if args else os.path.join(os.path.dirname(__file__), "..")
    whole = set()
    deps = read_modules(os.path.join(tree, "src", "battle"), whole)
    deps.pop(WHOLE_RECORD, None)
    lower = {m for m in deps if "/" in m}
    print(f"modules: {len(deps)}; in sub-folders: {len(lower)}")
    layer = 0
    while True:
        free = sorted(m for m in deps if m not in lower and deps[m] <= lower)
        if not free:
            break
        named = [m + ("*" if m in whole else "") for m in free]
        print(f"can go beneath the battle, layer {layer}: {' '.join(named)}")
        lower |= set(free)
        layer += 1
    knot = sorted(m for m in deps if m not in lower)
    print(f"left (in the knot or above it): {len(knot)}; "
          f"on one cycle: {len(largest_cycle(deps, set(knot)))}")
    hubs = collections.Counter(u for m in knot for u in deps[m] - lower)
    print("most included inside it: " + ", ".join(f"{m} {n}" for m, n in hubs.most_common(12)))
    cuts = sorted((len(deps[m] - lower), m, sorted(deps[m] - lower)) for m in knot)
    shown = cuts if "--all" in sys.argv else cuts[:20]
    for count, module, blocking in shown:
        print(f"  {module}: {count} ({' '.join(blocking)})")


if __name__ == "__main__":
    main()
