#!/usr/bin/env python3
# Prints "file<TAB>key" for each source scripts/lint checks (the arguments, or every source of
# engine/, game/ and varko/ in the plain build's compile commands): the key changes whenever
# anything that can change clang-tidy's verdict on the file does.
import hashlib
import json
import os
import re
import subprocess
import sys

root = sys.argv[1]
wanted = [os.path.realpath(f) for f in sys.argv[2:]]
entries = json.load(open(f"{root}/build/compile_commands.json"))
pattern = re.compile(re.escape(root) + r"/(engine|game|varko)/")
commands = {e["file"]: e["command"] for e in entries if pattern.match(e["file"])}
files = sorted(wanted) if wanted else sorted(commands)

common = hashlib.sha256()
common.update(subprocess.run(["clang-tidy", "--version"], capture_output=True, check=True).stdout)
common.update(open(f"{root}/.clang-tidy", "rb").read())
for tree in ("engine", "game", "varko"):
    for folder, dirs, names in os.walk(f"{root}/{tree}"):
        dirs.sort()
        for name in sorted(names):
            if name.endswith(".h"):
                path = os.path.join(folder, name)
                common.update(path[len(root):].encode())
                common.update(open(path, "rb").read())

for f in files:
    key = common.copy()
    key.update(f[len(root):].encode())
    # clang-tidy runs with -Wno-error, so the build's -Werror changes nothing here.
    command = commands.get(f, "").replace(root, "").replace(" -Werror", "")
    key.update(command.encode())
    key.update(open(f, "rb").read())
    print(f"{f}\t{key.hexdigest()}")
