/*
 * Maps a division index to its name and its length through two parallel tables, which must keep
 * the same order.
 */
#include "SyncDivisions.h"

namespace SyncDivisions
{
    namespace
    {
        // A triplet lasts two thirds of the straight note and a dotted one 1.5 times: 1/3, 0.5 and
        // 0.75 for eighths.
        constexpr std::array<double, count> beatTable { 0.0625, 0.125, 1.0 / 6.0, 0.25, 0.375, 1.0 / 3.0, 0.5,
                                                        0.75, 2.0 / 3.0, 1.0, 1.5, 2.0, 3.0, 4.0 };
    }

    const juce::StringArray& names()
    {
        static const juce::StringArray list { "1/64", "1/32", "1/16T", "1/16", "1/16D", "1/8T", "1/8",
                                              "1/8D", "1/4T", "1/4", "1/4D", "1/2", "1/2D", "1/1" };
        return list;
    }

    double beats (int index) noexcept
    {
        return index >= 0 && index < count ? beatTable[(size_t) index] : 1.0;
    }
}
