#include "runs/FieldMap.h"
