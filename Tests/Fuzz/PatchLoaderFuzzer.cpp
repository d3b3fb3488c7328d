// Feeds arbitrary bytes to the patch loader the way the editor does: parse,
// load into a root module, repair indices, write the result back, and load
// the same tree as a user module. Any crash or sanitizer report is a finding.

#include "graph/Connection.h"
#include "graph/Module.h"
#include "graph/ModuleUtils.h"
#include "graph/PrefabFactory.h"

#include "FuzzerSetup.h"

#include <juce_events/juce_events.h>

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    wirebank::fuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);

    juce::ValueTree tree;

    if (ModuleUtils::parsePatch (text, tree).failed())
        return 0;

    PrefabFactory::getInstance()->reset();
    ModuleUtils::countModulesInValueTree (tree);

    {
        Module root ("root");
        int calls = 0;
        ModuleUtils::loadStructure (root.modules, root.connections, &tree, nullptr, [&calls] { ++calls; });
        PrefabFactory::getInstance()->raiseNextIndexAbove (ModuleUtils::maxIndexInTree (root.modules));
        ModuleUtils::findIndexCollisions (root.modules);
        ModuleUtils::autoFixIndexCollisions (root.modules);

        juce::ValueTree saved ("Module");
        ModuleUtils::saveStructure (root.modules, root.connections, &saved);
        ModuleUtils::updateIndices (saved, 1000);
    }

    std::unique_ptr<Module> userModule (ModuleUtils::loadFromXml (tree, nullptr));
    userModule.reset();

    // Deliver what the modules posted (change messages, asynchronous updates)
    // after they are gone, as the editor's message loop would.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    return 0;
}
