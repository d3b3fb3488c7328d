/*
 * Folds the layer, the module and cable counts and each item's integer geometry and flags into one
 * 64-bit number. Each byte is mixed by xor and multiplication into the hash so far, so the order
 * of modules and cables counts as well as their state.
 */
#include "ui/patch/CanvasSignature.h"

#include "graph/Connection.h"
#include "graph/Module.h"

namespace
{
    // FNV-1a over the integers that make up the picture.
    struct Fingerprint
    {
        void add (juce::int64 value) noexcept
        {
            for (int byte = 0; byte < 8; ++byte)
            {
                hash ^= (juce::uint64) ((value >> (8 * byte)) & 0xff);
                hash *= 1099511628211ull;
            }
        }

        void add (juce::Rectangle<int> area) noexcept
        {
            add (area.getX());
            add (area.getY());
            add (area.getWidth());
            add (area.getHeight());
        }

        juce::uint64 hash = 14695981039346656037ull;
    };
}

juce::uint64 CanvasSignature::of (const Module& root, int layer)
{
    Fingerprint print;
    print.add (layer);

    if (root.modules != nullptr)
    {
        print.add ((juce::int64) root.modules->size());

        for (const auto* module : *root.modules)
        {
            if (module == nullptr)
                continue;

            print.add (module->getBounds());
            print.add (module->selected ? 1 : 0);
            print.add (module->isVisible() ? 1 : 0);
        }
    }

    if (root.connections != nullptr)
    {
        print.add ((juce::int64) root.connections->size());

        for (const auto* cable : *root.connections)
        {
            if (cable == nullptr)
                continue;

            // Rounded outwards to whole pixels: a path from x 10.2 to 20.7 counts as 10 to 21, and
            // a shift within those pixels leaves the signature as it was.
            print.add (cable->path.getBounds().getSmallestIntegerContainer());
            print.add (cable->selected ? 1 : 0);
        }
    }

    return print.hash;
}
