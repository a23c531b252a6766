#!/usr/bin/env python3
"""Writes the project's models in the engine's own formats: DAT geometry
(versions 2, 3 and 4), MAT materials, ANI skins, skeletons and animations
(versions 1 and 2) and the TGA textures they name.

Usage: gen_models.py <output folder>          the game's models (test models and
                                              the colour screen's display models)
       gen_models.py --dense <output folder>  the 200,000-vertex benchmark model

The build runs it into a generated-content folder that the packer packs
beside content/. Standard library only and deterministic: the same bytes on
every run.

Conventions the reader relies on: little-endian; matrices are 16 floats,
row vectors (a point is the row (x, y, z, 1) times the matrix, translation in
elements 12, 13, 14); a record's matrices compose as C = Mi x C, so a later
matrix applies first; the first matrix is the mesh's base matrix. Faces wind
so that cross(b - a, c - a) points out of the solid.
"""
import math
import os
import struct
import sys

# --- matrices (row vectors) ---------------------------------------------

IDENTITY = [1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0]


def mat_mul(a, b):
    """a x b: a applies first."""
    return [sum(a[4 * i + k] * b[4 * k + j] for k in range(4)) for i in range(4) for j in range(4)]


def translation(x, y, z):
    m = list(IDENTITY)
    m[12], m[13], m[14] = x, y, z
    return m


def scaling(x, y, z):
    m = list(IDENTITY)
    m[0], m[5], m[10] = x, y, z
    return m


def rotation_y(degrees):
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))
    return [c, 0.0, -s, 0.0, 0.0, 1.0, 0.0, 0.0, s, 0.0, c, 0.0, 0.0, 0.0, 0.0, 1.0]


def rotation_z(degrees):
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))
    return [c, s, 0.0, 0.0, -s, c, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0]


def rotation_x(degrees):
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))
    return [1.0, 0.0, 0.0, 0.0, 0.0, c, s, 0.0, 0.0, -s, c, 0.0, 0.0, 0.0, 0.0, 1.0]


# --- vectors ------------------------------------------------------------

def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def normalised(v):
    length = math.sqrt(dot(v, v))
    return (v[0] / length, v[1] / length, v[2] / length) if length > 0 else v


# --- meshes -------------------------------------------------------------

class Mesh:
    """One DAT record: vertices with normal and two coordinate sets, a
    triangle list, placement matrices and a material name (or None)."""

    def __init__(self, name):
        self.name = name
        self.positions = []
        self.normals = []
        self.uvs = []
        self.uvs2 = []
        self.indices = []
        self.matrices = []
        self.pivot = list(IDENTITY)
        self.material = None

    def vertex(self, position, normal, uv):
        self.positions.append(tuple(position))
        self.normals.append(tuple(normal))
        self.uvs.append(tuple(uv))
        return len(self.positions) - 1

    def triangle(self, a, b, c):
        self.indices.extend((a, b, c))

    def facet(self, corners, normal, uvs):
        """A flat polygon (3 or 4 corners, in winding order) with one normal."""
        first = [self.vertex(p, normal, uv) for p, uv in zip(corners, uvs)]
        for i in range(1, len(first) - 1):
            self.triangle(first[0], first[i], first[i + 1])

    def planar_uv2(self):
        """The second set: a top-down projection over the mesh's bounds, the
        layout a baked light map of the playfield would use: the far end
        (largest z) in the map's first row, v = 0, as the lamp lightmap
        renderer draws it."""
        xs = [p[0] for p in self.positions]
        zs = [p[2] for p in self.positions]
        x0, z1 = min(xs), max(zs)
        w, d = (max(xs) - x0) or 1.0, (z1 - min(zs)) or 1.0
        self.uvs2 = [((p[0] - x0) / w, (z1 - p[2]) / d) for p in self.positions]
        return self


def box(name, sx, sy, sz):
    """An axis-aligned box centred on the origin, four vertices a face."""
    m = Mesh(name)
    hx, hy, hz = sx / 2.0, sy / 2.0, sz / 2.0
    faces = [  # outward normal, then the face's u and v axes
        ((1, 0, 0), (0, 0, -1), (0, -1, 0)),
        ((-1, 0, 0), (0, 0, 1), (0, -1, 0)),
        ((0, 1, 0), (1, 0, 0), (0, 0, 1)),
        ((0, -1, 0), (1, 0, 0), (0, 0, -1)),
        ((0, 0, 1), (1, 0, 0), (0, -1, 0)),
        ((0, 0, -1), (-1, 0, 0), (0, -1, 0)),
    ]
    half = (hx, hy, hz)
    for face, (n, u, v) in enumerate(faces):
        centre = [n[i] * half[i] for i in range(3)]
        corners = []
        for cu, cv in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
            corners.append(tuple(centre[i] + cu * u[i] * half[i] + cv * v[i] * half[i] for i in range(3)))
        uvs = [(0.0, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0)]
        # Wind so that the triangle normal points along n.
        if dot(cross(sub(corners[1], corners[0]), sub(corners[2], corners[0])), n) < 0:
            corners.reverse()
            uvs.reverse()
        m.facet(corners, n, uvs)
        # Second set: the six faces side by side in a 3 x 2 grid.
        col, row = face % 3, face // 3
        for u0, v0 in uvs:
            m.uvs2.append(((col + u0) / 3.0, (row + v0) / 2.0))
    return m


def quad(name, sx, sz):
    """A flat quad in the XZ plane facing +Y."""
    m = Mesh(name)
    hx, hz = sx / 2.0, sz / 2.0
    m.facet([(-hx, 0, hz), (hx, 0, hz), (hx, 0, -hz), (-hx, 0, -hz)], (0, 1, 0),
            [(0.0, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0)])
    return m.planar_uv2()


def cylinder(name, radius, height, segments):
    """Upright, centred on the origin: a smooth side with a seam column,
    then two flat caps."""
    m = Mesh(name)
    h = height / 2.0
    ring = []
    for i in range(segments + 1):
        a = 2.0 * math.pi * i / segments
        n = (math.cos(a), 0.0, math.sin(a))
        bottom = m.vertex((radius * n[0], -h, radius * n[2]), n, (i / segments, 1.0))
        top = m.vertex((radius * n[0], h, radius * n[2]), n, (i / segments, 0.0))
        ring.append((bottom, top))
    for i in range(segments):
        (b0, t0), (b1, t1) = ring[i], ring[i + 1]
        m.triangle(b0, t0, t1)
        m.triangle(b0, t1, b1)
    for y, n in ((h, (0.0, 1.0, 0.0)), (-h, (0.0, -1.0, 0.0))):
        centre = m.vertex((0.0, y, 0.0), n, (0.5, 0.5))
        rim = []
        for i in range(segments):
            a = 2.0 * math.pi * i / segments
            rim.append(m.vertex((radius * math.cos(a), y, radius * math.sin(a)), n,
                                (0.5 + 0.5 * math.cos(a), 0.5 + 0.5 * math.sin(a))))
        for i in range(segments):
            a, b = rim[i], rim[(i + 1) % segments]
            if y > 0:
                m.triangle(centre, b, a)
            else:
                m.triangle(centre, a, b)
    return m.planar_uv2()


def sphere(name, radius, rings, segments):
    """A latitude-longitude sphere with a seam column and pole rows."""
    m = Mesh(name)
    grid = []
    for r in range(rings + 1):
        theta = math.pi * r / rings
        row = []
        for s in range(segments + 1):
            phi = 2.0 * math.pi * s / segments
            n = (math.sin(theta) * math.cos(phi), math.cos(theta), math.sin(theta) * math.sin(phi))
            row.append(m.vertex((radius * n[0], radius * n[1], radius * n[2]), n, (s / segments, r / rings)))
        grid.append(row)
    for r in range(rings):
        for s in range(segments):
            a, b = grid[r][s], grid[r][s + 1]
            c, d = grid[r + 1][s], grid[r + 1][s + 1]
            if r > 0:
                m.triangle(a, b, c)
            if r < rings - 1:
                m.triangle(b, d, c)
    return m.planar_uv2()


def triangulate(outline):
    """Ear clipping of a simple counter-clockwise polygon (x, z pairs seen
    from +Y with x right and z up); index triples into the outline."""
    remaining = list(range(len(outline)))
    triangles = []

    def convex(a, b, c):
        (ax, az), (bx, bz), (cx, cz) = outline[a], outline[b], outline[c]
        return (bx - ax) * (cz - az) - (bz - az) * (cx - ax) > 0

    def inside(p, a, b, c):
        def side(u, v):
            return (v[0] - u[0]) * (p[1] - u[1]) - (v[1] - u[1]) * (p[0] - u[0])
        pa, pb, pc = outline[a], outline[b], outline[c]
        return side(pa, pb) >= 0 and side(pb, pc) >= 0 and side(pc, pa) >= 0

    while len(remaining) > 3:
        for i in range(len(remaining)):
            a, b, c = remaining[i - 1], remaining[i], remaining[(i + 1) % len(remaining)]
            if not convex(a, b, c):
                continue
            if any(inside(outline[p], a, b, c) for p in remaining if p not in (a, b, c)):
                continue
            triangles.append((a, b, c))
            remaining.pop(i)
            break
        else:
            raise ValueError("outline is not simple")
    triangles.append(tuple(remaining))
    return triangles


def extrusion(name, outline, height):
    """An outline (counter-clockwise x, z pairs) raised from y = 0 to height:
    flat walls and two caps."""
    m = Mesh(name)
    count = len(outline)
    for i in range(count):
        (x0, z0), (x1, z1) = outline[i], outline[(i + 1) % count]
        n = normalised((z1 - z0, 0.0, -(x1 - x0)))
        # Along the outline, then up: the wall faces out of the solid.
        corners = [(x0, 0.0, z0), (x0, height, z0), (x1, height, z1), (x1, 0.0, z1)]
        if dot(cross(sub(corners[1], corners[0]), sub(corners[2], corners[0])), n) < 0:
            corners.reverse()
        length = math.hypot(x1 - x0, z1 - z0)
        m.facet(corners, n, [(0.0, 1.0), (0.0, 0.0), (length, 0.0), (length, 1.0)])
    xs = [p[0] for p in outline]
    zs = [p[1] for p in outline]
    x0, z0, w, d = min(xs), min(zs), max(xs) - min(xs), max(zs) - min(zs)
    for y, n in ((height, (0.0, 1.0, 0.0)), (0.0, (0.0, -1.0, 0.0))):
        first = [m.vertex((x, y, z), n, ((x - x0) / w, (z - z0) / d)) for x, z in outline]
        for a, b, c in triangulate(outline):
            tri = (first[a], first[b], first[c])
            pa, pb, pc = (m.positions[i] for i in tri)
            if dot(cross(sub(pb, pa), sub(pc, pa)), n) < 0:
                tri = (tri[0], tri[2], tri[1])
            m.triangle(*tri)
    return m.planar_uv2()


def star_outline(points, outer, inner):
    out = []
    for i in range(2 * points):
        a = math.pi / 2.0 + math.pi * i / points
        r = outer if i % 2 == 0 else inner
        out.append((r * math.cos(a), r * math.sin(a)))
    return out


def grid(name, columns, rows, size):
    """A rippled sheet of columns x rows vertices, the benchmark's model."""
    m = Mesh(name)
    for r in range(rows):
        for c in range(columns):
            x = size * (c / (columns - 1) - 0.5)
            z = size * (r / (rows - 1) - 0.5)
            y = 0.02 * size * math.sin(12.0 * x / size) * math.cos(9.0 * z / size)
            dx = 0.02 * 12.0 * math.cos(12.0 * x / size) * math.cos(9.0 * z / size)
            dz = -0.02 * 9.0 * math.sin(12.0 * x / size) * math.sin(9.0 * z / size)
            m.vertex((x, y, z), normalised((-dx, 1.0, -dz)), (c / (columns - 1), r / (rows - 1)))
    for r in range(rows - 1):
        for c in range(columns - 1):
            a = r * columns + c
            b, d, e = a + 1, a + columns, a + columns + 1
            m.triangle(a, d, b)
            m.triangle(b, d, e)
    return m.planar_uv2()


# --- files --------------------------------------------------------------

def sized(text):
    data = text.encode("ascii")
    return struct.pack("<I", len(data)) + data


def floats(values):
    return struct.pack("<%df" % len(values), *values)


def dat_bytes(version, meshes):
    out = [b"AHOF", b"%04d" % version]
    for m in meshes:
        assert len(m.indices) % 3 == 0 and all(0 <= i < len(m.positions) for i in m.indices)
        v = len(m.positions)
        out.append(sized(m.name))
        out.append(struct.pack("<i", len(m.matrices)))
        for matrix in m.matrices:
            out.append(floats(matrix))
        if version >= 4:
            out.append(floats(m.pivot))
        out.append(struct.pack("<i", v))
        out.append(floats([c for p in m.positions for c in p]))
        out.append(struct.pack("<i", len(m.indices)))
        out.append(struct.pack("<%dI" % len(m.indices), *m.indices))
        out.append(struct.pack("<i", v))
        out.append(floats([c for n in m.normals for c in n]))
        if m.material is None:
            out.append(struct.pack("<i", 0))
        else:
            assert len(m.material) <= 254
            out.append(struct.pack("<i", 1) + sized(m.material))
        out.append(struct.pack("<i", v))
        out.append(floats([c for uv in m.uvs for c in uv]))
        if version >= 3:
            out.append(struct.pack("<i", v))
            out.append(floats([c for uv in m.uvs2 for c in uv]))
    return b"".join(out)


# ANI: key times count 160 ticks a frame; names are at most 254 bytes.
ANI_TICKS_PER_FRAME = 160


class Skin:
    """The bone weights of one mesh: bone name -> ((vertex, weight) pairs,
    offset matrix taking the mesh into the bone's space)."""

    def __init__(self, mesh_name):
        self.mesh = mesh_name
        self.bones = {}

    def weight(self, bone, vertex, value):
        self.bones.setdefault(bone, ([], None))[0].append((vertex, value))

    def offset(self, bone, matrix):
        pairs = self.bones.setdefault(bone, ([], None))[0]
        self.bones[bone] = (pairs, matrix)


class Bone:
    """A skeleton bone. Version 1 files keep only the parent (ids follow the
    file order, the bind pose is identity); version 2 files keep the id and
    the local bind matrix too."""

    def __init__(self, name, bone_id, parent, local=None):
        self.name, self.id, self.parent = name, bone_id, parent
        self.local = local or list(IDENTITY)


def ani_name(text):
    data = text.encode("ascii")
    assert len(data) <= 254
    return struct.pack("<I", len(data)) + data


def ani_bytes(version, skins, bones, animations):
    """animations: (name, {bone name: [local matrix per frame]}) pairs; the
    keys are written 160 ticks apart from 0."""
    assert version in (1, 2)
    out = [b"AHAF", b"%04d" % version]
    for skin in skins:
        out.append(b"\x01" + ani_name(skin.mesh) + struct.pack("<i", len(skin.bones)))
        for bone, (pairs, offset) in sorted(skin.bones.items()):
            out.append(ani_name(bone) + struct.pack("<i", len(pairs)))
            out.append(struct.pack("<%dI" % len(pairs), *(v for v, _ in pairs)))
            out.append(floats([w for _, w in pairs]))
            out.append(floats(offset or IDENTITY))
    out.append(b"\x00")
    for bone in bones:
        out.append(b"\x01" + ani_name(bone.name))
        if version == 1:
            out.append(struct.pack("<iii", 0, bone.parent, 0) + floats(IDENTITY))
        else:
            out.append(struct.pack("<ii", bone.id, bone.parent) + floats(bone.local))
    out.append(b"\x00")
    out.append(struct.pack("<i", len(animations)))
    for name, tracks in animations:
        out.append(ani_name(name))
        for bone, keys in tracks.items():
            out.append(b"\x01" + ani_name(bone) + struct.pack("<i", len(keys)))
            for frame, matrix in enumerate(keys):
                out.append(struct.pack("<i", frame * ANI_TICKS_PER_FRAME) + floats(matrix))
        out.append(b"\x00")
    return b"".join(out)


def mat_bytes(materials):
    """(material name, texture file name) pairs."""
    return b"AHMF0001" + b"".join(sized(name) + sized(texture) for name, texture in materials)


def tga_bytes(width, height, pixel):
    """Uncompressed 24-bit, top row first; pixel(x, y) gives (r, g, b)."""
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 24, 0x20)
    rows = bytearray()
    for y in range(height):
        for x in range(width):
            r, g, b = pixel(x, y)
            rows += bytes((b, g, r))
    return header + bytes(rows)


def tga_rgba_bytes(width, height, pixel):
    """Uncompressed 32-bit, top row first; pixel(x, y) gives (r, g, b, a)."""
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 32, 0x28)
    rows = bytearray()
    for y in range(height):
        for x in range(width):
            r, g, b, a = pixel(x, y)
            rows += bytes((b, g, r, a))
    return header + bytes(rows)


def checker(a, b, cells=8, size=64):
    return lambda x, y: a if ((x * cells // size) + (y * cells // size)) % 2 == 0 else b


def flat_normal(x, y):
    return (128, 128, 255)


def write(folder, relative, data):
    path = os.path.join(folder, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def write_model(folder, base, version, meshes, materials, textures):
    write(folder, base + ".dat", dat_bytes(version, meshes))
    write(folder, base + ".mat", mat_bytes(materials))
    for name, (width, height, pixel) in textures.items():
        write(folder, os.path.join(os.path.dirname(base), name), tga_bytes(width, height, pixel))


# --- the models ---------------------------------------------------------

def cube_model():
    """object/test/cube: version 3, one unit cube placed by two matrices, A
    (a turn about Y and a shift) then B (a scale and a lift): the reader
    bakes B x A without its translation and keeps the translation apart."""
    cube = box("cube", 1.0, 1.0, 1.0)
    cube.matrices = [mat_mul(rotation_y(30.0), translation(0.1, 0.0, 0.0)),
                     mat_mul(scaling(0.6, 0.6, 0.6), translation(0.0, 0.1, 0.0))]
    cube.material = "cube"
    return ([cube], [("cube", "cube_diffuse.tga")],
            {"cube_diffuse.tga": (64, 64, checker((230, 120, 30), (250, 220, 60))),
             "cube_normal.tga": (4, 4, flat_normal)})


def primitives_model():
    """object/test/primitives: version 4 (pivot matrices), one mesh of each
    primitive on two materials, one mesh without material."""
    meshes = []
    b = box("box", 1.0, 0.5, 0.75)
    b.matrices = [translation(-2.0, 0.25, 0.0)]
    b.material = "wood"
    meshes.append(b)
    c = cylinder("post", 0.25, 1.0, 16)
    c.matrices = [translation(-1.0, 0.5, 0.0), scaling(1.0, 1.5, 1.0)]
    c.material = "metal"
    meshes.append(c)
    s = sphere("ball", 0.3, 8, 12)
    s.matrices = [translation(0.0, 0.3, 0.0)]
    s.pivot = translation(0.0, -0.3, 0.0)
    s.material = "metal"
    meshes.append(s)
    q = quad("floor", 6.0, 2.0)
    q.material = "wood"
    meshes.append(q)
    star = extrusion("star", star_outline(5, 0.5, 0.2), 0.1)
    star.matrices = [mat_mul(rotation_x(90.0), translation(1.5, 0.5, 0.0))]
    meshes.append(star)
    materials = [("wood", "wood_diffuse.tga"), ("metal", "metal_diffuse.tga")]
    textures = {"wood_diffuse.tga": (64, 64, checker((150, 100, 50), (120, 75, 35))),
                "wood_normal.tga": (4, 4, flat_normal),
                "metal_diffuse.tga": (64, 64, checker((180, 180, 190), (140, 140, 150), cells=4)),
                "metal_normal.tga": (4, 4, flat_normal)}
    return meshes, materials, textures


def panel_model():
    """object/test/panel: version 2 (no second coordinate set), a plate on
    a texture without a normal map."""
    plate = box("plate", 1.0, 0.05, 0.6)
    plate.matrices = [translation(0.0, 0.025, 0.0)]
    plate.material = "panel"
    return [plate], [("panel", "panel.tga")], {"panel.tga": (32, 32, checker((40, 90, 200), (30, 60, 150)))}


def arm_model():
    """object/test/arm: version 2 geometry and animation. One skinned mesh,
    a square tube two units up +Y in eight rings, on two bones: "upper"
    (the root, at the origin) and "lower" (its child, one unit up). Rings
    below 0.75 follow the upper bone, rings above 1.25 the lower one, the
    rings between blend. The animation "bend" turns the lower bone from 0
    to 90 degrees about Z over frames 0 to 10 while the upper one sways."""
    rings = 8
    arm = Mesh("arm")
    corners = [(-0.2, -0.2), (0.2, -0.2), (0.2, 0.2), (-0.2, 0.2)]
    for ring in range(rings + 1):
        y = 2.0 * ring / rings
        for k, (x, z) in enumerate(corners):
            arm.vertex((x, y, z), normalised((x, 0.0, z)), (k / 4.0, y / 2.0))
    for ring in range(rings):
        for k in range(4):
            a, b = ring * 4 + k, ring * 4 + (k + 1) % 4
            c, d = a + 4, b + 4
            # Around the tube seen from above, counter-clockwise: outward.
            arm.triangle(a, c, b)
            arm.triangle(b, c, d)
    arm.material = "arm"
    skin = Skin("arm")
    for i, (x, y, z) in enumerate(arm.positions):
        lower = min(1.0, max(0.0, (y - 0.75) / 0.5))
        if lower < 1.0:
            skin.weight("upper", i, 1.0 - lower)
        if lower > 0.0:
            skin.weight("lower", i, lower)
    skin.offset("upper", list(IDENTITY))
    skin.offset("lower", translation(0.0, -1.0, 0.0))
    bones = [Bone("upper", 0, -1), Bone("lower", 1, 0, translation(0.0, 1.0, 0.0))]
    frames = 11
    bend = {"upper": [rotation_z(-10.0 * math.sin(math.pi * f / (frames - 1))) for f in range(frames)],
            "lower": [mat_mul(rotation_z(90.0 * f / (frames - 1)), translation(0.0, 1.0, 0.0))
                      for f in range(frames)]}
    return ([arm], [("arm", "arm_diffuse.tga")],
            {"arm_diffuse.tga": (32, 32, checker((200, 60, 60), (240, 200, 80), cells=4, size=32)),
             "arm_normal.tga": (4, 4, flat_normal)},
            ani_bytes(2, [skin], bones, [("bend", bend)]))


# --- the demo table -----------------------------------------------------

# The playfield's top surface: y = 108, x from -19 to 19, z from -40 to 40;
# gravity runs toward -z, so the flippers and the drain sit at low z.
PLAYFIELD_Y = 108.0
# The shooter lane's inner wall and the line its ball runs on: 2.8 wide
# between that wall and the right one, room for the ball (radius 1).
LANE_WALL_X = 16.0
LANE_X = 17.6


def placed(mesh, x, y, z):
    mesh.matrices = [translation(x, y, z)]
    return mesh


def shifted(mesh, dx, dy, dz):
    """Moves the vertices themselves: the mesh's origin stays where it was."""
    mesh.positions = [(p[0] + dx, p[1] + dy, p[2] + dz) for p in mesh.positions]
    return mesh


def shaded(colour, stripes=0):
    """A flat colour, lighter along one edge; with stripes, banded across."""
    def pixel(x, y):
        k = 0.8 + 0.2 * (1.0 - y / 15.0)
        if stripes:
            k *= 0.85 + 0.15 * math.sin(x / 16.0 * math.pi * 2 * stripes)
        return tuple(min(255, int(c * k)) for c in colour)
    return pixel


# The demo table's materials by part: wooden walls, white rubbers, red
# bumpers, yellow targets, amber lamp inserts and chrome for the metal.
DEMO_TEXTURES = {
    "demo_wood": shaded((170, 115, 60), stripes=3),
    "demo_rubber": shaded((235, 235, 225)),
    "demo_bumper": shaded((210, 45, 40)),
    "demo_target": shaded((235, 190, 40)),
    "demo_lamp": shaded((250, 170, 60)),
    "demo_chrome": shaded((200, 205, 215), stripes=1),
}
DEMO_PARTS = (("biglamp", "demo_lamp"), ("wall", "demo_wood"), ("gumi", "demo_rubber"), ("sling", "demo_rubber"), ("bumper", "demo_bumper"),
              ("target", "demo_target"), ("rollover", "demo_chrome"), ("lamp", "demo_lamp"),
              ("drain", "demo_wood"), ("ballstart", "demo_wood"))


def demo_table_model():
    """object/demo/demo: the table named as its id. The playfield (the only
    mesh whose name holds that word), walls with the shooter lane, rubbers,
    slings, bumpers, spot targets, rollover sensors, the drain, the invisible
    ball start, eight lamps and six big lamps under them, each placed by its
    matrix on the surface."""
    y = PLAYFIELD_Y
    meshes = []
    field = placed(quad("playfield", 38.0, 80.0), 0.0, y, 0.0)
    field.material = "playfield"
    meshes.append(field)
    for name, sx, sz, x, z in (("wall_left", 1.0, 82.0, -19.5, 0.0), ("wall_right", 1.0, 82.0, 19.5, 0.0),
                               ("wall_top", 40.0, 1.0, 0.0, 40.5)):
        meshes.append(placed(box(name, sx, 3.0, sz), x, y + 1.5, z))
    for name, x, z in (("gumi1", -12.0, 20.0), ("gumi2", 12.0, 20.0)):
        meshes.append(placed(cylinder(name, 0.6, 1.5, 12), x, y + 0.75, z))
    left = [(0.0, 0.0), (3.0, -4.0), (0.0, 4.0)]
    right = [(0.0, 0.0), (0.0, 4.0), (-3.0, -4.0)]
    meshes.append(placed(extrusion("sling_left", left, 1.5), -13.0, y, -18.0))
    meshes.append(placed(extrusion("sling_right", right, 1.5), 13.0, y, -18.0))
    for i, (x, z) in enumerate(((-6.0, 22.0), (6.0, 22.0), (0.0, 14.0)), start=1):
        meshes.append(placed(cylinder("bumper%d" % i, 1.6, 2.0, 16), x, y + 1.0, z))
    # The shooter lane along the right wall: its inner wall, the stop at its
    # foot that holds the waiting ball (the plunger's tip), and the curved
    # corner at its head that turns a launched ball onto the playfield.
    meshes.append(placed(box("wall_lane", 0.4, 3.0, 72.0), LANE_WALL_X, y + 1.5, -5.0))
    meshes.append(placed(box("wall_lanestop", 2.8, 3.0, 1.0), LANE_X, y + 1.5, -34.5))
    corner = box("wall_corner", 0.6, 3.0, 9.0)
    corner.matrices = [mat_mul(rotation_y(-45.0), translation(16.0, y + 1.5, 37.0))]
    meshes.append(corner)
    for name, x in (("target1", -16.5), ("target2", 13.5)):
        meshes.append(placed(box(name, 0.4, 2.0, 2.5), x, y + 1.0, 5.0))
    for name, x in (("rollover1", -4.0), ("rollover2", 4.0)):
        meshes.append(placed(box(name, 0.2, 0.3, 1.5), x, y + 0.15, 32.0))
    meshes.append(placed(box("drain", 38.0, 2.0, 2.0), 0.0, y + 1.0, -41.0))
    meshes.append(placed(box("ballstart", 1.0, 1.0, 1.0), LANE_X, y + 0.5, -30.0))
    for i in range(8):
        x = -10.5 + 3.0 * i
        meshes.append(placed(cylinder("lamp%02d" % (i + 1), 0.8, 0.05, 12), x, y + 0.03, -8.0))
    # The big lamps under the first six inserts: hidden discs whose lit
    # state the lamp lightmap draws as the inserts' light on the playfield.
    # After the inserts, so each lamp's first mesh stays its insert.
    for i in range(6):
        x = -10.5 + 3.0 * i
        meshes.append(placed(cylinder("biglamp%d" % (101 + i), 0.6, 0.02, 8), x, y + 0.01, -8.0))
    # Every drawn mesh has a texture: the table's shaders sample one, and a
    # mesh with nothing where its shader samples is not drawn at all.
    for mesh in meshes:
        if mesh.material is None:
            mesh.material = next(m for prefix, m in DEMO_PARTS if mesh.name.startswith(prefix))
    materials = [("playfield", "demo_playfield.tga")] + [(name, name + ".tga") for name in DEMO_TEXTURES]
    textures = {"demo_playfield.tga": (64, 64, checker((40, 70, 140), (30, 55, 115)))}
    textures.update({name + ".tga": (16, 16, pixel) for name, pixel in DEMO_TEXTURES.items()})
    return meshes, materials, textures


def artwork_table_model():
    """object/artwork/artwork: the demo table's parts under the id "artwork",
    with one plastic cover over the left slingshot; the playfield and the
    cover are textured and carry texture coordinates, so the artwork editor
    can lay the player's artwork on them."""
    meshes, materials, textures = demo_table_model()
    # Its lamps are flat quads showing a round light: the editor sizes its
    # lamp marks from the light's opaque part.
    meshes = [mesh for mesh in meshes if not mesh.name.startswith(("lamp", "biglamp"))]
    for i in range(8):
        lamp = placed(quad("lamp%02d" % (i + 1), 1.8, 1.8), -10.5 + 3.0 * i, PLAYFIELD_Y + 0.03, -8.0)
        lamp.material = "artwork_lamp"
        meshes.append(lamp)
    materials = materials + [("artwork_lamp", "artwork_lamp.tga")]
    cover = placed(quad("cover_left", 8.0, 10.0), -11.0, PLAYFIELD_Y + 4.0, -16.0)
    cover.material = "artwork_cover"
    meshes.append(cover)
    materials = materials + [("artwork_cover", "artwork_cover.tga")]
    textures = dict(textures)
    textures["artwork_cover.tga"] = (32, 32, checker((220, 220, 230), (190, 190, 205)))
    # The playfield's texture sizes the artwork drawn onto it: finer than
    # the demo's.
    materials = [("playfield", "artwork_playfield.tga")] + materials[1:]
    del textures["demo_playfield.tga"]
    textures["artwork_playfield.tga"] = (256, 512, checker((40, 70, 140), (30, 55, 115), 8, 256))
    return meshes, materials, textures


def cube_ball(x, y, size=128):
    """The ball's picture under the artwork: bright steel with a darker rim
    band; the editor lays the playfield artwork over its lower half."""
    band = 1.0 - abs(y + 0.5 - size / 2.0) / (size / 2.0)
    shade = int(150 + 90 * band)
    return (shade, shade, min(255, shade + 10))


def round_lamp(x, y, size=32):
    """A warm round light, opaque inside a centred disc."""
    d = math.hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0) / (size / 2.0)
    return (250, 200, 90, 255 if d <= 0.8 else 0)


def curve_text(commands):
    """A curve file: its path as "point" values of one "curve"."""
    points = "".join('<point value="%s"/>' % token for token in commands.split())
    return ('<?xml version="1.0" encoding="utf-8"?>\n<svg><curve>%s</curve></svg>\n' % points).encode()


def polygon_path(points):
    first, rest = points[0], points[1:]
    return "M %g %g " % first + " ".join("L %g %g" % p for p in rest) + " Z"


def scaled_path(path, k):
    """A curve path with every number times k."""
    return " ".join(t if t.isalpha() else "%g" % (float(t) * k) for t in path.split())


def regular_polygon(corners, turn=0.0):
    return [(50 + 50 * math.sin(2 * math.pi * (i + turn) / corners), 50 + 50 * math.cos(2 * math.pi * (i + turn) / corners))
            for i in range(corners)]


def rounded_square(radius=20, steps=6):
    """A square with rounded corners: the table editor's colour swatch."""
    points = []
    for cx, cy, start in ((100 - radius, 100 - radius, 0), (100 - radius, radius, 90), (radius, radius, 180),
                          (radius, 100 - radius, 270)):
        for i in range(steps + 1):
            a = math.radians(start + 90.0 * i / steps)
            points.append((round(cx + radius * math.sin(a), 3), round(cy + radius * math.cos(a), 3)))
    return points


def item_shapes(k=1):
    """The shape curves both editors offer, each within 0..100 times k: a
    circle, a star, a square, a drop, a triangle, a hexagon, a diamond, an
    arrow and a rounded square. The table editor draws its colour swatches
    with shape 8, the rounded square."""
    star = [(50 + (50 if i % 2 == 0 else 20) * math.sin(math.pi * i / 5),
             50 + (50 if i % 2 == 0 else 20) * math.cos(math.pi * i / 5)) for i in range(10)]
    shapes = {"circle": polygon_path(regular_polygon(24)), "star": polygon_path(star),
              "square": polygon_path([(0, 0), (100, 0), (100, 100), (0, 100)]),
              "drop": "M 50 0 C 90 40 100 60 100 70 C 100 90 80 100 50 100 C 20 100 0 90 0 70 C 0 60 10 40 50 0 Z",
              "triangle": polygon_path([(0, 0), (100, 0), (50, 100)]),
              "hexagon": polygon_path(regular_polygon(6, 0.5)),
              "diamond": polygon_path([(50, 0), (100, 50), (50, 100), (0, 50)]),
              "arrow": polygon_path([(35, 0), (65, 0), (65, 60), (100, 60), (50, 100), (0, 60), (35, 60)]),
              "tile": polygon_path(rounded_square())}
    return {name: scaled_path(path, k) for name, path in shapes.items()}


def item_letters(k=1):
    """Letter curves: an A with its hole left open and an L, within 0..100
    times k."""
    letters = {"letter_a": polygon_path([(0, 0), (20, 0), (30, 30), (70, 30), (80, 0), (100, 0), (60, 100), (40, 100)]),
               "letter_l": polygon_path([(0, 0), (80, 0), (80, 20), (20, 20), (20, 100), (0, 100)])}
    return {name: scaled_path(path, k) for name, path in letters.items()}


def starburst(colour):
    """A five-pointed burst of the colour on transparent, 32 x 32."""
    def pixel(x, y):
        angle = math.atan2(y - 15.5, x - 15.5)
        radius = math.hypot(x - 15.5, y - 15.5)
        inside = radius < 9 + 6 * math.cos(5 * angle)
        return colour + (255,) if inside else (0, 0, 0, 0)
    return pixel


def rainbow(shift):
    def pixel(x, y):
        t = ((x + y) / 126.0 + shift) % 1.0
        return tuple(int(127 + 127 * math.cos(2 * math.pi * (t - k / 3.0))) for k in range(3))
    return pixel


def dots(x, y):
    return (255, 255, 255, 255 if (x % 8 - 4) ** 2 + (y % 8 - 4) ** 2 < 6 else 0)


def stripes(x, y):
    return (255, 255, 255, 255 if (x + y) % 8 < 4 else 0)


def wood(x, y):
    return (150 + int(30 * math.sin(x * 0.4 + math.sin(y * 0.1) * 3)), 100, 55)


def write_items(folder, base, gradients, pictures, curve_scale=1):
    """Shapes and letters (curve files, their 0..100 drawings times
    curve_scale), the three pictures (named with their size), two patterns
    and two gradients under base."""
    for kind, curves in (("shapes", item_shapes(curve_scale)), ("letters", item_letters(curve_scale))):
        for name, path in curves.items():
            write(folder, "%s/%s/%s.sv" % (base, kind, name), curve_text(path))
    for name, colour in zip(pictures, ((250, 210, 40), (230, 60, 150), (80, 200, 250))):
        write(folder, "%s/pictures/%s.tga" % (base, name), tga_rgba_bytes(32, 32, starburst(colour)))
    write(folder, base + "/patterns/dots.tga", tga_rgba_bytes(32, 16, dots))
    write(folder, base + "/patterns/stripes.tga", tga_rgba_bytes(16, 32, stripes))
    write(folder, "%s/%s/rainbow01.tga" % (base, gradients), tga_bytes(64, 64, rainbow(0.0)))
    write(folder, "%s/%s/rainbow02.tga" % (base, gradients), tga_bytes(64, 64, rainbow(0.5)))


def artwork_items(folder):
    """The artwork editor's items under object/artwork/txedit/ as the
    library script/editorcommon/editor.xml names them: shape and letter
    curves, pictures with their size tag, patterns and rainbows; and the
    wood texture object/artwork/wood02."""
    # 500-unit drawings: 5 units across, as big as a bumper on the 38-unit
    # playfield (the pictures come out bigger by their size tags).
    write_items(folder, "object/artwork/txedit", "rainbows",
                ("pf_512x512_star", "pf_1024x1024_flower", "pf_256x256_spark"), curve_scale=5)
    write(folder, "object/artwork/wood02.tga", tga_bytes(64, 64, wood))


def editor_items(folder):
    """The table editor's paint sets and texture files under object/editor/
    as script/editor/editor.xml names them: shapes and letters (curve
    files), pictures named with their size tag, patterns, gradients, the
    wood of wooden shapes, the two other bumper colours of the bumper's
    texture slot, and the grid cells' empty picture."""
    # The editor lays 0.01 world units on a curve unit: 1000-unit drawings
    # come out 10 units across on the 70-unit playfield.
    write_items(folder, "object/editor", "gradients", ("art_256x256_star", "art_512x512_flower", "art_256x512_spark"),
                curve_scale=10)
    write(folder, "object/editor/textures/wood/wood01.tga", tga_bytes(64, 64, wood))
    for name, colour in (("bumper_blue", (50, 90, 210)), ("bumper_green", (60, 180, 70))):
        write(folder, "object/editor/parts/%s.tga" % name, tga_bytes(16, 16, shaded(colour)))
    write(folder, "texture/editor/lastplayed.tga", tga_bytes(8, 8, lambda x, y: (70, 70, 78)))


def demo_flipper_model():
    """object/demo/flipper: "kar01" (left) and "kar02" (right), each placed at
    its hinge with the bat's vertices running from the hinge toward the
    middle of the table."""
    y = PLAYFIELD_Y + 0.5
    left = placed(shifted(box("kar01", 6.0, 1.0, 1.2), 3.0, 0.0, 0.0), -7.5, y, -31.0)
    right = placed(shifted(box("kar02", 6.0, 1.0, 1.2), -3.0, 0.0, 0.0), 7.5, y, -31.0)
    return [left, right], [], {}


def demo_metal_model():
    """object/demo/metal: the wire guides ("fem") above the outlanes."""
    y = PLAYFIELD_Y + 1.0
    guides = [placed(box("fem1", 0.3, 0.3, 12.0), -15.0, y, -22.0),
              placed(box("fem2", 0.3, 0.3, 12.0), 15.0, y, -22.0)]
    for guide in guides:
        guide.material = "demo_chrome"
    return guides, [("demo_chrome", "demo_chrome.tga")], {"demo_chrome.tga": (16, 16, DEMO_TEXTURES["demo_chrome"])}


def demo_room_model():
    """object/demo/env: the demo table's cabinet around the playfield: the
    TV hung over the playfield's far end ("screenbg001", 861:480, u along +x
    and v down from its top edge, the layout of the screen target it shows),
    the logo plate under it ("cabinet_logo"), the TV's reflection in the
    glossy playfield in front of it ("cabinet_reflection") and the markers
    of the minigame's camera view ("cam_minigame1_eye", "_target"). The
    play screen gives the first three their textures while a minigame runs
    and frames the TV by the markers; script/demo/env_object.xml hides the
    markers and makes the reflection faint.

    The portrait window's table view (eye (0, 212, -48), looking at
    (0, 108, -2)) fills the window from under the score display down to the
    flippers, so a TV standing beyond the far end sits behind the score
    display. This one hovers over the upper playfield, tilted back to face
    that view, and shows whole just under the score display; it covers the
    strip above the top lanes."""
    y = PLAYFIELD_Y
    meshes = []
    # The view's direction and the screen's up in it, along the y-z plane.
    facing = (0.0, 0.9147, -0.4046)
    up = (0.0, 0.4046, 0.9147)

    def facing_view(name, width, height, centre):
        m = Mesh(name)
        hx, hy = width / 2.0, height / 2.0

        def corner(sx, sy):
            return (centre[0] + sx * hx, centre[1] + sy * hy * up[1], centre[2] + sy * hy * up[2])
        m.facet([corner(-1, 1), corner(1, 1), corner(1, -1), corner(-1, -1)], facing,
                [(0.0, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0)])
        m.uvs2 = list(m.uvs)
        return m
    width = 22.0
    height = width * 480.0 / 861.0
    centre = (0.0, y + 7.9, 31.5)
    screen = facing_view("screenbg001", width, height, centre)
    screen.material = "cabinet_screen"
    meshes.append(screen)
    # The plate right under the TV, in its plane.
    below = height / 2.0 + 1.6
    logo = facing_view("cabinet_logo", 10.0, 2.5,
                       (0.0, centre[1] - below * up[1], centre[2] - below * up[2]))
    logo.material = "cabinet_logo"
    meshes.append(logo)
    # The reflection lies on the playfield in front of the TV, from where
    # the table view sees the plate's foot toward the player, upside down
    # (the TV's bottom row along its far edge): its shader fades it out
    # toward the player.
    reflection = Mesh("cabinet_reflection")
    far, near, half = 26.0, 19.0, width / 2.0
    lift = y + 0.05
    reflection.facet([(-half, lift, far), (half, lift, far), (half, lift, near), (-half, lift, near)], (0, 1, 0),
                     [(0.0, 1.0), (1.0, 1.0), (1.0, 0.0), (0.0, 0.0)])
    reflection.uvs2 = list(reflection.uvs)
    reflection.material = "cabinet_screen"
    meshes.append(reflection)
    # The minigame's view: straight at the TV, far enough that the TV spans
    # nearly the whole width of the portrait window (field of view 30
    # degrees up the window's height).
    distance = 76.0
    eye = tuple(c + distance * f for c, f in zip(centre, facing))
    for name, point in (("cam_minigame1_eye", eye), ("cam_minigame1_target", centre)):
        marker = Mesh(name)
        marker.facet([point, (point[0] + 0.01, point[1], point[2]), (point[0], point[1], point[2] + 0.01)],
                     (0, 1, 0), [(0.0, 0.0), (1.0, 0.0), (0.0, 1.0)])
        marker.uvs2 = list(marker.uvs)
        marker.material = "cabinet_logo"
        meshes.append(marker)
    # The switched-off TV's picture is "tvscreen": the play screen puts it
    # back by that name when no minigame runs.
    materials = [("cabinet_screen", "tvscreen.tga"), ("cabinet_logo", "cabinet_logo.tga")]
    textures = {"tvscreen.tga": (16, 16, shaded((20, 24, 30))),
                "cabinet_logo.tga": (16, 16, shaded((200, 160, 40)))}
    return meshes, materials, textures


def ball_model():
    """object/common/ball/ball: the one shared ball, "standard_ball", a unit
    sphere (the draw scales it to each ball's size). Its skin arrives in
    texture stage 2 through the property file's "ReflectionMap"."""
    ball = sphere("standard_ball", 1.0, 12, 16)
    ball.material = "ball"

    def steel(x, y):
        # Bright at the top, darker toward the bottom, a faint band round it.
        v = 1.0 - y / 31.0
        band = 20 if 14 <= y <= 17 else 0
        level = int(120 + 120 * v) - band
        return (level, level, min(255, level + 10))
    return [ball], [("ball", "ball_diffuse.tga")], {"ball_diffuse.tga": (32, 32, steel)}


def vr_menu_panel_model():
    """object/common/vr/vr_menu_panel: the flat panel the headset shows the
    dialogs on, 96 x 54 (the dialog target's 16:9) in the XY plane, seen
    from both sides; u runs along +x, v down from the top edge. The front
    end gives it the dialog target as its texture."""
    panel = Mesh("vr_menu_panel")
    hx, hy = 48.0, 27.0
    corners = [(-hx, -hy, 0.0), (hx, -hy, 0.0), (hx, hy, 0.0), (-hx, hy, 0.0)]
    uvs = [(0.0, 1.0), (1.0, 1.0), (1.0, 0.0), (0.0, 0.0)]
    panel.facet(corners, (0, 0, 1), uvs)
    panel.facet(list(reversed(corners)), (0, 0, -1), list(reversed(uvs)))
    panel.uvs2 = list(panel.uvs)
    panel.material = "vr_menu_panel"
    return [panel], [("vr_menu_panel", "vr_menu_panel.tga")], {"vr_menu_panel.tga": (4, 4, lambda x, y: (0, 0, 0))}


def ball_shadow_model():
    """object/common/ball/ballshadow: a flat quad a little wider than the
    ball; its texture is a soft dark disc with alpha."""
    shadow = quad("ballshadow", 2.4, 2.4)
    shadow.material = "ballshadow"
    return [shadow], [("ballshadow", "ballshadow.tga")], {}


def ball_shadow_texture(x, y, size=32):
    d = math.hypot(x - (size - 1) / 2.0, y - (size - 1) / 2.0) / (size / 2.0)
    return (0, 0, 0, int(round(160 * max(0.0, 1.0 - d) ** 1.5)))


def reflection_map(x, y, size=32):
    """texture/ball/ReflectionMap: a sphere map of a bright sky over a dark
    floor, the stand-in until a skin replaces it."""
    t = y / (size - 1.0)
    sky = (200, 210, 230)
    floor = (40, 40, 50)
    return tuple(int(sky[i] * (1.0 - t) + floor[i] * t) for i in range(3))


def display_model(name, animation_frames):
    """anim/common/deluxe/<name>: a display model of the colour screen, a
    plate 30 x 10 facing the display's camera (which looks along +Z from
    z = -50), skinned to two bones "left" and "right" (its halves) under a
    root "hub". Each animation (name, frame count) turns the hub about Z by
    up to 30 degrees and back over its frames, and lifts the right bone."""
    plate = box("plate", 30.0, 10.0, 2.0)
    plate.material = name
    skin = Skin("plate")
    for i, (x, y, z) in enumerate(plate.positions):
        right = min(1.0, max(0.0, (x + 5.0) / 10.0))
        if right < 1.0:
            skin.weight("left", i, 1.0 - right)
        if right > 0.0:
            skin.weight("right", i, right)
    skin.offset("left", list(IDENTITY))
    skin.offset("right", list(IDENTITY))
    bones = [Bone("hub", 0, -1), Bone("left", 1, 0), Bone("right", 2, 0)]
    animations = []
    for index, (animation, frames) in enumerate(animation_frames):
        sway = [rotation_z(30.0 * math.sin(math.pi * f / (frames - 1)) * (1 if index % 2 == 0 else -1))
                for f in range(frames)]
        lift = [translation(0.0, 3.0 * math.sin(math.pi * f / (frames - 1)), 0.0) for f in range(frames)]
        animations.append((animation, {"hub": sway, "left": [list(IDENTITY)] * frames, "right": lift}))
    colour = (60, 160, 240) if "transition" not in animation_frames[0][0] else (240, 120, 40)
    textures = {name + "_diffuse.tga": (8, 8, lambda x, y: colour)}
    return [plate], [(name, name + "_diffuse.tga")], textures, ani_bytes(2, [skin], bones, animations)


def editor_fixture_models():
    """object/editor/fixture/*: small models of the table editor's tests,
    each mesh on the one checker material. "table": a 10 x 20 playfield at
    height 0 over a "reference" box. "post": a body, two hooks placed by
    their matrices (the attachment points of references), a "reference" box
    and a mesh named "references". "cap": a small box with its "reference".
    "cover": a 4 x 1 x 6 box named "matcover" whose top lies at height 1.
    "big": a 20 x 2 x 10 body with its "reference". "pickquad": a 0.04 quad
    upright in the XY plane, facing -Z."""
    def fixture(mesh):
        mesh.material = "fixture"
        return mesh

    def pick_quad():
        m = Mesh("pickquad")
        h = 0.02
        m.facet([(-h, -h, 0.0), (-h, h, 0.0), (h, h, 0.0), (h, -h, 0.0)], (0, 0, -1),
                [(0.0, 1.0), (0.0, 0.0), (1.0, 0.0), (1.0, 1.0)])
        m.uvs2 = list(m.uvs)
        return m

    models = {
        "table": [fixture(quad("playfield", 10.0, 20.0)),
                  fixture(shifted(box("reference", 10.0, 1.0, 20.0), 0.0, -0.5, 0.0))],
        "post": [fixture(shifted(box("body", 1.0, 2.0, 1.0), 0.0, 1.0, 0.0)),
                 fixture(placed(box("hook_left", 0.2, 0.2, 0.2), -1.0, 2.0, 0.0)),
                 fixture(placed(box("hook_right", 0.2, 0.2, 0.2), 1.0, 2.0, 0.0)),
                 fixture(shifted(box("reference", 3.0, 2.0, 1.0), 0.0, 1.0, 0.0)),
                 fixture(shifted(box("references", 0.1, 0.1, 0.1), 0.0, 3.0, 0.0))],
        "cap": [fixture(box("cap", 0.5, 0.5, 0.5)), fixture(box("reference", 0.5, 0.5, 0.5))],
        "cover": [fixture(shifted(box("matcover", 4.0, 1.0, 6.0), 0.0, 0.5, 0.0))],
        "big": [fixture(box("body", 20.0, 2.0, 10.0)), fixture(box("reference", 20.0, 2.0, 10.0))],
        "pickquad": [fixture(pick_quad())],
    }
    texture = {"fixture.tga": (16, 16, checker((200, 200, 200), (150, 150, 150), cells=4, size=16))}
    return [("object/editor/fixture/" + name, meshes, [("fixture", "fixture.tga")], texture)
            for name, meshes in models.items()]


def editor_models():
    """object/editor/<group>/*: the table editor's own library. "editor_table"
    is the edited table: a 70 x 160 playfield at height 108.9 (its lightmap
    coordinates span it) between wooden walls. "bumper" and "post" stand
    on the playfield; "lamp" is the light's small bulb."""
    def material(mesh, name):
        mesh.material = name
        return mesh

    def reference(sx, sy, sz, y):
        # The hidden box the editor sizes a part by (icons, lightmap regions).
        return material(shifted(box("reference", sx, sy, sz), 0.0, y, 0.0), "bumper")

    top = 108.9
    # The lightmap coordinates of one part must not overlap: the playfield
    # spans the map; the walls only cast shadows, each drawn onto a point
    # of its corner (with the whole map each, their faces painted over the
    # playfield's light and the baked lightmap came out black).
    walls = []
    for name, sx, sz, x, z in (("wall_left", 2.0, 164.0, -36.0, 0.0), ("wall_right", 2.0, 164.0, 36.0, 0.0),
                               ("wall_top", 74.0, 2.0, 0.0, -81.0), ("wall_bottom", 74.0, 2.0, 0.0, 81.0)):
        wall = shifted(box(name, sx, 8.0, sz), x, top + 4.0, z)
        wall.uvs2 = [(0.0 if x < 0 else 1.0, 0.0 if z > 0 else 1.0)] * len(wall.positions)
        walls.append(material(wall, "wood"))
    table = [material(shifted(quad("playfield", 70.0, 160.0), 0.0, top, 0.0), "playfield")] + walls
    table.append(reference(74.0, 8.0, 164.0, top + 4.0))
    # The bumper's cap is a reference: the first entry of the group "caps"
    # is drawn where the hidden mesh "cap_reference" sits.
    bumper = [material(shifted(cylinder("bumper", 3.0, 4.0, 16), 0.0, top + 2.0, 0.0).planar_uv2(), "bumper"),
              material(placed(box("cap_reference", 0.2, 0.2, 0.2), 0.0, top + 4.0, 0.0), "bumper"),
              reference(6.0, 4.0, 6.0, top + 2.0)]
    post = [material(shifted(cylinder("post", 0.6, 3.0, 8), 0.0, top + 1.5, 0.0).planar_uv2(), "bumper"),
            reference(1.2, 3.0, 1.2, top + 1.5)]
    plate = [material(shifted(cylinder("plate", 1.6, 0.3, 12), 0.0, top + 0.15, 0.0).planar_uv2(), "wood"),
             reference(3.2, 0.3, 3.2, top + 0.15)]
    # The baker lights a lamp 110.7 above its placed height, 1.8 over the
    # playfield: the bulb stays below that point, or it would close the
    # light in and shadow everything.
    lamp = [material(shifted(sphere("bulb", 0.6, 6, 8), 0.0, top + 0.6, 0.0).planar_uv2(), "bumper"),
            reference(1.2, 1.2, 1.2, top + 0.6)]
    cap = [material(shifted(cylinder("cap", 3.2, 0.6, 16), 0.0, 0.3, 0.0).planar_uv2(), "wood"),
           reference(6.4, 0.6, 6.4, 0.3)]
    cap_star = [material(shifted(extrusion("cap_star", star_outline(5, 3.4, 1.6), 0.6), 0.0, 0.0, 0.0).planar_uv2(),
                         "wood"), reference(6.8, 0.6, 6.8, 0.3)]
    textures = {"playfield.tga": (64, 64, checker((40, 70, 140), (30, 55, 115), cells=8, size=64)),
                "wood.tga": (16, 16, shaded((150, 100, 55), stripes=2)),
                "bumper.tga": (16, 16, shaded((210, 60, 50)))}
    materials = [("playfield", "playfield.tga"), ("wood", "wood.tga"), ("bumper", "bumper.tga")]
    return [("object/editor/rivovid/editor_table", table), ("object/editor/parts/bumper", bumper),
            ("object/editor/parts/post", post), ("object/editor/parts/plate", plate),
            ("object/editor/parts/cap", cap), ("object/editor/parts/cap_star", cap_star),
            ("object/editor/light/lamp", lamp)], materials, textures


def main(argv):
    if len(argv) == 3 and argv[1] == "--dense":
        sheet = grid("sheet", 500, 400, 10.0)
        sheet.matrices = [translation(0.0, 0.0, 1.0), rotation_y(15.0)]
        sheet.material = "sheet"
        write_model(argv[2], "bench/dense", 3, [sheet], [("sheet", "sheet_diffuse.tga")], {})
        return 0
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    folder = argv[1]
    for base, version, model in (("object/test/cube", 3, cube_model),
                                 ("object/test/primitives", 4, primitives_model),
                                 ("object/test/panel", 2, panel_model)):
        write_model(folder, base, version, *model())
    for base, model in (("object/demo/demo", demo_table_model), ("object/demo/flipper", demo_flipper_model),
                        ("object/demo/metal", demo_metal_model), ("object/demo/env", demo_room_model),
                        ("object/artwork/artwork", artwork_table_model)):
        write_model(folder, base, 3, *model())
    write(folder, "object/artwork/artwork_lamp.tga", tga_rgba_bytes(32, 32, round_lamp))
    write(folder, "object/artwork/cube_ball_artwork.tga", tga_bytes(128, 128, cube_ball))
    artwork_items(folder)
    for base, meshes, materials, textures in editor_fixture_models():
        write_model(folder, base, 3, meshes, materials, textures)
    models, materials, textures = editor_models()
    for base, meshes in models:
        write_model(folder, base, 3, meshes, materials, textures)
    editor_items(folder)
    write_model(folder, "object/common/ball/ball", 3, *ball_model())
    write_model(folder, "object/common/ball/ballshadow", 3, *ball_shadow_model())
    write_model(folder, "object/common/vr/vr_menu_panel", 3, *vr_menu_panel_model())
    write(folder, "object/common/ball/ballshadow.tga", tga_rgba_bytes(32, 32, ball_shadow_texture))
    write(folder, "texture/ball/ReflectionMap.tga", tga_bytes(32, 32, reflection_map))
    meshes, materials, textures, animation = arm_model()
    write_model(folder, "object/test/arm", 2, meshes, materials, textures)
    write(folder, "object/test/arm.ani", animation)
    # The colour screen's demo models: an animation with its loop, and a
    # transition's two parts.
    for name, frames in (("dmd_demo", [("spin", 11), ("spin_loop", 11)]),
                         ("dmd_transition", [("transition_wipe_in", 7), ("transition_wipe_out", 7)])):
        meshes, materials, textures, animation = display_model(name, frames)
        write_model(folder, "anim/common/deluxe/" + name, 2, meshes, materials, textures)
        write(folder, "anim/common/deluxe/" + name + ".ani", animation)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
