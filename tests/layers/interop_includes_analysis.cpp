#include "analysis/FluxLines.h"
