#include "editor/MagnetEditor.h"
