#include "model/field/FieldEvaluator.h"
