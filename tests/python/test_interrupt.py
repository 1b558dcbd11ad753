# Ctrl-C stops a long call: the work is cancelled and KeyboardInterrupt comes out, long before the
# call would have ended.
import os
import signal
import threading
import time

import numpy as np
import pytest

import morvantm


@pytest.mark.parametrize("threads", [1, 2])
@pytest.mark.parametrize("call", ["field", "line", "force", "force with iron", "force with a steel cup", "solve"])
def test_ctrl_c_stops_a_long_call(call, threads, capsys):
    d = morvantm.Design(unit="mm")
    d.add_magnet(r=(1, 2), z=(0, 1), br=1, slices=20000)  # about a millisecond a point with the slices: minutes of work
    # A coil in a radial ring (tens of milliseconds an offset), and a magnet over a large iron plate
    # solved again at every offset (seconds an offset, most of it meshing): hours of offsets.
    kinds = morvantm.Design(unit="mm")
    kinds.add_magnet(r=(12, 20), z=(-5, 5), br=1.3, magnetisation="-r")
    kinds.add_coil(r=(9, 11), z=(-8, 8), turns=200, current=1)
    iron = morvantm.Design(unit="cm")
    iron.add_magnet(r=(0, 1), z=(0.5, 1.5), br=1.2)
    iron.add_iron(r=(0, 40), z=(-20, 0), mu_r=1000)
    # A disc lifted out of a saturating steel cup: Newton steps of sparse factorisations at each offset.
    cup = morvantm.Design(unit="mm")
    cup.add_magnet(r=(0, 10), z=(0, 6), material="N42")
    cup.add_iron(outline=[(0, -3), (15, -3), (15, 8), (12, 8), (12, 0), (0, 0)], material="steel-1010")
    sent = []

    def interrupt():
        sent.append(time.monotonic())
        os.kill(os.getpid(), signal.SIGINT)

    timer = threading.Timer(0.3, interrupt)
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            if call == "field":
                morvantm.field(d, np.linspace(0, 3, 2_000_000), 0.5, solver="slices", threads=threads)
            elif call == "line":
                morvantm.line(d, (0, -1), (3, 2), n=200_000, solver="slices", threads=threads)
            elif call == "force":
                morvantm.force(kinds, 1, np.linspace(-3, 3, 100_000), threads=threads)
            elif call == "force with iron":
                morvantm.force(iron, 0, np.linspace(0, 1, 10_000), threads=threads)
            elif call == "force with a steel cup":
                morvantm.force(cup, 0, np.linspace(0, 20, 10_000), threads=threads)
            else:
                # Seconds of meshing and solving each; the interrupt comes during the first.
                while True:
                    morvantm.solve(iron)
        stopped = time.monotonic()
    finally:
        timer.cancel()
    with capsys.disabled():
        print(f"\n{call}, {threads} threads: stopped {stopped - sent[0]:.3f} s after Ctrl-C")
    # Also inside the iron's meshing (its process is killed). Each call would go on for minutes;
    # it stops in tens of milliseconds, and the bound leaves room for a machine busy with other tests.
    assert sent and stopped - sent[0] < 5.0, stopped - sent[0]
    # The module still works afterwards.
    assert morvantm.field(d, 0, 0.5).shape == (2,)


def test_python_threads_run_during_an_iron_solve():
    pot = morvantm.Design(unit="mm")
    pot.add_magnet(r=(0, 10), z=(0, 6), material="N42")
    pot.add_iron(outline=[(0, -3), (15, -3), (15, 8), (12, 8), (12, 0), (0, 0)], material="steel-1010")
    pot.add_iron(r=(0, 10), z=(6, 8), mu_r=1000)
    ran = threading.Event()
    timer = threading.Timer(0.01, ran.set)  # the solve takes about a second
    timer.start()
    try:
        morvantm.solve(pot)
        assert ran.is_set(), "the solve held the GIL"
    finally:
        timer.cancel()


def test_a_long_call_lets_other_python_threads_run():
    d = morvantm.Design(unit="mm")
    d.add_magnet(r=(1, 2), z=(0, 1), br=1, slices=20000)
    started = threading.Event()
    result = []

    def long_call():
        started.set()
        result.append(morvantm.field(d, np.linspace(0, 3, 2000), 0.5, solver="slices", threads=1))  # seconds

    worker = threading.Thread(target=long_call)
    worker.start()
    started.wait()
    total = sum(i * i for i in range(10000))  # Python work, which needs the GIL
    assert worker.is_alive(), "the call held the GIL until it ended"
    worker.join()
    assert total > 0 and result[0].shape == (2000, 2)
