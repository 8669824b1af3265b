// The higher library uses the lower one it links.
#include "high/c.h"
#include "low/a.h"
  #  include <cstdio>
