#include "view/FieldPlot.h"
