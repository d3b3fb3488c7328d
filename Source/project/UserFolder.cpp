/*
 * Looks the folder up on each call and returns its path whether or not creating it worked, so
 * callers must test for it themselves.
 */
#include "project/UserFolder.h"

namespace wirebank
{

juce::File getUserFolder()
{
    auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".Wirebank");

    if (! folder.isDirectory())
    {
        const auto result = folder.createDirectory();

        if (result.failed())
            juce::Logger::writeToLog ("Could not create " + folder.getFullPathName() + ": " + result.getErrorMessage());
    }

    return folder;
}

} // namespace wirebank
