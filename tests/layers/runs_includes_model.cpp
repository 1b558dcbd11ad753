#include "model/Magnet.h"
