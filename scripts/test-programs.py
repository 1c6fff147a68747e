#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
"""Prints the programs of a build folder that the tests ctest would run need, as the names of
their targets, one a line: so that a build that runs only some tests builds only their programs.
A test whose program is not built yet is listed by ctest without its command; such a test is
named after its program, as every Qt Test program here is.

  test-programs.py BUILD_DIR [CTEST_ARGS...]   e.g. build-tsan -L unit -E '^tst_bargauge$'
"""
import json
import os
import subprocess
import sys


def main():
    build = os.path.abspath(sys.argv[1])
    listed = subprocess.run(["ctest", "--test-dir", build, "-N", "--show-only=json-v1"] +
                            sys.argv[2:], check=True, capture_output=True, text=True).stdout
    programs = set()
    binaries = os.path.join(build, "bin") + os.sep
    for test in json.loads(listed).get("tests", []):
        if "command" not in test:
            programs.add(test["name"])
            continue
        for argument in test["command"]:
            # A program is named on its own or inside a -DNAME=PATH of a CMake script test,
            # where a list is separated by ';'.
            for piece in argument.split("=")[-1].split(";"):
                if piece.startswith(binaries):
                    programs.add(os.path.basename(piece))
    print("\n".join(sorted(programs)))


if __name__ == "__main__":
    main()
