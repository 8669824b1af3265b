// A header of the higher library.
#pragma once
