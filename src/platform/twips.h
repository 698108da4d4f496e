// Places and sizes of the old forms are given in twips; the screens lay them out at the designed
// 15 twips to a pixel, whatever the display's resolution, so that a control keeps the size and
// place its captions were written for.
#pragma once

namespace ambrel {

constexpr int kTwipsPorPixel = 15;

// A length in twips as pixels (the remainder dropped).
constexpr int Pixels(int twips)
{
    return twips / kTwipsPorPixel;
}

} // namespace ambrel
