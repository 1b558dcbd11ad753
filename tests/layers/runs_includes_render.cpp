#include "render/PaintDisplayList.h"
