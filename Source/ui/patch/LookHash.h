#pragma once

#include <juce_graphics/juce_graphics.h>

/** A 64-bit FNV-1a hash of what a picture shows, for noticing that it must
    be drawn anew. */
struct LookHash
{
    juce::uint64 value = 0xcbf29ce484222325ull;

    LookHash& add (juce::uint64 item) noexcept
    {
        for (int shift = 0; shift < 64; shift += 8)
        {
            value ^= (item >> shift) & 0xff;
            value *= 0x100000001b3ull;
        }
        return *this;
    }

    LookHash& add (juce::Point<int> p) noexcept
    {
        return add ((juce::uint64) (juce::uint32) p.x | ((juce::uint64) (juce::uint32) p.y << 32));
    }
};
