#include "app/docking/DockLayoutStore.h"

#include "app/docking/DockManager.h"
#include "project/UserFolder.h"
#include "project/XmlWellFormedness.h"

namespace docking
{

DockLayoutStore::DockLayoutStore (juce::File layoutFile) : file (std::move (layoutFile)) {}

juce::File DockLayoutStore::getDefaultFile()
{
    return wirebank::getUserFolder().getChildFile ("layout.xml");
}

bool DockLayoutStore::restore (DockManager& manager) const
{
    if (! file.existsAsFile())
        return false;

    const auto text = file.loadFileAsString();
    const auto check = wirebank::checkWellFormedXml (text, maxNestingDepth);

    if (check.failed())
    {
        juce::Logger::writeToLog ("Dock layout ignored, " + check.getErrorMessage() + ": " + file.getFullPathName());
        return false;
    }

    const auto xml = juce::parseXML (text);

    if (xml == nullptr || ! xml->hasTagName (ids::Layout.toString()))
        return false;

    return manager.restoreLayout (juce::ValueTree::fromXml (*xml));
}

bool DockLayoutStore::save (DockManager& manager) const
{
    if (resetRequested)
        return false;

    const auto xml = manager.saveLayout().createXml();

    // Written to a temporary file and renamed over the old one.
    if (xml != nullptr && file.getParentDirectory().createDirectory() && xml->writeTo (file))
        return true;

    juce::Logger::writeToLog ("Could not write the dock layout to " + file.getFullPathName());
    return false;
}

void DockLayoutStore::reset()
{
    resetRequested = true;

    if (file.exists() && ! file.deleteFile())
        juce::Logger::writeToLog ("Could not delete the dock layout " + file.getFullPathName());
}

} // namespace docking
