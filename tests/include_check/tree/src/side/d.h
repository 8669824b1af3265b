// A library beside the higher one, on its floor, that uses it.
#pragma once

#include "high/c.h"
