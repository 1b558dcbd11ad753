import os
import pathlib

import pytest

SOURCE = pathlib.Path(os.environ.get("MORVANTM_SOURCE", pathlib.Path(__file__).resolve().parents[2]))
EXAMPLE = SOURCE / "examples" / "MagData1.txt"


@pytest.fixture(scope="session")
def cli():
    path = os.environ.get("MORVANTM_CLI")
    if not path:
        pytest.skip("MORVANTM_CLI names no morvantm-cli")
    return path


@pytest.fixture
def example():
    import morvantm

    return morvantm.Design.load(str(EXAMPLE))
