# A design's cross-section as SVG, for Jupyter's rich display (Design._repr_svg_): the r >= 0
# half-plane with z up, each part in its kind's colour with its name, magnets with an arrow along
# their magnetisation, coils with their current's sense.
import math as _math


_FILL = {"magnet": "#d9544f", "coil": "#d98c2b", "iron": "#8c8c8c", "sphere": "#d9544f"}


def _part_outline(part):
    kind = part["kind"]
    if kind == "sphere":
        z0, a = part["z"], part["radius"]
        return [(a * _math.sin(t * _math.pi / 32), z0 - a * _math.cos(t * _math.pi / 32)) for t in range(33)] + [(0, z0 + a)]
    if part.get("outline"):
        return list(part["outline"])
    (r0, r1), (z0, z1) = part["r"], part["z"]
    return [(r0, z0), (r1, z0), (r1, z1), (r0, z1)]


def _inside(points, r, z):
    inside = False
    for (r0, z0), (r1, z1) in zip(points, points[1:] + points[:1]):
        if (z0 > z) != (z1 > z) and r < r0 + (z - z0) * (r1 - r0) / (z1 - z0):
            inside = not inside
    return inside


def _edge_distance(points, r, z):
    best = float("inf")
    for (r0, z0), (r1, z1) in zip(points, points[1:] + points[:1]):
        dr, dz = r1 - r0, z1 - z0
        t = 0.0 if dr == dz == 0 else max(0.0, min(1.0, ((r - r0) * dr + (z - z0) * dz) / (dr * dr + dz * dz)))
        best = min(best, _math.hypot(r - r0 - t * dr, z - z0 - t * dz))
    return best


def _label_point(points):
    """A point well inside the outline for its name (the centroid of a cup's corners is in its
    air): of a 24 x 24 grid over its box, the inside point farthest from the edges."""
    rs, zs = [p[0] for p in points], [p[1] for p in points]
    best, where = -1.0, (sum(rs) / len(rs), sum(zs) / len(zs))
    if _inside(points, *where):
        best = _edge_distance(points, *where)
    for i in range(24):
        for j in range(24):
            r = min(rs) + (i + 0.5) / 24 * (max(rs) - min(rs))
            z = min(zs) + (j + 0.5) / 24 * (max(zs) - min(zs))
            if _inside(points, r, z):
                d = _edge_distance(points, r, z)
                if d > best * 1.25:
                    best, where = d, (r, z)
    return where, max(best, 0.0)


def _angle(part):
    m = part.get("magnetisation", "+z")
    if isinstance(m, str):
        return {"+z": 0.0, "+r": 90.0, "-z": 180.0, "-r": -90.0}.get(m, 0.0)
    return float(m)


def design_svg(design, width=420):
    """The cross-section of `design` as an SVG document (a str) that fits a square `width` pixels wide."""
    parts = design.parts
    outlines = [_part_outline(p) for p in parts]
    points = [pt for o in outlines for pt in o]
    if not points:
        points = [(0.0, -1.0), (1.0, 1.0)]
    rmax = max(max(p[0] for p in points), 1e-300)
    zmin, zmax = min(p[1] for p in points), max(p[1] for p in points)
    span = max(rmax, zmax - zmin, 1e-300)
    margin = 0.08 * span
    r_lo, r_hi = -margin, rmax + margin
    z_lo, z_hi = zmin - margin, zmax + margin
    scale = width / max(r_hi - r_lo, z_hi - z_lo)
    height = max(int(round((z_hi - z_lo) * scale)), 40)
    width = max(int(round((r_hi - r_lo) * scale)), 120)

    def x(r):
        return (r - r_lo) * scale

    def y(z):
        return (z_hi - z) * scale

    def esc(text):
        return str(text).replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")

    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
           f'viewBox="0 0 {width} {height}" font-family="sans-serif" font-size="11">',
           f'<rect width="{width}" height="{height}" fill="white"/>',
           f'<line x1="{x(0):.2f}" y1="0" x2="{x(0):.2f}" y2="{height}" stroke="#444" stroke-dasharray="8 3 2 3"/>']
    # Iron first, so that magnets and coils in a cup stay visible.
    order = sorted(range(len(parts)), key=lambda i: parts[i]["kind"] != "iron")
    for i in order:
        part, outline = parts[i], outlines[i]
        kind = part["kind"]
        path = " ".join(f"{x(r):.2f},{y(z):.2f}" for r, z in outline)
        thin = min(max(p[0] for p in outline) - min(p[0] for p in outline),
                   max(p[1] for p in outline) - min(p[1] for p in outline)) * scale < 2
        stroke = f'stroke="{_FILL.get(kind, "#aaa")}" stroke-width="3"' if thin else 'stroke="#222" stroke-width="1"'
        out.append(f'<polygon points="{path}" fill="{_FILL.get(kind, "#aaa")}" fill-opacity="0.55" '
                   f'{stroke}><title>{esc(kind)} {i}</title></polygon>')
        (cr, cz), room = _label_point(outline)
        size = 2 * room * scale
        if kind in ("magnet", "sphere") and size > 6:
            a = _math.radians(_angle(part))
            length = min(size * 0.35, 30)
            dx, dy = length * _math.sin(a), -length * _math.cos(a)
            x0, y0 = x(cr) - dx, y(cz) - dy
            x1, y1 = x(cr) + dx, y(cz) + dy
            hx, hy = -dx * 0.35, -dy * 0.35
            out.append(f'<path d="M{x0:.2f},{y0:.2f} L{x1:.2f},{y1:.2f} M{x1 + hx - hy * 0.6:.2f},{y1 + hy + hx * 0.6:.2f} '
                       f'L{x1:.2f},{y1:.2f} L{x1 + hx + hy * 0.6:.2f},{y1 + hy - hx * 0.6:.2f}" stroke="black" '
                       f'stroke-width="1.5" fill="none"/>')
        elif kind == "coil" and size > 6 and part.get("current"):
            # The current's sense as it crosses the right-hand cross-section: out of the page for +.
            mark = "&#8857;" if part["current"] > 0 else "&#8855;"
            out.append(f'<text x="{x(cr):.2f}" y="{y(cz) + 4:.2f}" text-anchor="middle" font-size="13">{mark}</text>')
        label = part["name"] or f"#{i}"
        if thin:
            cr, cz = max(p[0] for p in outline), sum(p[1] for p in outline) / len(outline)
            out.append(f'<text x="{x(cr) + 5:.2f}" y="{y(cz) + 4:.2f}" fill="#111">{esc(label)}</text>')
            continue
        out.append(f'<text x="{x(cr):.2f}" y="{y(cz) - min(size * 0.35, 30) - 4:.2f}" text-anchor="middle" '
                   f'fill="#111" stroke="white" stroke-width="3" paint-order="stroke">{esc(label)}</text>')
    unit = design.unit
    out.append(f'<text x="{width - 4}" y="{height - 4}" text-anchor="end" fill="#555">r, z in {esc(unit)}</text>')
    out.append("</svg>")
    return "\n".join(out)
