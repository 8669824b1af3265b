// A header of the lower library.
#pragma once

#include "low/b.h"
#include <QString>
#include <vector>
