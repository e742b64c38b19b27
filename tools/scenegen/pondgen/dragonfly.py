"""A dragonfly model as the dragonfly system drives it: a body "Dragonfly0n" and four wings under it,
"Dragonfly0n_lwing01" (left fore), "_lwing02" (left hind), "_rwing01" and "_rwing02".

The model's axes: +y forward, +z up, +x the right side; about 15 long, the eyes' front 4.6 ahead of
the body's origin and the claspers 10.5 behind it. Every wing's origin is its root on the thorax
and its axes are the body's, the wing spanning along x: a turn about y flaps it, one about x
feathers it.

The body texture (Dragonfly.png): its upper three quarters are the body's tube, u from the head's
front to the claspers and v around it from the right side over the back; its lowest quarter holds
the eyes' facets (u below 0.5) and the legs' colour. The wing texture (DragonflyWing.png): u from
the root to the tip, v across the wing from the leading edge to the trailing one.
"""

import numpy as np

from .terrain import vertex_normals

FRONT = 4.6  # the head's front, ahead of the origin
TAIL = -10.5  # the claspers' end
TUBE_V = 0.75  # the share of the body texture the tube takes
EYE_V = (0.78, 0.97)
LEG_UV = (0.75, 0.88)
AROUND = 12

# The body's profile from the head to the claspers: (y, half width, half height, centre z).
PROFILE = [
    (4.60, 0.05, 0.05, 0.25),
    (4.40, 0.55, 0.50, 0.20),
    (4.00, 0.80, 0.75, 0.20),
    (3.50, 0.70, 0.65, 0.15),
    (3.15, 0.35, 0.35, 0.10),  # the neck
    (2.85, 0.55, 0.60, 0.10),
    (2.20, 0.95, 1.05, 0.10),  # the thorax
    (1.20, 1.00, 1.10, 0.15),
    (0.40, 0.75, 0.85, 0.15),
    (-0.10, 0.38, 0.42, 0.05),  # the waist
    (-0.80, 0.45, 0.50, 0.00),
    (-1.60, 0.30, 0.33, 0.00),
]
ABDOMEN_SEGMENTS = 8  # from the waist's swelling to the claspers
ABDOMEN_START = -1.6
ABDOMEN_END = -9.9


def _profile():
    """Rings along the body, (y, half width, half height, centre z): the head, thorax and the
    segmented abdomen, each segment a little swollen at its joint."""
    rings = list(PROFILE)
    step = (ABDOMEN_START - ABDOMEN_END) / ABDOMEN_SEGMENTS
    for k in range(ABDOMEN_SEGMENTS):
        start = ABDOMEN_START - k * step
        taper = 1.0 - 0.45 * (k + 1) / ABDOMEN_SEGMENTS
        # The last segments bulge a little before the claspers, as in most darners.
        bulge = 1.0 + (0.25 if k == ABDOMEN_SEGMENTS - 2 else 0.0)
        for share, swell in ((0.3, 1.0), (0.7, 1.0), (1.0, 1.12)):
            radius = 0.30 * taper * swell * bulge
            rings.append((start - share * step, radius, radius * 1.08, -0.05 * k / ABDOMEN_SEGMENTS))
    rings.append((TAIL + 0.25, 0.12, 0.12, -0.1))
    rings.append((TAIL + 0.05, 0.04, 0.04, -0.1))
    return np.array(rings)


def _tube(rings, around, u, v0, v1):
    """A closed tube through rings (n x 4: y, half width, half height, centre z), with u per ring and
    v from v0 to v1 around; both ends are capped by fans. Triangles wound so the normals point out."""
    theta = np.linspace(0.0, 2.0 * np.pi, around + 1)  # the seam repeats for the texture
    y, rx, rz, cz = (rings[:, k][:, None] for k in range(4))
    positions = np.stack(np.broadcast_arrays(rx * np.cos(theta), y, cz + rz * np.sin(theta)), axis=-1).reshape(-1, 3)
    uv = np.stack(np.broadcast_arrays(u[:, None], v0 + (v1 - v0) * theta[None, :] / (2 * np.pi)), axis=-1).reshape(-1, 2)
    columns = around + 1
    j = np.arange(around)
    faces = []
    for r in range(len(rings) - 1):
        a, b = r * columns + j, (r + 1) * columns + j
        faces += [np.stack([a, a + 1, b + 1], axis=1), np.stack([a, b + 1, b], axis=1)]
    front, back = len(positions), len(positions) + 1
    last = (len(rings) - 1) * columns + j
    faces += [np.stack([np.full(around, front), j + 1, j], axis=1),
              np.stack([np.full(around, back), last, last + 1], axis=1)]
    positions = np.concatenate([positions, [[0.0, rings[0, 0] + 0.02, rings[0, 3]], [0.0, rings[-1, 0] - 0.02, rings[-1, 3]]]])
    uv = np.concatenate([uv, [[u[0], 0.5 * (v0 + v1)], [u[-1], 0.5 * (v0 + v1)]]])
    return positions, uv, np.concatenate(faces)


def along(y):
    """The body texture's u at y: 0 at the head's front, 1 at the claspers."""
    return (FRONT - np.asarray(y)) / (FRONT - TAIL)


def _limb(points, radius, around, uv_box):
    """A thin closed tube through points (n x 3), its radius shrinking to the end; all of it painted
    from one place of the texture."""
    points = np.asarray(points, dtype=np.float64)
    direction = np.gradient(points, axis=0)
    direction /= np.linalg.norm(direction, axis=1, keepdims=True)
    side = np.cross(direction, [0.0, 0.0, 1.0])
    side[np.linalg.norm(side, axis=1) < 1e-6] = [1.0, 0.0, 0.0]
    side /= np.linalg.norm(side, axis=1, keepdims=True)
    up = np.cross(side, direction)
    theta = np.linspace(0.0, 2.0 * np.pi, around, endpoint=False)
    radii = radius * np.linspace(1.0, 0.6, len(points))
    ring = (np.cos(theta)[None, :, None] * side[:, None, :] + np.sin(theta)[None, :, None] * up[:, None, :])
    positions = (points[:, None, :] + radii[:, None, None] * ring).reshape(-1, 3)
    j = np.arange(around)
    faces = []
    for r in range(len(points) - 1):
        a, b = r * around + j, (r + 1) * around + j
        a1, b1 = r * around + (j + 1) % around, (r + 1) * around + (j + 1) % around
        faces += [np.stack([a, b1, a1], axis=1), np.stack([a, b, b1], axis=1)]
    last = (len(points) - 1) * around
    tip = len(positions)
    positions = np.concatenate([positions, points[-1:] + direction[-1:] * radii[-1]])
    faces.append(np.stack([last + j, np.full(around, tip), last + (j + 1) % around], axis=1))
    uv = np.tile(uv_box, (len(positions), 1))
    return positions, uv, np.concatenate(faces)


def _eye(side):
    """One big round compound eye on the head's side, its facets painted from the texture's eye
    strip."""
    centre = np.array([side * 0.55, 4.05, 0.45])
    lat = np.linspace(-0.5 * np.pi, 0.5 * np.pi, 8)
    lon = np.linspace(0.0, 2.0 * np.pi, 11)
    la, lo = np.meshgrid(lat, lon, indexing="ij")
    unit = np.stack([np.cos(la) * np.cos(lo), np.cos(la) * np.sin(lo), np.sin(la)], axis=-1)
    positions = (centre + unit * np.array([0.62, 0.68, 0.66])).reshape(-1, 3)
    uv = np.stack([0.5 * lo / (2 * np.pi), EYE_V[0] + (EYE_V[1] - EYE_V[0]) * (la / np.pi + 0.5)], axis=-1).reshape(-1, 2)
    columns = len(lon)
    j = np.arange(columns - 1)
    faces = []
    for r in range(len(lat) - 1):
        a, b = r * columns + j, (r + 1) * columns + j
        faces += [np.stack([a, a + 1, b + 1], axis=1), np.stack([a, b + 1, b], axis=1)]
    return positions, uv, np.concatenate(faces)


def _legs():
    """Six thin legs folded forward under the thorax, as a flying dragonfly carries them."""
    legs = []
    for k, y in enumerate((2.6, 1.9, 1.2)):
        for side in (-1.0, 1.0):
            hip = np.array([side * 0.35, y, -0.7])
            knee = hip + np.array([side * (0.45 + 0.1 * k), 0.1 + 0.15 * k, -0.55])
            foot = knee + np.array([-side * 0.25, 0.8, 0.05])
            legs.append(_limb([hip, knee, foot], 0.09, 4, LEG_UV))
    return legs


def _claspers():
    """The two claspers at the abdomen's end."""
    end = np.array([0.0, TAIL + 0.2, -0.1])
    return [_limb([end + [side * 0.05, 0.0, 0.0], end + [side * 0.16, -0.35, -0.05], end + [side * 0.1, -0.6, 0.05]],
                  0.06, 4, (float(along(TAIL)) - 0.01, 0.5 * TUBE_V)) for side in (-1.0, 1.0)]


def _merge(parts):
    positions, uv, faces, offset = [], [], [], 0
    for p, t, f in parts:
        positions.append(p)
        uv.append(t)
        faces.append(f + offset)
        offset += len(p)
    positions, faces = np.concatenate(positions), np.concatenate(faces)
    return positions, vertex_normals(positions, faces), np.concatenate(uv), faces


def body():
    """The body's two meshes as (positions, normals, texture coordinates, triangles): the closed
    shell from the head to the claspers' root, and the eyes, legs and claspers."""
    rings = _profile()
    shell = _merge([_tube(rings, AROUND, along(rings[:, 0]), 0.0, TUBE_V)])
    return shell, _merge([_eye(-1.0), _eye(1.0)] + _legs() + _claspers())


def _smooth(edge0, edge1, x):
    t = np.clip((x - edge0) / (edge1 - edge0), 0.0, 1.0)
    return t * t * (3.0 - 2.0 * t)


# The wings: (name's number, root on the thorax, length, chord along the span from root to tip).
# The fore wings are narrow at the root; the hind wings broadest near it.
WINGS = (
    (1, (0.35, 2.45, 0.95), 6.6, lambda s: 0.4 + 0.85 * _smooth(0.0, 0.35, s)),
    (2, (0.35, 1.15, 0.95), 6.3, lambda s: 0.8 + 1.6 * _smooth(0.0, 0.1, s) * (1.0 - 0.45 * _smooth(0.05, 0.6, s))),
)
WING_STATIONS = 12


def wing_root(number, sign):
    """Where the wing's root sits on the body, sign -1 on the left and +1 on the right."""
    x, y, z = WINGS[number - 1][1]
    return (sign * x, y, z)


def wing(number, sign):
    """The outline of a fore (1) or hind (2) wing on the left (sign -1) or right (+1): a strip of
    triangles between its leading and trailing edges, spanning along x from the root at the origin,
    the front face up."""
    _, _, length, chord = WINGS[number - 1]
    # The stations crowd toward the tip, where the outline rounds off.
    s = np.sin(0.5 * np.pi * np.linspace(0.0, 1.0, WING_STATIONS))
    tip = np.sqrt(np.clip(1.0 - ((s - 0.7) / 0.3) ** 2 * (s > 0.7), 0.0, 1.0))
    # The leading edge runs nearly straight, swept back a little; the trailing one curves up to
    # meet it at the rounded tip.
    width = np.maximum(chord(s) * tip, 0.05)
    lead = 0.15 - 0.2 * s - 0.5 * width * (1.0 - tip)
    x = sign * length * s
    positions = np.empty((2 * len(s), 3))
    positions[0::2] = np.stack([x, lead, np.zeros_like(s)], axis=1)
    positions[1::2] = np.stack([x, lead - width, np.zeros_like(s)], axis=1)
    uv = np.empty((2 * len(s), 2))
    uv[0::2, 0] = uv[1::2, 0] = s
    uv[0::2, 1], uv[1::2, 1] = 0.0, 1.0
    i = np.arange(len(s) - 1) * 2
    faces = np.concatenate([np.stack([i, i + 1, i + 3], axis=1), np.stack([i, i + 3, i + 2], axis=1)])
    a, b, c = positions[faces[0]]
    if np.cross(b - a, c - a)[2] < 0:
        faces = faces[:, ::-1]
    return positions, vertex_normals(positions, faces), uv, faces
