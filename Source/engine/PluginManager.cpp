/*
 * Registers the plug-in formats, gathers the names offered for selection and runs the dialog in
 * which the known list is edited. Names and known list are filled separately from the same
 * description folder, the list only when the dialog first opens. The sorted copy of the names is
 * frozen on first use, so names have to be added before that. Closing the dialog starts a callback
 * that writes the list back to the folder and the dialog's settings to plugin.properties; the
 * names held in memory stay as they were.
 */
#include "engine/PluginManager.h"

#include "engine/PluginDescriptionFolder.h"
#include "engine/SubprocessPluginScanner.h"
#include "project/AtomicFileWriter.h"
#include "project/CheckedPropertiesFile.h"
#include "project/UserFolder.h"
#include "ui/main/PluginManagerDialog.h"

JUCE_IMPLEMENT_SINGLETON (PluginManager)

PluginManager::PluginManager() : formatManager (std::make_unique<juce::AudioPluginFormatManager>())
{
    formatManager->addDefaultFormats();  // VST3 and LV2 here
}

PluginManager::~PluginManager()
{
    if (knownList != nullptr)
        knownList->clear();

    knownList.reset();
    sortedNames.reset();
    formatManager.reset();
    clearSingletonInstance();
}

// Appends without looking for duplicates, so a second call would list each name from the folder
// twice.
void PluginManager::addNamesFromDescriptionFolder()
{
    for (const auto& description : PluginDescriptionFolder::read (PluginDescriptionFolder::getFolder()))
        pluginNames.add (description.name);
}

const juce::StringArray& PluginManager::getPlugins()
{
    if (sortedNames == nullptr)
    {
        sortedNames = std::make_unique<juce::StringArray> (pluginNames);
        sortedNames->sort (true);
    }

    return *sortedNames;
}

juce::DialogWindow* PluginManager::scanPlugins()
{
    // The files are read only while no list exists. Later openings continue with the list in
    // memory, so a description file changed by hand in between is not seen and is overwritten on
    // closing.
    if (knownList == nullptr)
    {
        knownList = std::make_shared<juce::KnownPluginList>();

        for (const auto& description : PluginDescriptionFolder::read (PluginDescriptionFolder::getFolder()))
            knownList->addType (description);
    }

    knownList->setCustomScanner (std::make_unique<SubprocessPluginScanner>());

    const auto userFolder = wirebank::getUserFolder();
    // Saved by the application's writer when the dialog closes, not by JUCE.
    juce::PropertiesFile::Options propertyOptions;
    propertyOptions.doNotSave = true;
    const auto propertiesFile = userFolder.getChildFile ("plugin.properties");
    // The list component gets a bare pointer to this object. The close callback holds a shared
    // copy, which keeps the settings alive after this method has returned.
    std::shared_ptr<juce::PropertiesFile> properties = wirebank::openCheckedPropertiesFile (propertiesFile, propertyOptions);

    auto listComponent = std::make_unique<juce::PluginListComponent> (*formatManager, *knownList,
                                                                      userFolder.getChildFile ("plugin_scan_crashlog"),
                                                                      properties.get(), true);

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Plugin Manager";
    options.dialogBackgroundColour = PluginManagerDialog::kBgColour;
    options.content.setOwned (new PluginManagerDialog (*knownList, std::move (listComponent)));
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = false;
    options.resizable = true;
    options.useBottomRightCornerResizer = true;

    auto* window = options.launchAsync();

    const auto folder = PluginDescriptionFolder::getFolder();
    juce::ModalComponentManager::getInstance()->attachCallback (window, juce::ModalCallbackFunction::create (
        [list = knownList, folder, properties, propertiesFile] (int)
        {
            // getTypes copies the entries under the list's own lock.
            PluginDescriptionFolder::write (folder, list->getTypes());

            if (properties->needsToBeSaved())
            {
                const auto xml = properties->createXml ("PROPERTIES");

                if (const auto written = wirebank::AtomicFileWriter::writeXml (propertiesFile, *xml); written.failed())
                    juce::Logger::writeToLog ("PluginManager: " + written.getErrorMessage());

                // Cleared after a failed write too; the failure is only logged.
                properties->setNeedsToBeSaved (false);
            }
        }));

    return window;
}

//==============================================================================
PluginManager::PluginWindow::PluginWindow (const juce::String& title, juce::Colour background, int buttons)
    : juce::DocumentWindow (title, background, buttons)
{
}

void PluginManager::PluginWindow::closeButtonPressed()
{
    // Without a handler the button does nothing.
    if (onClose)
        onClose();
}
