#!/usr/bin/env python3
"""Runs scripts/check-includes over small trees made here, one case per kind of rule it enforces.

Usage: check-includes_test.py PATH-TO-check-includes
Prints one line a case and 'N passed, N failed' at the end; exits non-zero when a case fails.
"""

import os
import subprocess
import sys
import tempfile

CHECKER = sys.argv[1]

# Rows of a two-layer engine with a Linux side, and a service library above it.
TABLE = """| folder | may include |
|---|---|
| `engine/core` | `engine/core` |
| `engine/core/Director.cpp` | `engine` |
| `engine/platform` | `engine/core`, `engine/platform` |
| `varko` | `engine/core`, `varko` |
"""

BASE_FILES = {
    "engine/core/Ref.h": "#pragma once\n",
    "engine/core/Director.cpp": '#include "engine/platform/GLView.h"\n',
    "engine/platform/GLView.h": '#pragma once\n#include "engine/core/Ref.h"\n',
    "engine/platform/GLView.cpp": '#include "engine/platform/linux/Window.h"\n',
    "engine/platform/linux/Window.h": '#pragma once\n#include "engine/platform/GLView.h"\n',
    "varko/Queue.cpp": '#include "engine/core/Ref.h"\n#include <vector>\n',
    # Not checked: no row starts with game/ yet.
    "game/Main.cpp": '#include "engine/platform/linux/Window.h"\n',
}

# (name, extra table text, files to add or replace, expected exit code, text the output must hold)
CASES = [
    ("sources that keep to their rows pass", "", {}, 0, "keep to the include tables"),
    (
        "an include from a higher layer fails with file and line",
        "",
        {"engine/core/Timer.cpp": '#include "engine/core/Ref.h"\n#include "engine/platform/GLView.h"\n'},
        1,
        "engine/core/Timer.cpp:2: includes engine/platform/GLView.h, but engine/core may include only engine/core",
    ),
    (
        "a file row beats its folder's row",
        "",
        {"engine/core/Director.cpp": '#include "engine/platform/GLView.h"\n#include "varko/Queue.h"\n'},
        1,
        "engine/core/Director.cpp:2: includes varko/Queue.h, but engine/core/Director.cpp may include only engine",
    ),
    (
        "a linux folder is closed to rows that do not name it",
        "| `engine/audio` | `engine/core`, `engine/platform`, `engine/audio` |\n",
        {"engine/audio/Player.cpp": '#include "engine/platform/linux/Window.h"\n'},
        1,
        "engine/audio/Player.cpp:1: includes engine/platform/linux/Window.h, but engine/audio may include only",
    ),
    (
        "a row that names the linux folder opens it",
        "| `engine/audio` | `engine/core`, `engine/platform/linux/Window.h`, `engine/audio` |\n",
        {"engine/audio/Player.cpp": '#include "engine/platform/linux/Window.h"\n'},
        0,
        "keep to the include tables",
    ),
    (
        "a path shares whole folder names only",
        "",
        {"engine/core/Timer.cpp": '#include "engine/coreutils/Clock.h"\n'},
        1,
        "includes engine/coreutils/Clock.h",
    ),
    (
        "a source of a checked tree with no row fails",
        "",
        {"engine/widgets/Button.cpp": "\n"},
        1,
        "engine/widgets/Button.cpp:1: no row",
    ),
    (
        "rows that include each other's folders are refused",
        "| `engine/scene` | `engine/core`, `engine/text` |\n| `engine/text` | `engine/core`, `engine/scene` |\n",
        {},
        1,
        "cycle: engine/scene -> engine/text -> engine/scene",
    ),
    (
        "a wide path in a folder row counts for the cycle",
        "| `engine/scene` | `engine` |\n| `engine/text` | `engine/core`, `engine/scene` |\n",
        {},
        1,
        "cycle: engine/scene -> engine/text -> engine/scene",
    ),
    (
        "checking starts for a tree once a row names it",
        "| `game` | `engine/core`, `engine/platform`, `varko`, `game` |\n",
        {},
        1,
        "game/Main.cpp:1: includes engine/platform/linux/Window.h",
    ),
    ("a row that is not a path in backticks is refused", "| engine/text | `engine/core` |\n", {}, 1, "backticks"),
    ("a folder with two rows is refused", "| `engine/core` | `engine` |\n", {}, 1, "has a row already"),
]


def run_case(extra_rows, files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in {**BASE_FILES, **files}.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text)
        os.makedirs(os.path.join(root, "docs"))
        with open(os.path.join(root, "docs", "architecture.md"), "w", encoding="utf-8") as f:
            f.write("# Architecture\n\n## Which folder may include which\n\n" + TABLE + extra_rows + "\nAfter.\n")
        done = subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True, check=False)
        return done.returncode, done.stdout + done.stderr


def main():
    passed = failed = 0
    for name, extra_rows, files, code, expected in CASES:
        status, output = run_case(extra_rows, files)
        if status == code and expected in output:
            passed += 1
            print(f"ok   {name}")
        else:
            failed += 1
            print(f"FAIL {name}: exit {status} (wanted {code}), output:\n{output}")
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
