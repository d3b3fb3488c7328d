// Feeds arbitrary bytes to the arrangement's side-file reader the way an open
// does: the bytes are read as an audio side file (tempo, audio file table)
// and as a tracks file, whose tracks are restored on a patch with three
// TrackIn modules; the result is written back. Any crash, hang or sanitizer
// report is a finding.

#include "engine/TrackIn.h"
#include "graph/Module.h"
#include "graph/ModuleUtils.h"
#include "graph/PrefabFactory.h"
#include "project/Project.h"
#include "project/TracksFileReader.h"
#include "project/TracksFileWriter.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/patch/ArrangementRestore.h"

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

    auto& project = *Project::getInstance();
    project.audioFiles.clear();
    ArrangementRestore::applyAudioSide (tree);

    {
        TrackNavigator navigator;
        auto& catalogue = *PrefabFactory::getInstance();
        catalogue.reset();
        catalogue.trackNavigator = &navigator;
        Module root ("Root");

        for (int k = 0; k < 3; ++k)
            root.modules->push_back (catalogue.getPrefab (48, 44100.0f, 512));

        try
        {
            TracksFileReader reader (navigator, root, nullptr, 44100.0);
            reader.restore (tree);
        }
        catch (const std::exception&)
        {
            // An unreadable audio file fails the open: a reported failure, no finding.
        }

        TracksFileReader::readMarkers (tree.getChildWithName ("Markers"));
        navigator.getConfiguration();

        for (auto* module : *root.modules)
            if (auto* bridge = dynamic_cast<TrackIn*> (module))
                bridge->bindTrack (nullptr);

        navigator.clearTracks();
        catalogue.trackNavigator = nullptr;
    }

    project.audioFiles.clear();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    return 0;
}
