"""The pond's own music: "Still Water", a calm piece in D major, 3/4 at 75 beats a minute.

Harp arpeggios ripple under a flute theme; a clarinet takes the middle part, a cello answers the
returning theme, a celesta drops notes like water in the quiet part, and strings hold the chords.
80 bars: intro, theme, middle part, theme again with the cello, the quiet part, and a coda that
leads back into the intro, so the piece loops.

The score is data: one chord a bar (or two, "Em7:2 A7:1" in beats) and melodies as notes with
lengths in eighths ("F#5:3 E5:1 D5:2 |"; "r" rests). `arrangement` turns it into timed events;
make_music.py renders them.
"""
import random

import midi

TEMPO = 800000                      # microseconds a quarter: 75 a minute
QUARTER = midi.TICKS_PER_QUARTER
EIGHTH = QUARTER // 2
BAR = 3 * QUARTER

# name: (channel, General MIDI program, volume, pan, reverb send)
INSTRUMENTS = {
    "harp": (0, 46, 100, 50, 70),
    "strings": (1, 49, 72, 64, 85),
    "bass": (2, 32, 92, 64, 30),
    "flute": (3, 73, 94, 72, 60),
    "clarinet": (4, 71, 90, 74, 60),
    "cello": (5, 42, 100, 54, 60),
    "celesta": (6, 8, 100, 86, 90),
    "vibraphone": (7, 11, 100, 42, 80),
}

INTRO = "Dmaj9 Dmaj9 Gmaj9 Gmaj9 Dmaj9 Dmaj9 Gmaj9 A7sus4"
THEME = ("Dmaj7 Bm7 Gmaj7 A Dmaj7 Bm7 Em7 A7sus4 "
         "D/F# Gmaj7 Em7 A Bm7 Gmaj7 Em7:2,A7:1 D")
MIDDLE = ("Gmaj7 F#m7 Em7 Dmaj7 Gmaj7 F#m7 Em7 A7sus4 "
          "Bm Bm/A Gmaj7 F#m7 Em7 D/F# G6 A7sus4")
QUIET = "Gmaj9 F#m7 Em9 Dmaj9 Gmaj9 F#m7 Em9 A7sus4"
CODA = ("Dmaj7 Bm7 Gmaj7 A Dmaj7 Bm7 Em7 A7sus4 "
        "Dmaj9 Bm9 Gmaj9 Gmaj9 Em9 Em9 Gmaj7/A A7sus4")

# (name, chords): the sections in order
SECTIONS = [("intro", INTRO), ("theme", THEME), ("middle", MIDDLE), ("theme2", THEME),
            ("quiet", QUIET), ("coda", CODA)]

FLUTE_THEME = ("F#5:3 E5:1 D5:2 | B4:2 A4:4 | D5:2 E5:2 F#5:2 | E5:6 | "
               "F#5:3 A5:1 F#5:2 | E5:2 D5:2 B4:2 | D5:3 E5:1 B4:2 | A4:6 | "
               "A5:3 G5:1 F#5:2 | B5:2 A5:2 G5:2 | F#5:3 E5:1 D5:2 | E5:6 | "
               "D5:2 F#5:2 B5:2 | A5:3 F#5:1 D5:2 | E5:3 F#5:1 E5:2 | D5:6")
CLARINET_MIDDLE = ("B4:2 D5:2 F#5:2 | E5:3 C#5:1 A4:2 | G4:2 B4:2 D5:2 | C#5:4 A4:2 | "
                   "B4:2 D5:2 G5:2 | F#5:3 E5:1 C#5:2 | D5:2 E5:2 B4:2 | A4:6 | "
                   "F#5:3 E5:1 D5:2 | C#5:2 D5:2 E5:2 | F#5:3 G5:1 F#5:2 | E5:6 | "
                   "G5:2 F#5:2 E5:2 | D5:2 E5:2 F#5:2 | E5:3 D5:1 B4:2 | A4:4 r:2")
CELLO_ANSWER = ("A3:6 | F#3:6 | B3:4 A3:2 | C#4:6 | D4:4 C#4:2 | B3:6 | G3:4 B3:2 | A3:6 | "
                "A3:6 | B3:4 D4:2 | G3:6 | E3:4 C#4:2 | D4:4 F#3:2 | G3:6 | G3:4 G3:2 | F#3:6")
CELESTA_QUIET = ("r:2 F#6:1 A6:1 D6:2 | r:2 E6:1 C#6:1 A5:2 | r:2 F#6:1 G6:1 B5:2 | "
                 "r:2 A5:1 C#6:1 E6:2 | r:2 F#6:1 A6:1 B6:2 | A6:2 E6:2 C#6:2 | "
                 "B5:2 D6:2 F#6:2 | E6:6")
FLUTE_CODA = ("F#5:3 E5:1 D5:2 | B4:6 | D5:2 E5:2 F#5:2 | E5:6 | "
              "A5:3 F#5:1 E5:2 | D5:4 B4:2 | D5:3 E5:1 B4:2 | A4:6")
VIBRAPHONE_CODA = "r:2 A5:2 F#5:2 | E5:6 | r:2 D5:2 B4:2 | A4:6"

NOTE_NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
QUALITIES = {
    "": (0, 4, 7), "m": (0, 3, 7), "6": (0, 4, 7, 9), "7": (0, 4, 7, 10),
    "maj7": (0, 4, 7, 11), "maj9": (0, 4, 7, 11, 14), "m7": (0, 3, 7, 10),
    "m9": (0, 3, 7, 10, 14), "7sus4": (0, 5, 7, 10),
}


def pitch_class(name):
    pc = NOTE_NAMES[name[0]]
    for accidental in name[1:]:
        pc += 1 if accidental == "#" else -1
    return pc % 12


def note_number(name):
    """"F#5" -> 78 (middle C is C4 = 60)."""
    return 12 * (int(name[-1]) + 1) + pitch_class(name[:-1])


class Chord:
    def __init__(self, symbol):
        name, _, bass = symbol.partition("/")
        split = 2 if len(name) > 1 and name[1] in "#b" else 1
        self.root = pitch_class(name[:split])
        self.intervals = QUALITIES[name[split:]]
        self.bass = pitch_class(bass) if bass else self.root

    def tones(self):
        return {(self.root + i) % 12 for i in self.intervals}


def parse_chords(text):
    """Per bar: a list of (chord, beats)."""
    bars = []
    for bar in text.split():
        parts = []
        for piece in bar.split(","):
            symbol, _, beats = piece.partition(":")
            parts.append((Chord(symbol), int(beats) if beats else 3))
        bars.append(parts)
    return bars


def parse_melody(text):
    """(start tick from the first bar, length ticks, key or None) for each note; bars checked."""
    notes, tick = [], 0
    for number, bar in enumerate(text.split("|")):
        bar_start = tick
        for item in bar.split():
            name, _, eighths = item.partition(":")
            length = int(eighths) * EIGHTH
            notes.append((tick, length, None if name == "r" else note_number(name)))
            tick += length
        if tick - bar_start != BAR:
            raise ValueError(f"bar {number + 1} of a melody is not three beats: {bar}")
    return notes


def in_range(pc, low, high):
    """The note of pitch class pc in [low, low + 12), raised or lowered to stay under high."""
    n = low + (pc - low) % 12
    return n if n <= high else n - 12


class Arrangement:
    """Timed events of the whole piece: notes (tick, length, instrument, key, velocity) and
    controller changes (tick, instrument, controller, value)."""

    def __init__(self, seed=7):
        self.notes = []
        self.controls = []
        self.random = random.Random(seed)
        self.bars = []          # (section, chord parts) per bar
        for section, chords in SECTIONS:
            self.bars += [(section, parts) for parts in parse_chords(chords)]
        self.length = len(self.bars) * BAR

    def first_bar(self, section):
        return next(i for i, (s, _) in enumerate(self.bars) if s == section)

    def note(self, tick, length, instrument, key, velocity, jitter=0):
        t = tick + self.random.randint(-jitter, jitter) if jitter else tick
        v = velocity + self.random.randint(-5, 5)
        self.notes.append((max(0, t), length, instrument, key, v))

    def control(self, tick, instrument, controller, value):
        self.controls.append((tick, instrument, controller, int(value)))

    def ramp(self, instrument, controller, start, end, first, last, step=EIGHTH):
        for tick in range(start, end + 1, step):
            u = (tick - start) / max(1, end - start)
            self.control(tick, instrument, controller, first + (last - first) * u)

    def melody(self, instrument, text, bar, velocity, legato=0.96, jitter=10):
        start = bar * BAR
        for tick, length, key in parse_melody(text):
            if key is not None:
                self.note(start + tick, int(length * legato), instrument, key, velocity, jitter)

    def phrase_swells(self, instrument, bar, bars, low, high, phrase_bars=2):
        """Breath-like swells of the expression over each phrase of a melody."""
        for p in range(bar, bar + bars, phrase_bars):
            start, end = p * BAR, (p + phrase_bars) * BAR - EIGHTH
            middle = start + phrase_bars * BAR * 3 // 5
            self.ramp(instrument, 11, start, middle, low, high)
            self.ramp(instrument, 11, middle + EIGHTH, end, high, low + 8)


HARP_PATTERNS = {
    "rising": (0, 1, 2, 3, 4, 3),
    "turning": (0, 2, 1, 3, 4, 2),
}
HARP_SHAPE = {"intro": ("rising", 50), "theme": ("rising", 56), "middle": ("turning", 58),
              "theme2": ("rising", 60), "quiet": ("turning", 48), "coda": ("rising", 52)}


def harp_tones(chord):
    """Low bass, its fifth, then the colour tones an octave up."""
    low = in_range(chord.bass, 45, 56)
    root = in_range(chord.root, 45, 56)
    fifth = root + (7 if 7 in chord.intervals else 5)
    if fifth <= low:
        fifth += 12
    upper = sorted({root + 12 + i for i in chord.intervals if i not in (0, 7)} | {root + 19})
    while len(upper) < 3:
        upper.append(upper[-1] + 5)
    return [low, fifth] + upper[:3]


def pad_voicing(chord):
    """Three or four chord tones between A3 and D5, without the bass."""
    pcs = sorted(chord.tones() - ({chord.root} if len(chord.intervals) > 3 else set()))
    return sorted(in_range(pc, 57, 74) for pc in pcs)


def harp(a):
    """Arpeggios in eighths through every bar, the pedal down over each bar."""
    for bar, (section, parts) in enumerate(a.bars):
        pattern, velocity = HARP_SHAPE[section]
        order = HARP_PATTERNS[pattern]
        eighth = 0
        for chord, beats in parts:
            tones = harp_tones(chord)
            for i in range(beats * 2):
                step = order[(eighth + i) % 6]
                accent = 8 if (eighth + i) % 6 == 0 else 0
                a.note(bar * BAR + (eighth + i) * EIGHTH, 3 * EIGHTH, "harp", tones[step],
                       velocity + accent, jitter=6)
            eighth += beats * 2
        # the pedal lets a chord ring and is lifted just before the next one
        a.control(bar * BAR + 10, "harp", 64, 127)
        a.control((bar + 1) * BAR - 10, "harp", 64, 0)


PAD_LEVEL = {"intro": 70, "theme": 84, "middle": 92, "theme2": 90, "quiet": 74, "coda": 82}


def strings(a):
    """The chords held, from the intro's fifth bar on, with the expression following the form."""
    for bar, (section, parts) in enumerate(a.bars):
        if section == "intro" and bar < 4:
            continue
        tick = bar * BAR
        for chord, beats in parts:
            for key in pad_voicing(chord):
                a.note(tick, beats * QUARTER - 12, "strings", key, 52)
            tick += beats * QUARTER
    intro, coda = a.first_bar("intro"), a.first_bar("coda")
    a.control(0, "strings", 11, 0)
    a.ramp("strings", 11, (intro + 4) * BAR, (intro + 6) * BAR, 20, PAD_LEVEL["intro"], QUARTER)
    for section, level in PAD_LEVEL.items():
        if section != "intro":
            a.control(a.first_bar(section) * BAR, "strings", 11, level)
    # the last chords fade away so the intro's harp begins alone again
    a.ramp("strings", 11, (coda + 12) * BAR, a.length - EIGHTH, PAD_LEVEL["coda"], 12, QUARTER)


def bass(a):
    """The chord's bass note on each chord change, through the theme, the middle part and the first
    half of the coda."""
    playing = {"theme", "middle", "theme2"}
    coda = a.first_bar("coda")
    for bar, (section, parts) in enumerate(a.bars):
        if section not in playing and not (section == "coda" and bar < coda + 8):
            continue
        tick = bar * BAR
        for chord, beats in parts:
            a.note(tick, beats * QUARTER - 40, "bass", in_range(chord.bass, 38, 49), 62, jitter=4)
            tick += beats * QUARTER


def sparkles(a, section, count):
    """Single celesta notes falling like drops: chord tones high up, at loose eighths."""
    bars = [i for i, (s, _) in enumerate(a.bars) if s == section]
    for _ in range(count):
        bar = a.random.choice(bars[2:])
        chord = a.bars[bar][1][0][0]
        key = in_range(a.random.choice(sorted(chord.tones())), 84, 96)
        eighth = a.random.randrange(6)
        a.note(bar * BAR + eighth * EIGHTH, QUARTER, "celesta", key, 50, jitter=8)


def arrangement():
    a = Arrangement()
    for name, (_, _, volume, pan, reverb) in INSTRUMENTS.items():
        a.control(0, name, 7, volume)
        a.control(0, name, 10, pan)
        a.control(0, name, 91, reverb)
        a.control(0, name, 93, 0)
        a.control(0, name, 11, 100)
    harp(a)
    strings(a)
    bass(a)
    for section, velocity in (("theme", 76), ("theme2", 80)):
        bar = a.first_bar(section)
        a.melody("flute", FLUTE_THEME, bar, velocity)
        a.phrase_swells("flute", bar, 16, 88, 112)
    middle = a.first_bar("middle")
    a.melody("clarinet", CLARINET_MIDDLE, middle, 72)
    a.phrase_swells("clarinet", middle, 16, 86, 110)
    theme2 = a.first_bar("theme2")
    a.melody("cello", CELLO_ANSWER, theme2, 66, legato=0.99)
    a.phrase_swells("cello", theme2, 16, 80, 104, phrase_bars=4)
    a.melody("celesta", CELESTA_QUIET, a.first_bar("quiet"), 76)
    coda = a.first_bar("coda")
    a.melody("flute", FLUTE_CODA, coda, 70)
    a.phrase_swells("flute", coda, 8, 84, 104)
    a.melody("vibraphone", VIBRAPHONE_CODA, coda + 8, 78)
    sparkles(a, "intro", 5)
    sparkles(a, "coda", 4)
    return a


def write_midi(path, a, lead_in_bars):
    """Writes the piece after a lead-in that plays its last lead_in_bars bars, so that the piece's
    first bar is heard with the reverberation and ringing notes of its own ending."""
    lead = lead_in_bars * BAR
    cut = a.length - lead
    conductor = midi.Track("Still Water")
    conductor.tempo(0, TEMPO)
    conductor.time_signature(0, 3, 2)
    tracks = {name: midi.Track(name) for name in INSTRUMENTS}
    for name, (channel, program, *_) in INSTRUMENTS.items():
        tracks[name].program(0, channel, program)
    # controller values in force where the lead-in starts
    state = {}
    for tick, name, controller, value in sorted(a.controls, key=lambda c: c[0]):
        if tick <= cut:
            state[(name, controller)] = value
    for (name, controller), value in state.items():
        tracks[name].control(0, INSTRUMENTS[name][0], controller, value)
    for offset, first in ((-cut, cut), (lead, 0)):
        for tick, name, controller, value in a.controls:
            if tick >= first:
                tracks[name].control(tick + offset, INSTRUMENTS[name][0], controller, value)
        for tick, length, name, key, velocity in a.notes:
            if tick >= first:
                tracks[name].note(tick + offset, length, INSTRUMENTS[name][0], key, velocity)
    end = lead + a.length + BAR
    midi.write(path, [conductor] + list(tracks.values()), end)
    return lead, a.length


def seconds_of(ticks):
    return ticks * TEMPO / QUARTER / 1e6
