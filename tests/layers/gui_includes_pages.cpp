#include "pages/PropertyPage.h"
