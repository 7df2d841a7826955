#!/usr/bin/python3
"""Times the signal-processing benchmarks against numpy/scipy on the same machine, same run: the
median of five runs on each side.

usage: bench/compare_numpy.py BUILD_DIR   (the build needs -DMERAK_BUILD_BENCH=ON)
Needs the Debian packages python3-numpy and python3-scipy.
"""
import json
import statistics
import subprocess
import sys
import time

import numpy as np
from scipy import signal

N_SAMPLES = 10_000_000


def test_signal():
    # The same levels as the C++ benchmarks: 8000 sin(0.01 i) + (lcg >> 20) - 2048.
    seed = np.empty(N_SAMPLES, dtype=np.uint64)
    s = np.uint64(1)
    # The LCG is sequential; compute it in chunks with Python ints would be slow, so use the
    # closed form of the affine recurrence by repeated doubling.
    a, c, m = 1664525, 1013904223, 2**32
    idx = np.arange(1, N_SAMPLES + 1, dtype=np.uint64)
    result = np.zeros(N_SAMPLES, dtype=np.uint64)
    A, C = a, c  # map x -> A x + C for 2^k steps
    cur = np.full(N_SAMPLES, 1, dtype=np.uint64)
    k = idx.copy()
    while k.any():
        odd = (k & 1).astype(bool)
        cur[odd] = (cur[odd] * np.uint64(A) + np.uint64(C)) % np.uint64(m)
        C = (A * C + C) % m
        A = (A * A) % m
        k >>= np.uint64(1)
    del seed, s, result
    noise = (cur >> np.uint64(20)).astype(np.int64) - 2048
    i = np.arange(N_SAMPLES, dtype=np.float64)
    return (8000 * np.sin(0.01 * i) + noise).astype(np.int16)  # truncation as the C++ cast


REPEATS = 5  # runs on each side; both sides report the median of them


def median_of(fn, repeats=REPEATS):
    times = []
    for _ in range(repeats):
        t = time.perf_counter()
        fn()
        times.append(time.perf_counter() - t)
    return statistics.median(times) * 1000.0


def numpy_spectrum(x, n):
    seg = np.lib.stride_tricks.sliding_window_view(x, n)[:: n // 2]
    w = np.hanning(n + 1)[:n]
    return (np.abs(np.fft.rfft(seg * w, axis=1)[:, : n // 2])).mean(axis=0)


def numpy_statistics(x):
    v = x * 0.01
    m = v.mean()
    d = v - m
    d2 = d * d
    var = d2.mean()
    return m, np.sqrt((v * v).mean()), var, (d2 * d).mean() / var**1.5, (d2 * d2).mean() / var**2 - 3, v.max(), v.min()


def merak_times(build):
    out = {}
    for name in ("spectrum_bench", "filter_bench", "statistics_bench"):
        res = subprocess.run([f"{build}/{name}", "--benchmark_format=json", "--benchmark_filter=^BM_(AveragedSpectrum|Butterworth|Statistics)", f"--benchmark_repetitions={REPEATS}",
                              "--benchmark_report_aggregates_only=true"], check=True, capture_output=True, text=True)
        for b in json.loads(res.stdout)["benchmarks"]:
            if b.get("aggregate_name") == "median":
                out[b["run_name"]] = b["real_time"]  # milliseconds
    return out


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    ours = merak_times(sys.argv[1])
    x = test_signal()
    xf = x.astype(np.float64) * 0.01
    sos = signal.butter(6, 100, fs=1000, output="sos")
    ref = {
        "BM_AveragedSpectrum/1024": median_of(lambda: numpy_spectrum(x, 1024)),
        "BM_AveragedSpectrum/4096": median_of(lambda: numpy_spectrum(x, 4096)),
        "BM_ButterworthLowPassOnLevels": median_of(lambda: np.round(signal.sosfilt(sos, x * 0.01) / 0.01).astype(np.int16)),
        "BM_ButterworthCascade": median_of(lambda: signal.sosfilt(sos, xf)),
        "BM_Statistics": median_of(lambda: numpy_statistics(x)),
    }
    print(f"{'benchmark':34} {'merak ms':>10} {'numpy ms':>10} {'numpy/merak':>12}")
    for name, theirs in ref.items():
        mine = ours.get(name)
        if mine is None:
            print(f"{name:34} {'missing':>10}")
            continue
        print(f"{name:34} {mine:10.1f} {theirs:10.1f} {theirs / mine:12.2f}")


if __name__ == "__main__":
    main()
