// The design's values sit below the kinds of part that answer for them.
#include "model/parts/Parts.h"
