#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
# REUSE-IgnoreStart
"""Puts the licence line and the copyright line (REUSE) at the top of every source file that
lacks them."""
import pathlib
import subprocess

LINE = "SPDX-License-Identifier: MIT"
COPYRIGHT = "SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors"
# REUSE-IgnoreEnd
SLASHES = {".cpp", ".h", ".rc", ".in.h"}
HASHES = {".cmake", ".sh", ".py", ".txt"}


def comment_for(path):
    if path.suffix in SLASHES or path.name.endswith((".h.in", ".rc.in")):
        return "// " + LINE + "\n// " + COPYRIGHT
    if path.suffix in HASHES and (path.suffix != ".txt" or path.name == "CMakeLists.txt"):
        return "# " + LINE + "\n# " + COPYRIGHT
    if path.parent.name in ("scripts",) or path.name in ("run", "test") or path.parent.name == ".ci":
        return "# " + LINE + "\n# " + COPYRIGHT
    return None


def main():
    files = subprocess.run(["git", "ls-files"], capture_output=True, text=True, check=True)
    for name in files.stdout.split():
        path = pathlib.Path(name)
        comment = comment_for(path)
        if comment is None or path.parts[0] in ("examples", "docs") or "fixtures" in path.parts:
            continue
        text = path.read_text(encoding="utf-8")
        if LINE in text.split("\n", 3)[0:3].__str__():
            continue
        if text.startswith("#!"):
            shebang, rest = text.split("\n", 1)
            text = shebang + "\n" + comment + "\n" + rest
        else:
            text = comment + "\n" + text
        path.write_text(text, encoding="utf-8")
        print("added to", name)


if __name__ == "__main__":
    main()
