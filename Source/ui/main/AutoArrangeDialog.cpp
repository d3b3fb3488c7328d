/*
 * Lets the user edit rows of section names and repeat counts and shows at once how long the
 * resulting song will be. Every edit of a row runs updateSummary(), which reads the rows through
 * getSections(), the same list the opener gets, so the shown length matches what would be
 * arranged. The buttons only forward to the callbacks.
 */
#include "ui/main/AutoArrangeDialog.h"

namespace
{
    // Needs a full entry for each row, since a shorter list would leave null names at the end. The
    // repeats add up to 13 blocks.
    const struct { const char* name; int repeats; } defaultSong[AutoArrangeDialog::numRows] = {
        { "Intro", 1 }, { "Verse", 2 }, { "Chorus", 2 }, { "Verse", 2 },
        { "Chorus", 2 }, { "Bridge", 1 }, { "Chorus", 2 }, { "Outro", 1 },
    };

    void setUpLabel (juce::Component& owner, juce::Label& label, const juce::String& text, juce::Font font)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (font);
        owner.addAndMakeVisible (label);
    }
}

AutoArrangeDialog::AutoArrangeDialog (double loopSeconds, double bars)
    : loopLengthSeconds (loopSeconds), numBars (bars)
{
    setUpLabel (*this, titleLabel, juce::String::fromUTF8 ("Auto Arrange \xe2\x80\x94 Songstruktur aus dem Loop-Bereich"),
                juce::Font (16.0f, juce::Font::bold));
    setUpLabel (*this, infoLabel, "Loop-Block: " + juce::String (numBars, 2) + " Takte  (" + juce::String (loopLengthSeconds, 2) + " s)",
                juce::Font (14.0f));
    setUpLabel (*this, sectionHead, "Section", juce::Font (12.0f, juce::Font::bold));
    setUpLabel (*this, repeatHead, "x Loop", juce::Font (12.0f, juce::Font::bold));
    setUpLabel (*this, summaryLabel, {}, juce::Font (14.0f));

    for (const auto& row : defaultSong)
    {
        auto name = std::make_unique<juce::TextEditor>();
        // Filled without a change message. updateSummary() reads all rows, so it must not run
        // while the editors are still being created; the constructor calls it once at the end.
        name->setText (row.name, false);
        name->onTextChange = [this] { updateSummary(); };
        addAndMakeVisible (*name);
        nameEditors.push_back (std::move (name));

        auto repeats = std::make_unique<juce::TextEditor>();
        // At most three digits, so a row can ask for no more than 999 repeats.
        repeats->setInputRestrictions (3, "0123456789");
        repeats->setText (juce::String (row.repeats), false);
        repeats->onTextChange = [this] { updateSummary(); };
        addAndMakeVisible (*repeats);
        repeatEditors.push_back (std::move (repeats));
    }

    markerSwitch.setButtonText ("Section-Marker auf der Timeline setzen");
    markerSwitch.setToggleState (true, juce::dontSendNotification);
    addAndMakeVisible (markerSwitch);

    // The callback is looked up at the click, so the opener may set it after construction; an
    // unset one does nothing.
    arrangeButton.onClick = [this] { if (onArrange) onArrange(); };
    cancelButton.onClick = [this] { if (onCancel) onCancel(); };
    addAndMakeVisible (arrangeButton);
    addAndMakeVisible (cancelButton);

    updateSummary();
}

AutoArrangeDialog::~AutoArrangeDialog() = default;

void AutoArrangeDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff2b2b2b));
}

void AutoArrangeDialog::resized()
{
    auto area = getLocalBounds().reduced (14);
    // Cuts a strip off the top, never higher than what is left, so in a window that is too small
    // the lower parts shrink to nothing.
    const auto take = [&area] (int height) { return area.removeFromTop (juce::jmin (height, area.getHeight())); };

    titleLabel.setBounds (take (24));
    take (4);
    infoLabel.setBounds (take (20));
    take (8);

    auto head = take (18);
    repeatHead.setBounds (head.removeFromRight (70));
    sectionHead.setBounds (head);

    for (int row = 0; row < numRows; ++row)
    {
        // Each row takes 28 pixels and shows editors 24 high. The 70 pixels on the right match the
        // heading above, which keeps the column aligned.
        auto line = take (28).reduced (0, 2);
        repeatEditors[(size_t) row]->setBounds (line.removeFromRight (70));
        line.removeFromRight (8);
        nameEditors[(size_t) row]->setBounds (line);
    }

    take (6);
    markerSwitch.setBounds (take (24));
    take (4);
    summaryLabel.setBounds (take (22));
    take (8);

    auto buttons = take (30);
    arrangeButton.setBounds (buttons.removeFromRight (110));
    buttons.removeFromRight (8);
    cancelButton.setBounds (buttons.removeFromRight (110));
}

// Stops at the first character that is not a digit: "12x" gives 12, while "x12" and an empty text
// give 0, which drops the row from the list.
int AutoArrangeDialog::readRepeats (const juce::String& text)
{
    return text.initialSectionContainingOnly ("0123456789").getIntValue();
}

std::vector<ArrangeSection> AutoArrangeDialog::getSections() const
{
    std::vector<ArrangeSection> sections;

    for (int row = 0; row < numRows; ++row)
    {
        // Trimmed first, so a name made only of spaces counts as empty and its row is left out.
        const auto name = nameEditors[(size_t) row]->getText().trim();
        const auto repeats = readRepeats (repeatEditors[(size_t) row]->getText());

        if (name.isNotEmpty() && repeats > 0)
            sections.push_back ({ name, repeats });
    }

    return sections;
}

juce::String AutoArrangeDialog::summaryText (double loopSeconds, int blocks)
{
    // Whole minutes and seconds, with fractions cut off: 13 blocks of 7.5 s are 97.5 s, shown as
    // 1:37. The seconds are padded to two digits, so 65 s reads 1:05.
    const auto totalSeconds = loopSeconds * blocks;
    const auto minutes = (int) (totalSeconds / 60.0);
    const auto seconds = (int) std::fmod (totalSeconds, 60.0);
    return "Gesamt: " + juce::String (blocks) + " Bloecke  ~ " + juce::String (minutes) + ":"
           + juce::String (seconds).paddedLeft ('0', 2) + " min";
}

void AutoArrangeDialog::updateSummary()
{
    int total = 0;

    // Rows that getSections() leaves out add nothing, so clearing a name shortens the song even if
    // its repeats stay filled in.
    for (const auto& section : getSections())
        total += section.repeats;

    summaryLabel.setText (summaryText (loopLengthSeconds, total), juce::dontSendNotification);
}
