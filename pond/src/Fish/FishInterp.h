// The fish animation's lookup tables: a list of values sampled evenly over a range, read with
// straight lines between the samples (and the first or last piece extended outside the range).
#pragma once

#include <vector>

// One value gives itself, none gives 0.
float Interp(const std::vector<float>& samples, float x, float lo, float hi);
