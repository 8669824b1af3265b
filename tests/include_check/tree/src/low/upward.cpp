// The lower library reaching up, once by its path and once relative to itself.
#include "high/c.h"
#include "../high/c.h"
#include "low/a.h"
