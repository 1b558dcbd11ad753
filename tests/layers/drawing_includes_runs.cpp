#include "runs/RunInputs.h"
