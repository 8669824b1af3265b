// Another header of the lower library, named relative to itself.
#pragma once

#include "a.h"
