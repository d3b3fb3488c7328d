/*
 * Builds the toolbar and keeps it in step with the piano roll below it. The constructor fills the
 * choosers, copies the roll's present settings into the controls and hangs a small callback on
 * each; from then on a control writes to the roll, and a tool change made in the roll comes back
 * through onToolChanged. The two drop-down menus are made afresh at each opening, so their items
 * reflect the selection at that moment, and the chosen item id is handed to a separate method.
 * paint and resized share one strip height, so the painted bar and the controls on it stay
 * aligned.
 */
#include "ui/midi/PianoRollEditor.h"

#include "ui/midi/Scales.h"

#include <cmath>

namespace
{
constexpr int stripHeight = 32;

// One top-level entry of the Patterns menu. The order of subMenus, and of the pattern numbers
// inside each, is the order shown on screen.
struct PatternGroup
{
    const char* name;
    std::vector<std::pair<const char*, std::vector<int>>> subMenus;   // sub-menu, patterns
};

// The table is built once, on the first call, and lives until the program ends, so callers may
// hold the reference. A pattern missing from it cannot be picked from the menu.
const std::vector<PatternGroup>& patternGroups()
{
    using P = PatternGenerator::Pattern;
    static const std::vector<PatternGroup> groups {
        { "Drums", { { "Foundational", { P::fourToTheFloor, P::eighthHiHat, P::sixteenthHiHat, P::backbeat, P::snareRoll, P::drumFill } },
                     { "Hip-Hop / Trap", { P::boomBap, P::trap } },
                     { "House / Techno", { P::houseGroove, P::technoBeat, P::techHouse, P::discoGroove } },
                     { "Trance / EDM", { P::tranceBeat } },
                     { "Drum & Bass", { P::dnbBreak, P::liquidDnb } },
                     { "Dubstep / Bass", { P::halfTimeDubstep } },
                     { "Hardstyle", { P::hardstyleKick } },
                     { "World / Latin", { P::reggaeton } } } },
        { "Melodic", { { "Bass", { P::octaveBass, P::subBassDrone, P::acidBassline, P::reeseBass } },
                       { "Lead / Arp", { P::ascendingArpeggio, P::descendingArpeggio, P::tranceGate, P::pluckStab } } } },
        { "Chord Progressions", { { "Pop / Foundation", { P::axis, P::fifties, P::popSimple, P::sadPop } },
                                  { "Trance / EDM", { P::tranceEpic, P::minorTrance } },
                                  { "House", { P::deepHouseVamp } },
                                  { "Jazz / Modal", { P::jazzySevenths, P::jazzCadence, P::andalusian } } } },
    };
    return groups;
}
} // namespace

PianoRollEditor::PianoRollEditor (MidiRegion* region, double sampleRate)
    : pianoRoll (region, sampleRate)
{
    addAndMakeVisible (pianoRoll);

    // Pairs each button with its tool so that one loop can set them all up. A new tool needs a row
    // here, a line in showToolOn and a place in resized.
    const std::pair<juce::TextButton*, int> tools[] { { &selectButton, PianoRollComponent::Select }, { &pencilButton, PianoRollComponent::Pencil },
                                                      { &eraserButton, PianoRollComponent::Eraser }, { &velocityButton, PianoRollComponent::Velocity },
                                                      { &splitButton, PianoRollComponent::Split } };

    for (auto [button, tool] : tools)
    {
        button->setClickingTogglesState (true);
        // Buttons of one parent that share a group id release each other, so a click leaves just
        // one tool down.
        button->setRadioGroupId (1);
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff2c2c2c));
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff4a8edc));
        button->setColour (juce::TextButton::textColourOffId, juce::Colours::lightgrey);
        button->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        // The tool is copied into the lambda because the loop variable is gone by the time the
        // button is clicked.
        button->onClick = [this, t = tool] { pianoRoll.setTool ((PianoRollComponent::Tool) t); };
        addAndMakeVisible (button);
    }

    for (auto* label : { &gridLabel, &scaleLabel })
    {
        label->setColour (juce::Label::textColourId, juce::Colours::lightgrey);
        label->setJustificationType (juce::Justification::centredRight);
    }

    addAndMakeVisible (gridLabel);
    gridChooser.addItem ("1/1 (whole)", 1);
    gridChooser.addItem ("1/2 (half)", 2);

    // The item id is the division itself, which lets onChange work out the size without a table.
    for (int division : { 4, 8, 16, 32 })
        gridChooser.addItem ("1/" + juce::String (division), division);

    // Set silently, and before onChange exists, so opening the editor does not write the grid size
    // back. A size whose division has no item, such as 12, leaves the chooser without a selection.
    gridChooser.setSelectedId (divisionForGrid (pianoRoll.gridSize), juce::dontSendNotification);
    gridChooser.onChange = [this]
    {
        // A combo box reports id 0 when nothing is selected; letting it through would divide by
        // zero below.
        if (const int id = gridChooser.getSelectedId(); id > 0)
        {
            // Sizes are in beats, four to a whole note: id 16 gives 0.25 and id 1 gives 4.
            pianoRoll.gridSize = 4.0f / (float) id;
            pianoRoll.repaint();
        }
    };
    addAndMakeVisible (gridChooser);

    addAndMakeVisible (scaleLabel);

    for (int id = 1; id <= Scales::numScales; ++id)
        scaleChooser.addItem (Scales::nameOf (id), id);

    // The choice is made without a notification, so the scale has to be applied by hand on the
    // next line; otherwise the roll would not follow the chooser until the user's first change.
    scaleChooser.setSelectedId (2, juce::dontSendNotification);
    applySelectedScale();
    scaleChooser.onChange = [this] { applySelectedScale(); };
    addAndMakeVisible (scaleChooser);

    snapToggle.setColour (juce::ToggleButton::textColourId, juce::Colours::lightgrey);
    snapToggle.setToggleState (pianoRoll.snapEnabled, juce::dontSendNotification);
    snapToggle.onClick = [this] { pianoRoll.snapEnabled = snapToggle.getToggleState(); };
    addAndMakeVisible (snapToggle);

    for (auto* button : { &notesButton, &patternsButton })
    {
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff2c2c2c));
        button->setColour (juce::TextButton::textColourOffId, juce::Colours::lightgrey);
        addAndMakeVisible (button);
    }

    notesButton.onClick = [this] { showNotesMenu(); };
    patternsButton.onClick = [this] { showPatternsMenu(); };

    // The first call shows the tool the roll already has. The callback covers later changes that
    // do not come from these buttons.
    showToolOn (pianoRoll.currentTool);
    pianoRoll.onToolChanged = [this] (int tool) { showToolOn (tool); };
}

// Sets all five buttons from one value, without notifications, so that showing a tool does not
// call setTool again. A value that matches none of them leaves all five up.
void PianoRollEditor::showToolOn (int tool)
{
    selectButton.setToggleState (tool == PianoRollComponent::Select, juce::dontSendNotification);
    pencilButton.setToggleState (tool == PianoRollComponent::Pencil, juce::dontSendNotification);
    eraserButton.setToggleState (tool == PianoRollComponent::Eraser, juce::dontSendNotification);
    velocityButton.setToggleState (tool == PianoRollComponent::Velocity, juce::dontSendNotification);
    splitButton.setToggleState (tool == PianoRollComponent::Split, juce::dontSendNotification);
}

// Divides the four beats of a whole note by the size: 0.5 gives 8. Rounding absorbs float error,
// so a size of 0.3333 gives 12 and not 11 or 13. Zero and negative sizes take the fallback, which
// avoids a division by zero.
int PianoRollEditor::divisionForGrid (float gridSize) noexcept
{
    return gridSize > 0.0f ? (int) std::round (4.0f / gridSize) : 16;
}

void PianoRollEditor::applySelectedScale()
{
    pianoRoll.scalePitchClasses = Scales::pitchClassesFor (scaleChooser.getSelectedId());
    pianoRoll.repaint();
}

//==============================================================================
juce::PopupMenu PianoRollEditor::createNotesMenu()
{
    // The selection is read once, while the menu is built, so the greyed items show the state at
    // opening.
    const bool anySelected = ! pianoRoll.notes.liveSelection().empty();
    juce::PopupMenu menu;
    menu.addItem (1, "Quantize to grid", anySelected);
    menu.addItem (2, "Humanize", anySelected);
    menu.addSeparator();
    menu.addItem (3, "Half Tempo (2x length)", anySelected);
    menu.addItem (4, "Double Tempo (1/2 length)", anySelected);
    menu.addSeparator();
    // Chords are drawn from the scale's pitch classes, so an empty scale disables this item even
    // with notes selected.
    menu.addItem (5, "Chords from current scale", anySelected && ! pianoRoll.scalePitchClasses.empty());
    return menu;
}

// The numbers must match the ids given in createNotesMenu. A dismissed menu reports 0, which falls
// to the default and does nothing.
void PianoRollEditor::notesMenuItemChosen (int itemId)
{
    switch (itemId)
    {
        case 1: pianoRoll.quantizeSelected (divisionForGrid (pianoRoll.gridSize)); break;
        case 2: pianoRoll.humanizeSelected(); break;
        // The factor applies to lengths, the inverse of tempo: half tempo doubles them, double
        // tempo halves them.
        case 3: pianoRoll.stretchSelectedTempo (2.0f); break;
        case 4: pianoRoll.stretchSelectedTempo (0.5f); break;
        case 5: pianoRoll.buildChordsFromScaleForSelection(); break;
        default: break;
    }
}

void PianoRollEditor::showNotesMenu()
{
    // The menu returns at once and answers later, when the editor may already be deleted. The safe
    // pointer turns null in that case, and the answer is dropped.
    createNotesMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&notesButton),
        [safeThis = juce::Component::SafePointer<PianoRollEditor> (this)] (int result)
        {
            if (safeThis != nullptr)
                safeThis->notesMenuItemChosen (result);
        });
}

juce::PopupMenu PianoRollEditor::createPatternsMenu()
{
    const bool anySelected = ! pianoRoll.notes.liveSelection().empty();
    juce::PopupMenu menu;

    for (const auto& group : patternGroups())
    {
        juce::PopupMenu groupMenu;

        for (const auto& [subName, patterns] : group.subMenus)
        {
            juce::PopupMenu sub;

            for (int pattern : patterns)
            {
                // With no note selected, a melodic pattern's label names C3 as its root. Drum
                // patterns have no root to name, so theirs stay plain.
                const auto suffix = PatternGenerator::isMelodic (pattern) && ! anySelected ? juce::String (" (root: C3)") : juce::String();
                sub.addItem (PatternGenerator::menuIdFor (pattern), PatternGenerator::nameOf (pattern) + suffix);
            }

            groupMenu.addSubMenu (subName, sub);
        }

        menu.addSubMenu (group.name, groupMenu);
    }

    return menu;
}

void PianoRollEditor::patternsMenuItemChosen (int itemId)
{
    // A negative pattern number means the id belongs to no pattern, and nothing is inserted.
    if (const int pattern = PatternGenerator::patternForMenuId (itemId); pattern >= 0)
        pianoRoll.insertPattern ((PianoRollComponent::Pattern) pattern);
}

void PianoRollEditor::showPatternsMenu()
{
    createPatternsMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&patternsButton),
        [safeThis = juce::Component::SafePointer<PianoRollEditor> (this)] (int result)
        {
            if (safeThis != nullptr)
                safeThis->patternsMenuItemChosen (result);
        });
}

//==============================================================================
void PianoRollEditor::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff1a1a1a));
    g.fillRect (0, 0, getWidth(), stripHeight);

    if (getWidth() > 0)
    {
        g.setColour (juce::Colour (0xff333333));
        // The dividing line takes the last pixel row of the strip, y 31, so it is not hidden by
        // the piano roll, which starts at 32.
        g.fillRect (0, stripHeight - 1, getWidth(), 1);
    }
}

void PianoRollEditor::resized()
{
    // A panel lower than the strip gives it all its height and leaves the piano roll a height of
    // 0, not a negative one.
    const int strip = juce::jmin (getHeight(), stripHeight);
    // Margins of 6 pixels at the sides and 4 above and below leave a row 24 high in a full strip.
    // The jmax calls keep tiny panels from giving negative sizes.
    auto row = juce::Rectangle<int> (6, 4, juce::jmax (0, getWidth() - 12), juce::jmax (0, strip - 8));

    // Each control has its width and the gap after it, from left to right. Together they take 997
    // pixels, so with the margins the panel must be 1009 wide to show them all in full.
    const std::pair<juce::Component*, std::pair<int, int>> controls[] {
        { &selectButton, { 60, 4 } }, { &pencilButton, { 60, 4 } }, { &eraserButton, { 60, 4 } }, { &velocityButton, { 70, 4 } },
        { &splitButton, { 50, 20 } }, { &gridLabel, { 40, 4 } }, { &gridChooser, { 100, 16 } }, { &scaleLabel, { 45, 4 } },
        { &scaleChooser, { 150, 16 } }, { &snapToggle, { 60, 16 } }, { &notesButton, { 95, 10 } }, { &patternsButton, { 105, 0 } },
    };

    for (const auto& [control, sizes] : controls)
    {
        // Taking from the left stops at what remains of the row, so in a narrow panel the controls
        // at the right end shrink, down to no width.
        control->setBounds (row.removeFromLeft (sizes.first));
        row.removeFromLeft (sizes.second);
    }

    pianoRoll.setBounds (0, strip, getWidth(), getHeight() - strip);
}
