#include "model/data/Magnet.h"
