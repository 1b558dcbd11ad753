"""Pictures of designs with matplotlib (imported on the first call): the parts' outlines, a colour
map of a quantity with the parts over it, equal-flux lines, and a force curve. Each function draws
into `ax` (a new figure's axes when None) and returns the axes."""

import math as _math


def _pyplot():
    try:
        import matplotlib.pyplot as plt
    except ImportError as e:
        raise ImportError("morvantm.plot needs matplotlib (Debian: apt-get install python3-matplotlib)") from e
    return plt


def _axes(ax):
    if ax is None:
        _, ax = _pyplot().subplots()
    return ax


# _FILL, _part_outline and _label_point come from design_svg.py, run first in this module.


def outlines(design, ax=None, names=True, mirror=False, fill=True):
    """The parts' cross-sections (r >= 0; with mirror=True also at -r), coloured by kind and
    labelled with their names (or #index); the axes scaled equally, in the design's unit."""
    from matplotlib.patches import Polygon

    ax = _axes(ax)
    for i, part in enumerate(design.parts):
        points = _part_outline(part)
        colour = _FILL.get(part["kind"], "#aaaaaa")
        for sign in ((1, -1) if mirror else (1,)):
            ax.add_patch(Polygon([(sign * r, z) for r, z in points], closed=True, facecolor=colour if fill else "none",
                                 alpha=0.55 if fill else 1, edgecolor="black", linewidth=1))
        if names:
            (cr, cz), _ = _label_point(points)
            ax.annotate(part["name"] or f"#{i}", (cr, cz), ha="center", va="center", fontsize=8)
    ax.axvline(0, color="0.3", linestyle="-.", linewidth=0.8)
    ax.set_aspect("equal")
    ax.autoscale_view()
    ax.set_xlabel(f"r ({design.unit})")
    ax.set_ylabel(f"z ({design.unit})")
    return ax


def _quantity(design, r, z, quantity, b_unit, threads):
    import numpy as np

    import morvantm

    R, Z = np.meshgrid(r, z)
    if quantity in ("|B|", "Br", "Bz"):
        B = morvantm.field_map(design, r, z, b_unit=b_unit, threads=threads)
        values = {"|B|": np.hypot(B[..., 0], B[..., 1]), "Br": B[..., 0], "Bz": B[..., 1]}[quantity]
        return R, Z, values, f"{quantity} ({b_unit})"
    if quantity in ("|H|", "Hr", "Hz"):
        H = morvantm.hfield(design, R, Z, threads=threads)
        values = {"|H|": np.hypot(H[..., 0], H[..., 1]), "Hr": H[..., 0], "Hz": H[..., 1]}[quantity]
        return R, Z, values, f"{quantity} (kA/m)"
    if quantity == "psi":
        return R, Z, morvantm.flux(design, R, Z, b_unit=b_unit, threads=threads), f"psi ({b_unit} {design.unit}²)"
    raise ValueError(f'quantity: expected "|B|", "Br", "Bz", "|H|", "Hr", "Hz" or "psi", found {quantity!r}')


def field_map(design, r, z, quantity="|B|", ax=None, b_unit="T", cmap="viridis", parts=True, colorbar=True,
              threads=0):
    """A colour map of `quantity` ("|B|", "Br", "Bz", "|H|", "Hr", "Hz" or "psi") over the grid of the
    1-D coordinates r and z (the design's unit), with the parts' outlines over it."""
    import numpy as np

    ax = _axes(ax)
    R, Z, values, label = _quantity(design, np.asarray(r, float), np.asarray(z, float), quantity, b_unit, threads)
    mesh = ax.pcolormesh(R, Z, values, cmap=cmap, shading="auto")
    if colorbar:
        ax.figure.colorbar(mesh, ax=ax, label=label)
    if parts:
        outlines(design, ax, names=False, fill=False)
    ax.set_xlim(float(np.min(r)), float(np.max(r)))
    ax.set_ylim(float(np.min(z)), float(np.max(z)))
    ax.set_aspect("equal")
    ax.set_xlabel(f"r ({design.unit})")
    ax.set_ylabel(f"z ({design.unit})")
    return ax


def flux_lines(design, r, z, n=20, ax=None, parts=True, colors="k", threads=0):
    """Equal-flux lines: n contours of the flux function psi over the grid of r and z, at equal steps
    of flux, so that their spacing shows |B|; the parts' outlines under them."""
    import numpy as np

    import morvantm

    ax = _axes(ax)
    r = np.asarray(r, float)
    z = np.asarray(z, float)
    R, Z = np.meshgrid(r, z)
    # psi is the flux through the disc of radius r (over 2 pi): equal steps of it are equal flux.
    flux = morvantm.flux(design, R, Z, threads=threads)
    finite = flux[np.isfinite(flux)]
    if finite.size:
        lo, hi = float(finite.min()), float(finite.max())
        if hi > lo:
            levels = np.linspace(lo, hi, n + 2)[1:-1]
            ax.contour(R, Z, flux, levels=levels, colors=colors, linewidths=0.8)
    if parts:
        outlines(design, ax, names=False)
    ax.set_xlim(float(r.min()), float(r.max()))
    ax.set_ylim(float(z.min()), float(z.max()))
    ax.set_aspect("equal")
    ax.set_xlabel(f"r ({design.unit})")
    ax.set_ylabel(f"z ({design.unit})")
    return ax


def force_curve(design, moving, dz, ax=None, stiffness=False, label=None, threads=0):
    """The axial force on the moving parts (an index from 0, a name, or a list) against their offset
    dz (an array, the design's unit), as morvantm.force computes it; with stiffness=True kz on a
    second y axis."""
    import numpy as np

    import morvantm

    ax = _axes(ax)
    dz = np.asarray(dz, float)
    values = morvantm.force(design, moving, dz, stiffness=stiffness, threads=threads)
    fz = values[..., 0] if stiffness else values
    ax.plot(dz, fz, marker="." if dz.size < 40 else None, label=label or "Fz")
    ax.set_xlabel(f"dz ({design.unit})")
    ax.set_ylabel("Fz (N)")
    ax.axhline(0, color="0.6", linewidth=0.6)
    ax.grid(True, alpha=0.3)
    if stiffness:
        other = ax.twinx()
        other.plot(dz, values[..., 1], color="C1", linestyle="--", label="kz")
        other.set_ylabel(f"kz (N/{design.unit})")
    return ax
