#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <memory>

class Module;

/** Builds a saved module (a user module file, "Load module") for insertion
    into a patch. The text goes through the patch loader's checks; the
    module's whole subtree gets fresh indices above every module and pin index
    of the patch and the catalogue's next index, so inserting one file twice
    never makes two modules or pins share an index (cables are stored by
    index). The top-level module draws its index from the catalogue, which is
    raised above the loaded subtree. Duplicates inside the file itself are
    logged and renumbered. Message thread; the caller holds the engine lock. */
class ModuleFileLoader
{
public:
    struct Loaded
    {
        std::unique_ptr<Module> module;
        int renumbered = 0;   // duplicates inside the file that were renumbered
    };

    /** Fails (nothing built) when text is not a module file. The log line of
        a duplicate reads "WARN: .wrk <origin> collision idx=..." ("load" for
        "Load module", "user-module" for the add-module menu). */
    static juce::Result load (const juce::String& text, const Module& patchRoot,
                              juce::ChangeBroadcaster* broadcaster, const juce::String& origin, Loaded& result);

    /** The largest module or pin index anywhere below root; 0 for none. */
    static juce::int64 largestIndexBelow (const Module& root);
};
