/*
 * Lets the user browse a folder as a sorted table or as a tree, filter it by text, listen to audio
 * files and pick one. The model holds the current folder and the file list, scans in the
 * background and reports through two callbacks; when a scan ends, the filter is applied again and
 * the visible view refreshed. The mode and the filter text together decide which view is shown. A
 * double click in the table either changes the folder or stores the chosen file and notifies the
 * change listeners. The folder and mode are saved on destruction and read back by restoreState.
 */
#include "ui/widgets/ExtendedFileBrowser.h"

#include "modules/sound/dsp/Sampler.h"
#include "project/AtomicFileWriter.h"
#include "project/Project.h"
#include "project/UserFolder.h"
#include "project/XmlWellFormedness.h"
#include "ui/widgets/FileTreeItem.h"

namespace
{
    const juce::Colour browserBackground (0xff1a1a1a);
}

// The model may be null, so each use of it as the file source is guarded; the browser does not
// delete it.
ExtendedFileBrowser::ExtendedFileBrowser (const juce::File&, const juce::WildcardFileFilter*, FileBrowserModel* browserModel)
    : model (browserModel)
{
    table = std::make_unique<juce::TableListBox> (juce::String(), model);
    table->getHeader().addColumn ("File", 1, 350, 30, -1);
    table->getHeader().addColumn ("Size", 2, 50, 30, -1);

    juce::Array<juce::File> roots;
    juce::File::findFileSystemRoots (roots);

    for (int i = 0; i < roots.size(); ++i)
    {
        auto button = std::make_unique<juce::TextButton> (roots[i].getFileName());
        // The caption may be empty or shortened, so the full path travels in the component ID,
        // from which buttonClicked builds the folder.
        button->setComponentID (roots[i].getFullPathName());
        button->setBounds (35 * i, 0, 30, 20);
        button->addListener (this);
        addAndMakeVisible (*button);
        // The plain pointer must be taken before the move, which leaves button null. rootButtons
        // owns the buttons; the list just refers to them.
        rootButtonList.push_back (button.get());
        rootButtons.push_back (std::move (button));
    }

    // STOP shares the lists with the root buttons, and buttonClicked tells it apart by its
    // caption, so the two texts must stay equal. With three roots it sits at x 105 and the mode
    // button at 145.
    auto stop = std::make_unique<juce::TextButton> ("STOP");
    stop->setBounds (35 * roots.size(), 0, 35, 20);
    stop->addListener (this);
    addAndMakeVisible (*stop);
    rootButtonList.push_back (stop.get());
    rootButtons.push_back (std::move (stop));

    modeButton = std::make_unique<juce::TextButton> ("Tree");
    modeButton->setBounds (35 * roots.size() + 40, 0, 50, 20);
    modeButton->addListener (this);
    addAndMakeVisible (*modeButton);

    listViewport = std::make_unique<juce::Viewport>();
    // false leaves ownership with the table pointer; otherwise the viewport would delete the table
    // as well.
    listViewport->setViewedComponent (table.get(), false);
    listViewport->setTopLeftPosition (0, 25);
    addAndMakeVisible (*listViewport);

    treeView = std::make_unique<juce::TreeView>();
    treeView->setColour (juce::TreeView::backgroundColourId, browserBackground);
    treeView->setDefaultOpenness (false);
    treeView->setRootItemVisible (true);
    addChildComponent (*treeView);

    // true also delivers events from nested children, so clicks on rows reach the mouse methods
    // below.
    table->addMouseListener (this, true);
    treeView->addMouseListener (this, true);

    if (model != nullptr)
    {
        // The callbacks hold a weak reference and do nothing once the browser is gone. Setting
        // them replaces earlier ones, so a model reports to one browser at a time.
        juce::WeakReference<ExtendedFileBrowser> weak (this);
        model->onScanFinished = [weak] { if (weak != nullptr) weak->scanFinished(); };
        model->onScanStarted = [weak] { if (weak != nullptr) weak->scanStarted(); };
    }

    filterLabel = std::make_unique<juce::Label> (juce::String(), "Filter");
    filterLabel->setColour (juce::Label::textColourId, juce::Colours::white);
    filterLabel->setFont (juce::Font (11.0f));
    addAndMakeVisible (*filterLabel);

    filterEditor = std::make_unique<juce::TextEditor>();
    filterEditor->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff2a2a2a));
    filterEditor->setColour (juce::TextEditor::textColourId, juce::Colours::white);
    filterEditor->setColour (juce::TextEditor::outlineColourId, juce::Colour (0x804d9eff));
    filterEditor->setTextToShowWhenEmpty ("type to filter samples...", juce::Colours::grey);
    filterEditor->onTextChange = [this] { setFilterText (filterEditor->getText()); };
    filterEditor->onEscapeKey = [this] { clearFilter(); };
    addAndMakeVisible (*filterEditor);

    // The bar keeps a reference to progress and reads it by itself, so that member has to outlive
    // the bar.
    progressBar = std::make_unique<juce::ProgressBar> (progress);
    progressBar->setPercentageDisplay (false);
    addChildComponent (*progressBar);

    statusLabel = std::make_unique<juce::Label>();
    statusLabel->setColour (juce::Label::textColourId, juce::Colours::white);
    statusLabel->setFont (juce::Font (11.0f));
    statusLabel->setJustificationType (juce::Justification::centredRight);
    addChildComponent (*statusLabel);

    cancelButton = std::make_unique<juce::TextButton> ("Cancel");
    cancelButton->addListener (this);
    addChildComponent (*cancelButton);
}

// Saves first, while the model and mode can still be read. The callbacks are then cleared because
// the model may live on, and the root item is detached before it is freed, since TreeView does not
// own it.
ExtendedFileBrowser::~ExtendedFileBrowser()
{
    saveState();
    stopTimer();

    if (model != nullptr)
    {
        model->onScanStarted = nullptr;
        model->onScanFinished = nullptr;
    }

    treeView->setRootItem (nullptr);
    rootItem = nullptr;
}

juce::File ExtendedFileBrowser::getStateFile()
{
    return wirebank::getUserFolder().getChildFile ("state.xml");
}

// Writes one File entry with the folder and the mode. A failure is logged and returned as false;
// without a model the folder is stored as empty text.
bool ExtendedFileBrowser::saveState() const
{
    juce::ValueTree state ("SavedState");
    juce::ValueTree file ("File");
    file.setProperty ("lastDirectory", model != nullptr ? model->currentDir : juce::String(), nullptr);
    file.setProperty ("browserMode", mode == tree ? "tree" : "flat", nullptr);
    state.appendChild (file, nullptr);

    const auto target = getStateFile();

    const auto xml = state.createXml();
    const auto written = xml != nullptr ? wirebank::AtomicFileWriter::writeXml (target, *xml)
                                        : juce::Result::fail ("The browser state could not be written as XML.");

    if (written.wasOk())
        return true;

    juce::Logger::writeToLog ("Could not write the browser state: " + written.getErrorMessage());
    return false;
}

// A missing file leaves the present state alone without a message, an unreadable one does so with
// a log entry. Otherwise the first child element is used, whatever its name.
void ExtendedFileBrowser::restoreState()
{
    const auto file = getStateFile();

    if (! file.existsAsFile())
        return;

    const auto read = wirebank::readXmlFile (file, 64);

    if (read.result.failed())
    {
        juce::Logger::writeToLog ("Browser state ignored, " + read.result.getErrorMessage() + ": " + file.getFullPathName());
        return;
    }

    const auto* entry = read.xml->getFirstChildElement();

    if (entry == nullptr)
        return;

    // The path is tested before use because juce::File expects an absolute one.
    auto folder = juce::File (juce::File::isAbsolutePath (entry->getStringAttribute ("lastDirectory"))
                                  ? entry->getStringAttribute ("lastDirectory")
                                  : juce::String());

    // A missing or relative path gives an empty current folder.
    if (model != nullptr)
        model->setCurrentDir (&folder);

    // Any value other than "tree", or none, selects the flat list.
    setMode (entry->getStringAttribute ("browserMode", "flat") == "tree" ? tree : flat);
}

void ExtendedFileBrowser::setMode (Mode newMode)
{
    mode = newMode;
    // The caption names the mode a click would switch to, not the current one.
    const auto caption = mode == tree ? "Flat" : "Tree";

    if (mode == tree)
    {
        rebuildTree();
        listViewport->setVisible (false);
        treeView->setVisible (true);
    }
    else
    {
        treeView->setVisible (false);
        listViewport->setVisible (true);
    }

    if (modeButton->getButtonText() != caption)
        modeButton->setButtonText (caption);

    resized();
}

// The filter works on the model's list, so any filter text brings up the table even in tree mode.
// mode itself stays unchanged, and clearing the text brings the tree back, newly built with just
// its root opened.
void ExtendedFileBrowser::applyFilter()
{
    if (model != nullptr)
    {
        // The filter must be set before rebuildSorted and the table updated afterwards, or it
        // would show rows of the old list.
        model->filter = filterText.trim();
        model->rebuildSorted();
    }

    table->updateContent();
    table->repaint();

    if (filterText.isNotEmpty() || mode == flat)
    {
        treeView->setVisible (false);
        listViewport->setVisible (true);
    }
    else
    {
        listViewport->setVisible (false);
        treeView->setVisible (true);
        rebuildTree();
    }
}

void ExtendedFileBrowser::setFilterText (const juce::String& text)
{
    filterText = text.trim();
    applyFilter();
}

void ExtendedFileBrowser::clearFilter()
{
    // Without dontSendNotification the editor would call setFilterText and the filter would be
    // applied twice.
    filterEditor->setText ({}, juce::dontSendNotification);
    filterText = {};
    applyFilter();
}

void ExtendedFileBrowser::rebuildTree()
{
    // The view must let go of the old root before that item is deleted, or it would hold a
    // dangling pointer.
    treeView->setRootItem (nullptr);
    rootItem = nullptr;

    const auto path = model != nullptr ? model->currentDir : juce::String();
    auto folder = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();

    // An empty or relative path, or a folder that no longer exists, falls back to the user's home
    // folder.
    if (path.isEmpty() || ! folder.isDirectory())
        folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    rootItem = std::make_unique<FileTreeItem> (folder, this);
    treeView->setRootItem (rootItem.get());
    rootItem->setOpen (true);
}

// Matches parts of the extension, so "aif" accepts both .aif and .aiff. Directories and names that
// begin with a dot are refused.
bool ExtendedFileBrowser::isPreviewable (const juce::File& file)
{
    if (file.isDirectory() || file.getFileNameWithoutExtension().startsWithChar ('.'))
        return false;

    const auto extension = file.getFileExtension().toLowerCase();
    return extension.contains ("wav") || extension.contains ("mp3") || extension.contains ("aif") || extension.contains ("ogg");
}

void ExtendedFileBrowser::stopPreview()
{
    if (auto* project = Project::getInstance())
        if (auto* sampler = project->previewSampler)
            sampler->playing = false;
}

// Stops the old sound before anything else, so a missing or unreadable file leaves silence.
// Loading errors are logged and not passed on.
void ExtendedFileBrowser::preview (const juce::File& file)
{
    stopPreview();

    auto* project = Project::getInstance();
    auto* sampler = project != nullptr ? project->previewSampler : nullptr;

    if (sampler == nullptr || ! file.existsAsFile())
        return;

    // The audio callback stopped mixing the sampler above; the new sample is
    // published to it atomically by loadSample.
    try
    {
        sampler->loadSample (file);
    }
    catch (const std::exception& error)
    {
        juce::Logger::writeToLog ("Preview of " + file.getFullPathName() + " failed: " + error.what());
        return;
    }

    // The position is reset before playing is set, so playback does not begin at the old position.
    sampler->position = 0;
    sampler->playing = true;
}

// Row 0 stands for the parent folder, so row 3 is files[2]. No selection, row 0 or a row past the
// end gives an empty File.
juce::File ExtendedFileBrowser::selectedListFile() const
{
    const auto row = table->getSelectedRow();

    if (model == nullptr || row < 1 || ! juce::isPositiveAndBelow (row - 1, (int) model->files.size()))
        return {};

    return model->files[(size_t) row - 1];
}

void ExtendedFileBrowser::chooseFile (const juce::File& file)
{
    // Stored before the message goes out, because listeners are called later and need the file by
    // then. Two quick choices can arrive as one message, with the second file.
    chosenFile = std::make_unique<juce::File> (file);
    sendChangeMessage();
}

// Row 0 or below goes to the parent folder; at the top of a drive, JUCE returns the same folder
// again. Entries deleted since the scan are ignored.
void ExtendedFileBrowser::openRow (int row)
{
    if (model == nullptr)
        return;

    if (row <= 0)
    {
        auto parent = juce::File (model->currentDir).getParentDirectory();
        model->setCurrentDir (&parent);
        return;
    }

    if (! juce::isPositiveAndBelow (row - 1, (int) model->files.size()))
        return;

    auto file = model->files[(size_t) row - 1];

    if (! file.exists())
        return;

    if (file.isDirectory())
        model->setCurrentDir (&file);
    else
        chooseFile (file);
}

void ExtendedFileBrowser::mouseDown (const juce::MouseEvent&)
{
    // Taking the focus on a click is what lets focusLost stop the preview when the user moves
    // elsewhere.
    grabKeyboardFocus();

    if (! isListShown())
        return;

    const auto file = selectedListFile();

    if (file.existsAsFile() && isPreviewable (file))
        preview (file);
}

void ExtendedFileBrowser::mouseDoubleClick (const juce::MouseEvent&)
{
    // With nothing selected the row is -1, raised to 0, so the double click opens the parent
    // folder.
    if (isListShown())
        openRow (juce::jmax (0, table->getSelectedRow()));
}

void ExtendedFileBrowser::mouseDrag (const juce::MouseEvent&)
{
    // Drag events keep arriving while the mouse moves; the flag prevents a second system drag
    // before the first has ended.
    if (! juce::ModifierKeys::getCurrentModifiersRealtime().isAltDown() || externalDragActive)
        return;

    juce::File file;

    if (isListShown())
        file = selectedListFile();
    else if (auto* item = dynamic_cast<FileTreeItem*> (treeView->getSelectedItem (0)))
        file = item->file;

    if (! file.existsAsFile())
        return;

    externalDragActive = true;
    juce::WeakReference<ExtendedFileBrowser> weak (this);
    // false lets the target copy the file but not move it. The end of the drag may come after the
    // browser is gone, hence the weak reference.
    performExternalDragDropOfFiles ({ file.getFullPathName() }, false, this, [weak]
    {
        if (weak != nullptr)
            weak->externalDragActive = false;
    });
}

void ExtendedFileBrowser::focusLost (FocusChangeType)
{
    stopPreview();
}

void ExtendedFileBrowser::paint (juce::Graphics& g)
{
    g.fillAll (browserBackground);
}

void ExtendedFileBrowser::resized()
{
    // Takes on the parent's size. setSize calls this method again, and the comparison ends that
    // recursion once the sizes match.
    if (auto* parent = getParentComponent())
        if (getWidth() != parent->getWidth() || getHeight() != parent->getHeight())
            setSize (parent->getWidth(), parent->getHeight());

    const auto w = getWidth(), h = getHeight();
    filterLabel->setBounds (4, 25, 36, 22);
    // The editor keeps a 4-pixel right margin and is at least 40 wide: a width of 300 gives 256.
    filterEditor->setBounds (40, 25, juce::jmax (w, 84) - 44, 22);

    if (showingScanProgress)
    {
        // The minimum of 290 leaves the progress bar 40 pixels. At width 400 the bar spans x 80 to
        // 230 and the status text 236 to 396.
        const auto wide = juce::jmax (w, 290);
        cancelButton->setBounds (4, 51, 70, 22);
        progressBar->setBounds (80, 51, wide - 250, 22);
        statusLabel->setBounds (wide - 164, 51, 160, 22);
    }

    const auto top = showingScanProgress ? 77 : 51;
    listViewport->setBounds (0, top, w, juce::jmax (0, h - top));
    treeView->setBounds (0, top, w, juce::jmax (0, h - top));
    table->setSize (w, juce::jmax (0, h - top - 5));
}

void ExtendedFileBrowser::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (model != nullptr)
        model->rebuildSorted();

    table->updateContent();

    if (mode == tree)
        rebuildTree();
}

void ExtendedFileBrowser::buttonClicked (juce::Button* button)
{
    if (button == modeButton.get())
    {
        setMode (mode == flat ? tree : flat);
    }
    else if (button == cancelButton.get())
    {
        // Only asks the scan to stop and does not wait. The row is hidden at once, so a later
        // scanFinished finds nothing to hide and just applies the filter.
        if (model != nullptr)
            model->signalThreadShouldExit();

        if (showingScanProgress)
            hideScanRow();

        clearFilter();
    }
    else if (button->getButtonText() != "STOP")
    {
        auto root = juce::File (button->getComponentID());

        if (model != nullptr)
            model->setCurrentDir (&root);
    }
    else
    {
        stopPreview();
    }
}

void ExtendedFileBrowser::scanStarted()
{
    // A second start while the row is showing changes nothing.
    if (showingScanProgress)
        return;

    showingScanProgress = true;
    // A negative value makes the JUCE bar show activity without a percentage; the timer updates
    // the file count every 150 ms instead.
    progress = -1.0;
    progressBar->setVisible (true);
    statusLabel->setText ("Scanning...", juce::dontSendNotification);
    statusLabel->setVisible (true);
    cancelButton->setVisible (true);
    startTimer (150);
    resized();
}

void ExtendedFileBrowser::timerCallback()
{
    if (model != nullptr)
        statusLabel->setText ("Scanning... " + juce::String (model->scannedCount.load()) + " files", juce::dontSendNotification);
}

void ExtendedFileBrowser::hideScanRow()
{
    // Must be cleared before resized, which uses the flag to move the views up from y 77 to 51.
    showingScanProgress = false;
    stopTimer();
    progressBar->setVisible (false);
    statusLabel->setVisible (false);
    cancelButton->setVisible (false);
    resized();
}

void ExtendedFileBrowser::scanFinished()
{
    if (showingScanProgress)
        hideScanRow();

    applyFilter();
}
