#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace wirebank
{

/** A juce::PropertiesFile whose XML file is first read by the application's
    checked reader. JUCE's own reader descends once per element, so a hostile
    file nested deep enough would end the process; such a file (or a damaged
    one) is logged, moved aside to "<name>.damaged" for the user to inspect,
    and the properties start from their defaults. Message thread. */
std::unique_ptr<juce::PropertiesFile> openCheckedPropertiesFile (const juce::File& file,
                                                                 const juce::PropertiesFile::Options& options = {});

} // namespace wirebank
