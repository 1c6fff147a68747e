# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
# Folds the mean of A/F over RPM by TPS (cells of 500 rpm by 10 %) from the CSV --export-csv
# writes: the reference --table is measured against.
BEGIN { FS = "," }
NR == 1 { next }
{
    x = int($3 / 500); y = int($4 / 10)
    if ($14 == "") next
    k = x SUBSEP y
    n[k]++; s[k] += $14
}
END {
    for (k in n) {
        split(k, p, SUBSEP)
        printf "%d,%d,%.2f,%d\n", p[1] * 500, p[2] * 10, s[k] / n[k], n[k]
    }
}
