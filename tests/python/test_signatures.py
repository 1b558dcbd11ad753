# Every function and method reads its signature (inspect.signature, help()), and the type stubs
# shipped beside the module name the same parameters with the same defaults.
import ast
import inspect
import pathlib

import morvantm

STUB = pathlib.Path(morvantm.__file__).with_name("morvantm.pyi")


def public(namespace):
    return {name: value for name, value in vars(namespace).items()
            if not name.startswith("_") and callable(value) and not isinstance(value, type)}


def stub_parameters(function):
    args = function.args
    positional = args.posonlyargs + args.args
    defaults = [None] * (len(positional) - len(args.defaults)) + list(args.defaults)
    out = [(a.arg, ast.literal_eval(d) if d is not None else inspect.Parameter.empty, "positional")
           for a, d in zip(positional, defaults)]
    out += [(a.arg, ast.literal_eval(d) if d is not None else inspect.Parameter.empty, "keyword")
            for a, d in zip(args.kwonlyargs, args.kw_defaults)]
    if args.kwarg:
        out.append((args.kwarg.arg, inspect.Parameter.empty, "variadic"))
    return out


def live_parameters(callable_):
    kinds = {inspect.Parameter.KEYWORD_ONLY: "keyword", inspect.Parameter.VAR_KEYWORD: "variadic"}
    return [(p.name, p.default, kinds.get(p.kind, "positional")) for p in inspect.signature(callable_).parameters.values()]


def test_the_stub_is_the_module():
    tree = ast.parse(STUB.read_text())
    functions = {node.name: node for node in tree.body if isinstance(node, ast.FunctionDef)}
    classes = {node.name: node for node in tree.body if isinstance(node, ast.ClassDef)}
    assert set(public(morvantm)) == set(functions)
    for name, function in public(morvantm).items():
        assert live_parameters(function) == stub_parameters(functions[name]), name
    for cls in (morvantm.Design, morvantm.Solved):
        methods = {node.name: node for node in classes[cls.__name__].body
                   if isinstance(node, ast.FunctionDef) and not any(
                       isinstance(d, ast.Name) and d.id == "property" for d in node.decorator_list)}
        live = {name: getattr(cls, name) for name, value in vars(cls).items()
                if not name.startswith("_") and not isinstance(value, property)}
        assert set(live) == {name for name in methods if not name.startswith("_")}, cls
        for name, method in live.items():
            assert live_parameters(method) == stub_parameters(methods[name]), (cls, name)
    assert live_parameters(morvantm.Design) == stub_parameters(
        next(n for n in classes["Design"].body if isinstance(n, ast.FunctionDef) and n.name == "__init__"))[1:]
    stub_package = STUB.with_name("morvantm-stubs") / "__init__.pyi"
    assert stub_package.read_text() == STUB.read_text()


def test_bound_methods_drop_self_only():
    d = morvantm.Design()
    assert list(inspect.signature(d.add_coil).parameters) == ["r", "z", "turns", "current", "name", "wire", "awg",
                                                                "fill", "conductor", "temperature"]
    assert list(inspect.signature(morvantm.solve(d).line).parameters) == ["start", "end", "n", "b_unit", "threads"]
    assert inspect.signature(morvantm.field).parameters["threads"].kind is inspect.Parameter.KEYWORD_ONLY


def test_the_plot_stub_is_the_plot_module():
    import morvantm.plot

    stub = STUB.with_name("morvantm-stubs") / "plot.pyi"
    functions = {node.name: node for node in ast.parse(stub.read_text()).body if isinstance(node, ast.FunctionDef)}
    assert set(public(morvantm.plot)) == set(functions)
    for name, function in public(morvantm.plot).items():
        assert live_parameters(function) == stub_parameters(functions[name]), name
