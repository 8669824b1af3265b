// Lengths between RTF and QTextDocument: RTF measures in twips (1/1440 inch),
// a document's margins, indents and image sizes are pixels at 96 dpi.
#pragma once

#include <cmath>

namespace kalvora::richtext
{

inline constexpr double twipsPerPixel = 15.0; // 1440 twips per inch / 96 pixels per inch

inline double pixelsFromTwips(int twips)
{
    return twips / twipsPerPixel;
}

inline int twipsFromPixels(double pixels)
{
    return static_cast<int>(std::lround(pixels * twipsPerPixel));
}

} // namespace kalvora::richtext
