/*
 * Moves the dock arrangement between DockManager's ValueTree and an XML file. restore() gives the
 * manager a tree only after the file has been parsed and its root tag checked. save() goes the
 * other way until reset() blocks it.
 */
#include "app/docking/DockLayoutStore.h"

#include "app/docking/DockManager.h"
#include "project/AtomicFileWriter.h"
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

    const auto read = wirebank::readXmlFile (file, maxNestingDepth);

    if (read.result.failed())
    {
        juce::Logger::writeToLog ("Dock layout ignored, " + read.result.getErrorMessage() + ": " + file.getFullPathName());
        return false;
    }

    if (! read.xml->hasTagName (ids::Layout.toString()))
        return false;

    return manager.restoreLayout (juce::ValueTree::fromXml (*read.xml));
}

bool DockLayoutStore::save (DockManager& manager) const
{
    if (resetRequested)
        return false;

    const auto xml = manager.saveLayout().createXml();

    const auto folder = file.getParentDirectory().createDirectory();
    // The first failure is the one reported: no XML, then no folder, then a failed write. The file
    // is touched only when the first two steps succeeded.
    const auto written = xml == nullptr ? juce::Result::fail ("The dock layout could not be written as XML.")
                         : folder.failed() ? folder
                         : wirebank::AtomicFileWriter::writeXml (file, *xml);

    if (written.wasOk())
        return true;

    juce::Logger::writeToLog ("Could not write the dock layout: " + written.getErrorMessage());
    return false;
}

void DockLayoutStore::reset()
{
    // Set before the deletion and kept even if that fails, so a later save() writes nothing either
    // way.
    resetRequested = true;

    if (file.exists() && ! file.deleteFile())
        juce::Logger::writeToLog ("Could not delete the dock layout " + file.getFullPathName());
}

} // namespace docking
