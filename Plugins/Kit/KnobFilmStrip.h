#pragma once

// The knob's film strip: a PNG of 128 square frames (64 x 64) stacked from
// top (frame 0) to bottom (frame 127), drawn at build time by
// tools/KnobFilmStripGenerator.cpp. Frame 0 points to the lower left, the middle
// frames straight up, frame 127 to the lower right.
namespace BinaryData
{
    extern const char* const temp_binary_data_0;
    extern const int temp_binary_data_0Size;
}
