// The parts layer sits below the field sources: it must not see them.
#include "model/field/FieldSource.h"
