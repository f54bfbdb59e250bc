#!/usr/bin/env python3
"""Compares two renders of one song: the original module through a general player and the imported XM
through the intro's replay. Prints one line of figures:

  envelope  median correlation over 8-second windows of the loudness envelopes (RMS per 20 ms), after the
            best alignment within half a second
  spectrum  correlation of the average log power spectra
  length    the imported song's length over the original's, less one (0.03 for 3 % longer)
  seconds   both lengths

Both measures take the two sides' power together rather than their sum, so that a channel played in
surround (one side inverted) counts as heard, not as cancelled.

Usage: module_fidelity.py ORIGINAL.wav IMPORTED.wav
"""
import sys
import wave

import numpy as np

ENVELOPE_STEP = 0.020        # seconds per loudness value
ALIGN_RANGE = 0.5            # seconds either way
WINDOW = 8.0                 # seconds per correlation window
FFT_SIZE = 4096
LOWEST_HZ, HIGHEST_HZ = 30.0, 16000.0


def sides(path):
    """The frames as one column per side, and the rate."""
    with wave.open(path, "rb") as w:
        rate, channels, width = w.getframerate(), w.getnchannels(), w.getsampwidth()
        raw = w.readframes(w.getnframes())
    kinds = {1: np.uint8, 2: np.int16, 4: np.int32}
    data = np.frombuffer(raw, dtype=kinds[width]).astype(np.float64)
    if width == 1:
        data -= 128
    return data.reshape(-1, channels), rate


def envelope(frames, rate):
    step = int(rate * ENVELOPE_STEP)
    count = len(frames) // step
    blocks = frames[: count * step].reshape(count, step, frames.shape[1])
    return np.sqrt((blocks ** 2).mean(axis=(1, 2)))


def correlation(a, b):
    if len(a) < 2 or a.std() == 0 or b.std() == 0:
        return 1.0 if np.allclose(a, b) else 0.0
    return float(np.corrcoef(a, b)[0, 1])


def aligned(a, b, most_shift):
    """The two envelopes over their common stretch, b shifted by the lag that correlates best."""
    best = None
    for lag in range(-most_shift, most_shift + 1):
        x, y = (a[lag:], b) if lag >= 0 else (a, b[-lag:])
        n = min(len(x), len(y))
        if n < 2:
            continue
        c = correlation(x[:n], y[:n])
        if best is None or c > best[0]:
            best = (c, x[:n], y[:n])
    return best[1], best[2]


def windowed_correlation(a, b):
    x, y = aligned(a, b, int(ALIGN_RANGE / ENVELOPE_STEP))
    size = int(WINDOW / ENVELOPE_STEP)
    if len(x) <= size:
        return correlation(x, y)
    values = [correlation(x[i : i + size], y[i : i + size]) for i in range(0, len(x) - size + 1, size)]
    return float(np.median(values))


def log_spectrum(frames, rate):
    power = 0
    for side in frames.T:
        count = len(side) // FFT_SIZE
        if count == 0:
            side = np.pad(side, (0, FFT_SIZE - len(side)))
            count = 1
        windows = side[: count * FFT_SIZE].reshape(count, FFT_SIZE) * np.hanning(FFT_SIZE)
        power = power + (np.abs(np.fft.rfft(windows, axis=1)) ** 2).mean(axis=0)
    hz = np.fft.rfftfreq(FFT_SIZE, 1.0 / rate)
    band = (hz >= LOWEST_HZ) & (hz <= HIGHEST_HZ)
    return np.log10(power[band] + 1e-3)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: module_fidelity.py ORIGINAL.wav IMPORTED.wav")
    original, rate = sides(sys.argv[1])
    imported, imported_rate = sides(sys.argv[2])
    if rate != imported_rate:
        sys.exit("module_fidelity: the renders have different rates")
    env = windowed_correlation(envelope(original, rate), envelope(imported, rate))
    spectrum = correlation(log_spectrum(original, rate), log_spectrum(imported, rate))
    seconds_original, seconds_imported = len(original) / rate, len(imported) / rate
    length = seconds_imported / seconds_original - 1 if seconds_original > 0 else float("inf")
    print(f"{env:.3f} {spectrum:.3f} {length:+.3f} {seconds_original:.1f} {seconds_imported:.1f}")


if __name__ == "__main__":
    main()
