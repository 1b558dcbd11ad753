#include "app/PSheet.h"
