/*
 * Turns the text of a saved module into a Module whose indices clash with nothing in the patch.
 * load parses the text, shifts the tree's indices while it is still plain data, builds the module,
 * then has leftover duplicates renumbered. The catalogue's next index is shared state: it helps
 * set the shift and is raised before the top-level module draws from it.
 */
#include "ui/patch/ModuleFileLoader.h"

#include "graph/Module.h"
#include "graph/ModuleUtils.h"
#include "graph/Pin.h"
#include "graph/PrefabFactory.h"

#include <algorithm>
#include <limits>

namespace
{
    /** The smallest "index" anywhere in the tree; none: the largest int64. */
    juce::int64 smallestIndexIn (const juce::ValueTree& tree)
    {
        auto smallest = std::numeric_limits<juce::int64>::max();

        for (const auto& child : tree)
        {
            if (child.hasProperty ("index"))
                smallest = std::min (smallest, ModuleUtils::parseInt64 (child.getProperty ("index").toString()));

            smallest = std::min (smallest, smallestIndexIn (child));
        }

        return smallest;
    }
}

juce::int64 ModuleFileLoader::largestIndexBelow (const Module& root)
{
    // Starting at 0 means negative indices never count. The root's own index is not looked at,
    // only its pins and what lies below.
    juce::int64 largest = 0;

    for (auto* pin : root.pins)
        if (pin != nullptr)
            largest = std::max (largest, pin->index);

    if (root.modules != nullptr)
    {
        for (auto* module : *root.modules)
        {
            if (module == nullptr)
                continue;

            largest = std::max ({ largest, module->index, largestIndexBelow (*module) });
        }
    }

    return largest;
}

juce::Result ModuleFileLoader::load (const juce::String& text, const Module& patchRoot,
                                     juce::ChangeBroadcaster* broadcaster, const juce::String& origin, Loaded& result)
{
    juce::ValueTree tree;

    if (auto parsed = ModuleUtils::parsePatch (text, tree); parsed.failed())
        return parsed;

    if (! tree.hasType ("Module"))
        return juce::Result::fail ("The selected file could not be parsed as a module.");

    auto& catalogue = *PrefabFactory::getInstance();
    // With a floor of 120 and a smallest index of 5, the offset is 121 - 5 = 116, so the smallest
    // lands on 121. A file already wholly above the floor is not shifted.
    const auto floor = std::max (largestIndexBelow (patchRoot), catalogue.nextIndex);
    const auto smallest = smallestIndexIn (tree);

    if (smallest != std::numeric_limits<juce::int64>::max() && smallest <= floor)
    {
        juce::int64 offset = 0;

        if (__builtin_sub_overflow (floor + 1, smallest, &offset))
            return juce::Result::fail ("The module's indices are out of range.");

        ModuleUtils::updateIndices (tree, offset);
    }

    std::unique_ptr<Module> module (ModuleUtils::loadFromXml (tree, broadcaster));
    module->setName (tree.getProperty ("name").toString());

    catalogue.raiseNextIndexAbove (ModuleUtils::maxIndexInTree (module->modules));

    // Logged before the renumbering, which removes the collisions this reports.
    for (const auto& [index, names] : ModuleUtils::findIndexCollisions (module->modules))
    {
        juce::String line ("WARN: .wrk " + origin + " collision idx=" + juce::String (index) + " shared by: ");

        for (const auto& name : names)
            line << name << " ";

        juce::Logger::writeToLog (line + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x94 auto-renumbering duplicate.")));
    }

    result.renumbered = ModuleUtils::autoFixIndexCollisions (module->modules);
    // Raised again because renumbering can change the largest index, and the module's own index is
    // drawn next.
    catalogue.raiseNextIndexAbove (ModuleUtils::maxIndexInTree (module->modules));
    module->index = catalogue.drawIndex();
    result.module = std::move (module);
    return juce::Result::ok();
}
