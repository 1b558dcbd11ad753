# docs/python.md as a reader uses it: every snippet runs in page order, the numbers its comments
# show are what the calls give (to the digits shown), and every call in its tables has the
# function's own signature (names, order, keyword-only marks, literal defaults).
import ast
import inspect
import math
import os
import re
import sys

import numpy as np
import pytest

import morvantm
import morvantm.plot
from conftest import SOURCE

PAGE = (SOURCE / "docs" / "python.md").read_text()


def shown(comment):
    """The numbers a comment shows for its line's value: "[a, b] N", "array([a, b])" or "a N ..."."""
    m = re.match(r"\s*(?:array\()?\[([-\d.e, ]+)\]", comment)
    if m:
        return [float(x) for x in m.group(1).split(",")]
    m = re.match(r"\s*(-?\d+\.\d+(?:e-?\d+)?)\s", comment)
    return [float(m.group(1))] if m else None


def close_enough(value, number, text):
    decimals = len(text.split(".")[1].split("e")[0]) if "." in text else 0
    return abs(value - number) <= 0.5 * 10.0 ** -decimals * (1 + 1e-9)


def test_snippets_run_and_show_what_they_compute(tmp_path, monkeypatch):
    monkeypatch.chdir(SOURCE)
    monkeypatch.setattr(sys, "argv", ["snippet", str(tmp_path / "first-plot.png")])
    monkeypatch.setenv("MPLBACKEND", "Agg")
    space = {}
    checked = 0
    for block in re.findall(r"```python\n(.*?)```", PAGE, re.S):
        lines = block.splitlines()
        for statement in ast.parse(block).body:
            code = compile(ast.Module([statement], []), "<docs/python.md>", "exec")
            line = lines[statement.end_lineno - 1]
            comment = line.split("#", 1)[1] if "#" in line else ""
            numbers = shown(comment) if isinstance(statement, ast.Expr) else None
            if numbers is None:
                exec(code, space)
                continue
            value = np.atleast_1d(np.asarray(eval(compile(ast.Expression(statement.value), "<docs>", "eval"), space),
                                             dtype=float))
            texts = re.findall(r"-?\d+(?:\.\d+)?(?:e-?\d+)?", comment)[:len(numbers)]
            assert value.size == len(numbers), line
            for v, n, t in zip(value, numbers, texts):
                assert close_enough(v, n, t), f"{line}: computes {v}"
            checked += 1
    assert checked >= 3
    assert (tmp_path / "first-plot.png").stat().st_size > 10000


def table_calls():
    for row in re.findall(r"^\| `([^`]+)` \|", PAGE, re.M):
        m = re.fullmatch(r"((?:d|Design|plot)\.)?(\w+)\((.*)\)", row)
        if m:
            yield row, m.group(1) or "", m.group(2), m.group(3).replace("\\|", "|")


def resolve(owner, name):
    where = {"": morvantm, "d.": morvantm.Design, "Design.": morvantm.Design, "plot.": morvantm.plot}[owner]
    if owner == "" and name == "Design":
        return morvantm.Design
    return getattr(where, name, None)


def test_tables_show_the_signatures():
    rows = 0
    for row, owner, name, params in table_calls():
        function = resolve(owner, name)
        if function is None or (owner == "" and name in ("str", "len")):
            continue
        documented = ast.parse(f"def f({params}): pass").body[0].args
        actual = [p for p in inspect.signature(function).parameters.values() if p.name != "self"]
        doc = ([(a.arg, inspect.Parameter.POSITIONAL_OR_KEYWORD) for a in documented.args] +
               ([(documented.vararg.arg, inspect.Parameter.VAR_POSITIONAL)] if documented.vararg else []) +
               [(a.arg, inspect.Parameter.KEYWORD_ONLY) for a in documented.kwonlyargs] +
               ([(documented.kwarg.arg, inspect.Parameter.VAR_KEYWORD)] if documented.kwarg else []))
        rename = {"d": "design"}
        assert [(rename.get(n, n), k) for n, k in doc] == [(p.name, p.kind) for p in actual], row
        defaults = dict(zip([a.arg for a in documented.args][::-1], documented.defaults[::-1]))
        defaults.update({a.arg: d for a, d in zip(documented.kwonlyargs, documented.kw_defaults) if d is not None})
        for p in actual:
            node = defaults.get(p.name) or defaults.get({"design": "d"}.get(p.name, p.name))
            if node is None:
                continue
            try:
                literal = ast.literal_eval(node)
            except ValueError:
                continue  # a placeholder such as r=(ri, ro)
            assert literal == p.default, f"{row}: {p.name} defaults to {p.default!r}"
        rows += 1
    assert rows >= 25
