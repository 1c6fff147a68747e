#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
"""Prints the channels kept beside a log ("drive.log.channels") as CSV, one row a record."""
import math
import struct
import sys

TYPES = ["B", "b", "H", "h", "I", "i", "q", "f", "d"]  # u8 s8 u16 s16 u32 s32 s64 f32 f64


def read_channels(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"VLPCHANS" or data[-8:] != b"VLPCHEND":
        sys.exit(f"{path}: not a channels file")
    version, block, count = struct.unpack_from("<III", data, 8)
    if version != 1:
        sys.exit(f"{path}: version {version}; this script reads version 1")
    at, channels = 20, []
    for _ in range(count):
        kind, _digits, scale, offset = struct.unpack_from("<Bbdd", data, at)
        at += 18
        texts = []
        for _ in range(2):
            (length,) = struct.unpack_from("<H", data, at)
            texts.append(data[at + 2:at + 2 + length].decode("utf-8"))
            at += 2 + length
        channels.append((texts[0], texts[1], TYPES[kind], scale, offset))
    (readings,) = struct.unpack_from("<H", data, at)
    at += 2
    for _ in range(readings):  # the units readings are written in, where not the gauge's
        (length,) = struct.unpack_from("<H", data, at)
        at += 2 + length
    footer = len(data) - (3 * 8 + 8 * count + 16)
    records, log_bytes, log_hash = struct.unpack_from("<QQQ", data, footer)
    columns = [[] for _ in channels]
    for first in range(0, records, block):
        n = min(block, records - first)
        for c, (_, _, kind, scale, offset) in enumerate(channels):
            bits = data[at:at + (n + 7) // 8]
            at += (n + 7) // 8
            values = struct.unpack_from(f"<{n}{kind}", data, at)
            at += n * struct.calcsize(kind)
            columns[c] += [(v + offset) * scale if bits[i // 8] >> (i % 8) & 1 else math.nan
                           for i, v in enumerate(values)]
    return channels, columns


if __name__ == "__main__":
    channels, columns = read_channels(sys.argv[1])
    print(",".join(f"{name} ({unit})" if unit else name for name, unit, *_ in channels))
    for row in zip(*columns):
        print(",".join("" if math.isnan(v) else repr(v) for v in row))
