#!/usr/bin/env bash
# Makes the sound tests' fixtures in the folder given: tones as RIFF/WAVE and as Ogg Vorbis, and
# broken copies of them (a wave file cut inside its data, Ogg streams cut inside their headers and
# inside their audio, an empty file). The noise is long enough for its audio to outweigh the Vorbis
# headers, so that a cut at three quarters falls inside the audio.
set -euo pipefail
out="$1"
mkdir -p "$out"
echo "Making the sound test fixtures in $out"

sox -n -r 22050 -b 16 -c 1 "$out/tone22050.wav" synth 0.5 sine 440 vol 0.5
sox -n -r 44100 -b 16 -c 1 "$out/tone44100.wav" synth 0.4 sine 1000 vol 0.5
sox -n -r 44100 -b 16 -c 2 "$out/stereo44100.wav" synth 0.3 sine 300 sine 500 vol 0.5
# A fixed serial number keeps the Ogg files the same from build to build.
oggenc -Q -s 1 -q 4 -o "$out/tone22050.ogg" "$out/tone22050.wav"
oggenc -Q -s 1 -q 4 -o "$out/stereo44100.ogg" "$out/stereo44100.wav"
rm "$out/stereo44100.wav"
sox -n -r 22050 -b 16 -c 1 "$out/noise.wav" synth 2 pinknoise vol 0.3
oggenc -Q -s 1 -q 4 -o "$out/noise.ogg" "$out/noise.wav"
rm "$out/noise.wav"

# The most channels a Vorbis stream holds: a frame of 510 bytes, which reads of a power of two end inside.
sox -n -r 8000 -b 16 -c 255 "$out/channels255.wav" synth 0.2 sine 440 vol 0.5
oggenc -Q -s 1 -q 0 -o "$out/channels255.ogg" "$out/channels255.wav"
rm "$out/channels255.wav"

head -c 4000 "$out/tone22050.wav" > "$out/cut.wav"
head -c 100 "$out/tone22050.ogg" > "$out/cut-header.ogg"
ogg_size=$(stat -c %s "$out/noise.ogg")
head -c $((ogg_size * 3 / 4)) "$out/noise.ogg" > "$out/cut-middle.ogg"
: > "$out/empty.bin"

# Music to stream: 5 s of steady stereo tones (longer than the 3 s ring, so it is refilled while it
# plays), as RIFF/WAVE for DirectShow and as Ogg Vorbis; and a slow stream (11025 Hz mono) whose
# ring is smaller than two decoding pieces.
sox -n -r 44100 -b 16 -c 2 "$out/stream44100.wav" synth 5 sine 440 sine 660 vol 0.5
oggenc -Q -s 1 -q 4 -o "$out/stream44100.ogg" "$out/stream44100.wav"
sox -n -r 11025 -b 16 -c 1 "$out/slow11025.wav" synth 4 sine 330 vol 0.5
oggenc -Q -s 1 -q 4 -o "$out/slow11025.ogg" "$out/slow11025.wav"
rm "$out/slow11025.wav"

# Two Ogg Vorbis files joined end to end, both with the serial number one encoder setting gives: the
# decoder reads the first to its end and then meets a hole where the second begins.
sox -n -r 44100 -b 16 -c 2 "$out/joined-first.wav" synth 1 sine 440 vol 0.5
sox -n -r 44100 -b 16 -c 2 "$out/joined-second.wav" synth 1 sine 660 vol 0.5
oggenc -Q -s 1 -q 4 -o "$out/joined-first.ogg" "$out/joined-first.wav"
oggenc -Q -s 1 -q 4 -o "$out/joined-second.ogg" "$out/joined-second.wav"
cat "$out/joined-first.ogg" "$out/joined-second.ogg" > "$out/joined.ogg"
rm "$out/joined-first.wav" "$out/joined-second.wav" "$out/joined-second.ogg"
