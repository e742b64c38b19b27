"""Shared signal tools of the pond's sound makers and of their check.

Everything here is plain numpy. Loops are made seamless by construction: noise is shaped in the
frequency domain over the whole loop (a circular filter), modulators have whole periods in the loop,
and events placed near the end wrap around to the start.
"""
import subprocess
import wave
import zlib
from pathlib import Path

import numpy as np

RATE = 44100


def seconds(n):
    return int(round(n * RATE))


def times(n):
    return np.arange(n) / RATE


def magnitude_band(freqs, low, high, order=2):
    """Butterworth-shaped band-pass magnitude; low or high None leaves that side open."""
    f = np.maximum(freqs, 1e-3)
    m = np.ones_like(f)
    if high is not None:
        m /= np.sqrt(1.0 + (f / high) ** (2 * order))
    if low is not None:
        m /= np.sqrt(1.0 + (low / f) ** (2 * order))
    return m


def circular_filter(x, shape):
    """Filters x (last axis is time) by the magnitude shape(freqs) as one period of a loop."""
    n = x.shape[-1]
    spectrum = np.fft.rfft(x, axis=-1)
    spectrum *= shape(np.fft.rfftfreq(n, 1.0 / RATE))
    return np.fft.irfft(spectrum, n, axis=-1)


def fast_size(n):
    """The smallest length of at least n whose only prime factors are 2, 3 and 5 (quick FFTs)."""
    best = 1 << max(0, (n - 1).bit_length())
    p5 = 1
    while p5 < best:
        p35 = p5
        while p35 < best:
            p235 = p35
            while p235 < n:
                p235 *= 2
            best = min(best, p235)
            p35 *= 3
        p5 *= 5
    return best


def linear_filter(x, shape):
    """Filters a one-shot sound without wrapping its end onto its start (zero padded)."""
    n = x.shape[-1]
    padded = np.concatenate([x, np.zeros(x.shape[:-1] + (fast_size(2 * n) - n,))], axis=-1)
    return circular_filter(padded, shape)[..., :n]


def shaped_noise(rng, n, shape, channels=None):
    """Periodic coloured noise of n samples with unit RMS."""
    size = (n,) if channels is None else (channels, n)
    x = circular_filter(rng.standard_normal(size), shape)
    return x / np.sqrt(np.mean(x ** 2))


def pink(freqs, slope=0.5):
    return 1.0 / np.maximum(freqs, 20.0) ** slope


def periodic_wobble(rng, n, cycles, depth):
    """1 + a sum of sines with whole cycles in n samples: a slow, loop-safe modulator."""
    t = np.arange(n) / n
    m = np.ones(n)
    for c, d in zip(cycles, depth):
        m += d * np.sin(2 * np.pi * c * t + rng.uniform(0, 2 * np.pi))
    return m


def add_at(buffer, sound, start, wrap=False):
    """Mixes sound into buffer (last axis time) at sample start; with wrap the loop's end
    continues at its beginning."""
    n = buffer.shape[-1]
    length = sound.shape[-1]
    if not wrap:
        end = min(n, start + length)
        if end > start:
            buffer[..., start:end] += sound[..., :end - start]
        return
    if length > n:
        raise ValueError("sound longer than the loop")
    start %= n
    first = min(length, n - start)
    buffer[..., start:start + first] += sound[..., :first]
    buffer[..., :length - first] += sound[..., first:]


def fade_in(n, length):
    """Raised-cosine rise over length samples, then 1."""
    e = np.ones(n)
    k = min(n, length)
    e[:k] = 0.5 - 0.5 * np.cos(np.pi * np.arange(k) / max(k, 1))
    return e


def bubble(f0, glide, decay, duration, attack=0.0004):
    """A resonating air bubble: a sine that dies away exponentially at decay (1/s) while its pitch
    glides up from f0 towards f0 x (1 + glide) with the same time constant."""
    n = seconds(duration)
    t = times(n)
    tau = 1.0 / decay
    phase = 2 * np.pi * f0 * (t + glide * (t - tau * (1.0 - np.exp(-t / tau))))
    return np.sin(phase) * np.exp(-decay * t) * fade_in(n, seconds(attack))


def tone(freq, amp, harmonics=((1, 1.0),)):
    """A sound of the given instantaneous frequency and amplitude tracks, with harmonics."""
    phase = 2 * np.pi * np.cumsum(freq) / RATE
    out = np.zeros_like(freq)
    for h, a in harmonics:
        out += a * np.sin(h * phase)
    return out * amp


def room_response(rng, length, decay_time, channels=None, high=6000.0):
    """An outdoor-ish diffuse tail: exponentially dying filtered noise (decay_time = -60 dB)."""
    n = seconds(length)
    size = (n,) if channels is None else (channels, n)
    noise = rng.standard_normal(size) * np.exp(-6.9 * times(n) / decay_time)
    noise = linear_filter(noise, lambda f: magnitude_band(f, 150.0, high, 1))
    return noise / np.sqrt(np.sum(noise ** 2, axis=-1, keepdims=True))


def convolve(x, response, circular=False):
    """Convolution by FFT; circular keeps a loop's length and wraps the tail to the start."""
    n = x.shape[-1]
    m = response.shape[-1]
    if circular and m > n:
        raise ValueError("response longer than the loop")
    size = n if circular else fast_size(n + m - 1)
    fx = np.fft.rfft(x, size, axis=-1)
    fr = np.fft.rfft(response, size, axis=-1)
    return np.fft.irfft(fx * fr, size, axis=-1)[..., :n if circular else n + m - 1]


def db(x):
    return 20.0 * np.log10(max(x, 1e-12))


def peak(x):
    return float(np.max(np.abs(x)))


def rms(x):
    return float(np.sqrt(np.mean(np.asarray(x, dtype=np.float64) ** 2)))


def scale_to_peak(x, peak_db):
    return x * (10 ** (peak_db / 20.0) / peak(x))


def scale_to_rms(x, rms_db):
    return x * (10 ** (rms_db / 20.0) / rms(x))


def to_pcm16(x, seed=1):
    """Float samples (-1..1, channels first) to interleaved 16-bit with triangular dither."""
    x = np.atleast_2d(x)
    rng = np.random.default_rng(seed)
    dither = (rng.random(x.shape) - rng.random(x.shape))
    scaled = np.round(x * 32767.0 + dither)
    if np.max(np.abs(scaled)) > 32767:
        raise ValueError("sound clips")
    return scaled.astype("<i2").T.copy()


def write_wav(path, x, seed=1):
    pcm = to_pcm16(x, seed)
    with wave.open(str(path), "wb") as w:
        w.setnchannels(pcm.shape[1])
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())


def read_wav(path):
    """16-bit PCM WAV to float samples (channels first) and the rate."""
    with wave.open(str(path), "rb") as w:
        channels, rate, n = w.getnchannels(), w.getframerate(), w.getnframes()
        if w.getsampwidth() != 2:
            raise ValueError(f"{path}: not 16-bit PCM")
        data = np.frombuffer(w.readframes(n), dtype="<i2").astype(np.float64) / 32768.0
    return data.reshape(-1, channels).T, rate


def encode_ogg(wav_path, ogg_path, quality):
    """Encodes with a stream serial number taken from the file name, so a build writes the same
    bytes every time."""
    serial = zlib.crc32(Path(ogg_path).name.encode()) & 0x7FFFFFFF
    subprocess.run(["oggenc", "--quiet", "-q", str(quality), "--serial", str(serial),
                    "-o", str(ogg_path), str(wav_path)], check=True)


def decode_ogg(ogg_path, wav_path):
    subprocess.run(["oggdec", "--quiet", "-o", str(wav_path), str(ogg_path)], check=True)
    return read_wav(wav_path)
