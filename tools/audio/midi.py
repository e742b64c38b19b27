"""A small Standard MIDI File (format 1) writer for the music makers."""
import struct

TICKS_PER_QUARTER = 480


def variable_length(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


class Track:
    """Events of one track at absolute tick times; written sorted, note-offs before note-ons at
    the same tick so that repeated notes restart cleanly."""

    def __init__(self, name):
        self.events = []
        self.meta(0, 0x03, name.encode("ascii"))

    def add(self, tick, data, order=1):
        self.events.append((int(tick), order, len(self.events), bytes(data)))

    def meta(self, tick, kind, data):
        self.add(tick, bytes([0xFF, kind]) + variable_length(len(data)) + data, order=0)

    def tempo(self, tick, microseconds_per_quarter):
        self.meta(tick, 0x51, microseconds_per_quarter.to_bytes(3, "big"))

    def time_signature(self, tick, numerator, denominator_power):
        self.meta(tick, 0x58, bytes([numerator, denominator_power, 24, 8]))

    def program(self, tick, channel, program):
        self.add(tick, [0xC0 | channel, program], order=0)

    def control(self, tick, channel, controller, value):
        self.add(tick, [0xB0 | channel, controller, max(0, min(127, int(value)))], order=0)

    def note(self, tick, length, channel, key, velocity):
        velocity = max(1, min(127, int(velocity)))
        self.add(tick, [0x90 | channel, key, velocity], order=2)
        self.add(tick + max(1, int(length)), [0x80 | channel, key, 0], order=1)

    def encode(self, end_tick):
        body = bytearray()
        now = 0
        for tick, _, _, data in sorted(self.events):
            body += variable_length(tick - now) + data
            now = tick
        body += variable_length(max(0, end_tick - now)) + b"\xFF\x2F\x00"
        return b"MTrk" + struct.pack(">I", len(body)) + bytes(body)


def write(path, tracks, end_tick):
    header = b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), TICKS_PER_QUARTER)
    with open(path, "wb") as f:
        f.write(header)
        for track in tracks:
            f.write(track.encode(end_tick))
