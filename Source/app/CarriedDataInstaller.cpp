/*
 * Copies the folders and plug-in bundles lying beside the executable to the user's folders,
 * skipping what is already there. installAll() picks the sources and targets, installFolder() and
 * installBundles() decide whether a target may be written, and both leave the copying to
 * copyIntoPlace(). Failures are logged and do not stop the remaining items, and a skipped item is
 * tried again on the next call if its target is still free.
 */
#include "app/CarriedDataInstaller.h"

juce::File CarriedDataInstaller::getCarriedDataRoot()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
}

bool CarriedDataInstaller::copyIntoPlace (const juce::File& source, const juce::File& target)
{
    // A sibling shares the target's parent folder, so the final move can be a plain rename.
    // "macros" is staged as ".macros.installing"; a staged bundle no longer ends in its plug-in
    // extension.
    const auto staging = target.getSiblingFile ("." + target.getFileName() + ".installing");

    // Whatever an interrupted earlier copy left behind goes first.
    if (staging.exists() && ! staging.deleteRecursively())
        return false;

    if (! source.copyDirectoryTo (staging))
    {
        staging.deleteRecursively();
        return false;
    }

    // An empty target folder gives way to the complete copy.
    if (target.isDirectory() && ! target.deleteFile())
    {
        staging.deleteRecursively();
        return false;
    }

    if (! staging.moveFileTo (target))
    {
        staging.deleteRecursively();
        return false;
    }

    return true;
}

bool CarriedDataInstaller::installFolder (const juce::File& source, const juce::File& target)
{
    if (! source.isDirectory())
        return false;

    if (target.exists())
    {
        if (! target.isDirectory())
            return false;

        // Hidden entries count: a folder holding only a hidden file is the user's.
        if (juce::RangedDirectoryIterator (target, false, "*", juce::File::findFilesAndDirectories) != juce::RangedDirectoryIterator())
            return false;
    }

    // The result needs no check: without the parent the copy fails and is logged as such.
    target.getParentDirectory().createDirectory();
    const auto ok = copyIntoPlace (source, target);
    juce::Logger::writeToLog ("Bootstrap: " + source.getFullPathName() + " -> " + target.getFullPathName()
                              + (ok ? " (ok)" : " (FAILED)"));
    return ok;
}

int CarriedDataInstaller::installBundles (const juce::File& sourceKind, const juce::String& extension, const juce::File& targetFolder)
{
    if (! sourceKind.isDirectory())
        return 0;

    if (! targetFolder.isDirectory() && ! targetFolder.createDirectory())
    {
        juce::Logger::writeToLog ("Bootstrap-Plugin: cannot create " + targetFolder.getFullPathName());
        return 0;
    }

    int installed = 0;

    // Looks at folders directly inside sourceKind, so a plug-in that is a single file is not
    // picked up.
    for (const auto& entry : juce::RangedDirectoryIterator (sourceKind, false, "*" + extension, juce::File::findDirectories))
    {
        const auto bundle = entry.getFile();
        const auto target = targetFolder.getChildFile (bundle.getFileName());

        // An installed plug-in is never replaced, whatever its version.
        if (target.exists())
            continue;

        const auto ok = copyIntoPlace (bundle, target);
        // Counts completed copies alone: of three bundles with one present and one failing, the
        // result is 1.
        installed += ok ? 1 : 0;
        juce::Logger::writeToLog ("Bootstrap-Plugin: " + bundle.getFileName() + " -> " + target.getFullPathName()
                                  + (ok ? " (ok)" : " (FAILED)"));
    }

    return installed;
}

void CarriedDataInstaller::installAll (const juce::File& root, const juce::File& userFolder,
                                       const juce::File& vst3Folder, const juce::File& lv2Folder)
{
    userFolder.createDirectory();

    const auto initialData = root.getChildFile ("InitialData");

    if (initialData.isDirectory())
    {
        // The two folders are judged separately, so a filled "macros" does not keep a missing
        // "modules" from being installed.
        installFolder (initialData.getChildFile ("macros"), userFolder.getChildFile ("macros"));
        installFolder (initialData.getChildFile ("modules"), userFolder.getChildFile ("modules"));
    }

    const auto initialPlugins = root.getChildFile ("InitialPlugins");

    if (initialPlugins.isDirectory())
    {
        installBundles (initialPlugins.getChildFile ("VST3"), ".vst3", vst3Folder);
        installBundles (initialPlugins.getChildFile ("LV2"), ".lv2", lv2Folder);
    }
}
