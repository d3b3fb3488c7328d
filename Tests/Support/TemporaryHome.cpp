/*
 * Points HOME at a fresh directory for the object's lifetime, then restores or unsets it and
 * deletes the directory. HOME belongs to the whole process, so overlapping objects must end in
 * reverse order.
 */
#include "Support/TemporaryHome.h"

#include <cstdlib>

ScopedTemporaryHome::ScopedTemporaryHome()
{
    if (const char* current = std::getenv ("HOME"))
    {
        hadHome = true;
        previousHome = current;
    }

    home = juce::File::createTempFile ("wirebank-home");
    home.createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
}

ScopedTemporaryHome::~ScopedTemporaryHome()
{
    if (hadHome)
        ::setenv ("HOME", previousHome.toRawUTF8(), 1);
    else
        ::unsetenv ("HOME");

    home.deleteRecursively();
}

juce::String ScopedTemporaryHome::listContents() const
{
    juce::StringArray paths;
    for (const auto& entry : home.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
        paths.add (entry.getRelativePathFrom (home) + (entry.isDirectory() ? "/" : ""));

    // Directory order is not fixed; sorting lets equal contents give equal text.
    paths.sort (false);
    return paths.joinIntoString ("\n");
}
