#!/usr/bin/env python3
"""Expected orders of the campaign's seeded shuffle, written from its
description without the game's code: prints one line per (seed, size) with
the shuffled order of 0..size-1, for the table in the shuffle test."""

M32 = 0xFFFFFFFF
M64 = 0xFFFFFFFFFFFFFFFF


def signed32(v):
    v &= M32
    return v - (1 << 32) if v & 0x80000000 else v


def signed64(v):
    v &= M64
    return v - (1 << 64) if v & (1 << 63) else v


def shuffle(values, seed):
    x = signed32(seed)
    for i in range(len(values) - 1, 0, -1):
        x = signed32(x ^ (x >> 12))  # Python's >> on negatives propagates the sign
        x = signed32(x ^ (x << 25))
        x = signed32(x ^ (x >> 27))
        p = signed64(x * 0x2545F4914F6CDD1D)
        x = signed32(p)
        j = abs(p) % (i + 1)
        values[i], values[j] = values[j], values[i]
    return values


if __name__ == "__main__":
    for seed in (0, 1, 5, 167, 0x7FFFFFFF, -123456789):
        for size in (3, 12):
            order = shuffle(list(range(size)), seed)
            print("{%d, %d, {%s}}," % (seed, size, ", ".join(str(v) for v in order)))
