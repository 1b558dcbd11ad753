# Type stubs of morvantm.plot: matplotlib pictures of designs, each returning its axes.
from typing import Any, Optional, Sequence, Union

import numpy.typing as npt

from morvantm import Design

_Axes = Any  # matplotlib.axes.Axes, imported only when a picture is drawn

def design_svg(design: Design, width: int = 420) -> str: ...
def outlines(design: Design, ax: Optional[_Axes] = None, names: bool = True, mirror: bool = False,
             fill: bool = True) -> _Axes: ...
def field_map(design: Design, r: npt.ArrayLike, z: npt.ArrayLike, quantity: str = "|B|", ax: Optional[_Axes] = None,
              b_unit: str = "T", cmap: str = "viridis", parts: bool = True, colorbar: bool = True,
              threads: int = 0) -> _Axes: ...
def flux_lines(design: Design, r: npt.ArrayLike, z: npt.ArrayLike, n: int = 20, ax: Optional[_Axes] = None,
               parts: bool = True, colors: Any = "k", threads: int = 0) -> _Axes: ...
def force_curve(design: Design, moving: Union[int, str, Sequence[Union[int, str]]], dz: npt.ArrayLike,
                ax: Optional[_Axes] = None, stiffness: bool = False, label: Optional[str] = None,
                threads: int = 0) -> _Axes: ...
