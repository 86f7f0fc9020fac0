#include "gradient.h"

namespace kiv::core {

Rgb blendColor(Rgb x, Rgb, double) { return x; }
std::vector<Rgb> controlBarGradient(int, Rgb, Rgb, Rgb) { return {}; }
std::vector<Rgb> bookViewBarGradient(int, Rgb) { return {}; }

} // namespace kiv::core
