/*
 * Hands each plug-in scan to a worker process through the coordinator and turns the XML reply into
 * plug-in descriptions. An unanswered request returns false and adds nothing; the worker is ended
 * when the whole scan finishes.
 */
#include "engine/SubprocessPluginScanner.h"

#include "engine/PluginScanProtocol.h"
#include "project/XmlWellFormedness.h"

SubprocessPluginScanner::SubprocessPluginScanner() : coordinator (std::make_unique<Coordinator>()) {}

SubprocessPluginScanner::~SubprocessPluginScanner() = default;

bool SubprocessPluginScanner::findPluginTypesFor (juce::AudioPluginFormat& format,
                                                  juce::OwnedArray<juce::PluginDescription>& result,
                                                  const juce::String& fileOrIdentifier)
{
    juce::String payload;
    const auto answered = coordinator->runRequest (PluginScanProtocol::makeScanRequest (format.getName(), fileOrIdentifier),
                                                   PluginScanProtocol::scanTimeLimitMs,
                                                   [this] { return shouldExit(); },
                                                   payload);
    if (answered)
        addDescriptionsFrom (payload, result);

    return answered;
}

void SubprocessPluginScanner::scanFinished()
{
    coordinator->endWorker();
}

void SubprocessPluginScanner::addDescriptionsFrom (const juce::String& payload, juce::OwnedArray<juce::PluginDescription>& result)
{
    // An empty reply adds no types, yet findPluginTypesFor() still returns true, as it reports the
    // answer and not the number of types.
    if (payload.isEmpty())
        return;

    const auto xml = wirebank::readXml (payload).xml;

    if (xml == nullptr)
        return;

    for (auto* child : xml->getChildIterator())
    {
        juce::PluginDescription description;
        // Elements that do not load as plug-in descriptions are skipped without dropping the
        // others.
        if (description.loadFromXml (*child))
            result.add (std::make_unique<juce::PluginDescription> (description));
    }
}
