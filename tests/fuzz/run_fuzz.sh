#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
# Runs every fuzz target for a bounded time from its committed seed corpus, in a scratch copy
# so that the committed corpus stays small.  run_fuzz.sh FUZZ_BINARIES SECONDS [RUNS]
set -euo pipefail
binaries=$(cd "$1" && pwd) seconds=$2 runs=${3:--1}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# One fuzzer to a core: each gets the time it is given, and the run ends sooner.
parallel=$(nproc)
run_one() { # run_one TARGET
    local target=$1 max_len=4096
    mkdir -p "$work/$target"
    cp "$here/corpus/$target"/* "$work/$target/"
    # Long enough inputs for the reader to cut a line at 64 KiB.
    [ "$target" = fuzz_linereader ] && max_len=70000
    (cd "$work" && "$binaries/$target" "$work/$target" -max_total_time="$seconds" -runs="$runs" \
        -max_len="$max_len" -rss_limit_mb=4096 -print_final_stats=1 2>"$work/$target.log")
}
targets=(fuzz_linereader fuzz_numberconversion fuzz_filters fuzz_findcondition fuzz_import fuzz_mlg
    fuzz_channels fuzz_formula)
failed=0
for ((first = 0; first < ${#targets[@]}; first += parallel)); do
    batch=("${targets[@]:first:parallel}")
    pids=()
    for target in "${batch[@]}"; do
        echo "== $target: $seconds s"
        run_one "$target" &
        pids+=($!)
    done
    for i in "${!batch[@]}"; do
        target=${batch[$i]}
        if wait "${pids[$i]}"; then
            grep -E "stat::number_of_executed_units|Done" "$work/$target.log" || true
        else
            tail -n 60 "$work/$target.log" >&2
            echo "$target found a fault; the input is in the log above" >&2
            failed=1
        fi
    done
done
exit "$failed"
