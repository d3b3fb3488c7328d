#include "scripting/AutoCompletePopup.h"

AutoCompletePopup::AutoCompletePopup()
{
    list.setModel (this);
    list.setRowHeight (rowHeight);
    list.setWantsKeyboardFocus (false);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colour (0xff1e1e1e));
    list.setColour (juce::ListBox::outlineColourId, juce::Colour (0xff3a3a3a));
    list.setOutlineThickness (1);
    addAndMakeVisible (list);

    // The keyboard stays with the code editor, which steers the list.
    setWantsKeyboardFocus (false);
    setVisible (false);
}

AutoCompletePopup::~AutoCompletePopup()
{
    list.setModel (nullptr);
}

void AutoCompletePopup::dismiss()
{
    if (! open)
        return;

    open = false;
    setVisible (false);
}

void AutoCompletePopup::showFor (const juce::String& path, const juce::String& newPrefix, juce::Point<int> anchor)
{
    allMembers = membersForPath (path);
    prefix = newPrefix;

    visibleMembers.clear();
    const auto wanted = prefix.toLowerCase();

    for (const auto& member : allMembers)
        if (wanted.isEmpty() || member.name.substring (0, wanted.length()).toLowerCase() == wanted)
            visibleMembers.push_back (member);

    list.updateContent();

    if (visibleMembers.empty())
    {
        dismiss();
        return;
    }

    list.selectRow (0);
    list.scrollToEnsureRowIsOnscreen (0);

    const auto rows = juce::jmin ((int) visibleMembers.size(), maxVisibleRows);
    const auto height = rowHeight * rows + 2;
    setSize (popupWidth, height);

    if (auto* parent = getParentComponent())
    {
        auto top = anchor.y + height <= parent->getHeight() - 4 ? anchor.y : anchor.y - rowHeight * rows - 24;

        if (top < 5)
            top = 4;

        auto left = juce::jmin (anchor.x, parent->getWidth() - (popupWidth + 4));

        if (anchor.x < 4)
            left = 4;

        setTopLeftPosition (left, top);
    }
    else
    {
        setTopLeftPosition (anchor);
    }

    setVisible (true);
    toFront (false);
    open = true;
}

void AutoCompletePopup::resized()
{
    list.setBounds (getLocalBounds());
}

int AutoCompletePopup::getNumRows()
{
    return (int) visibleMembers.size();
}

void AutoCompletePopup::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    if (! juce::isPositiveAndBelow (rowNumber, (int) visibleMembers.size()))
        return;

    const auto& member = visibleMembers[(size_t) rowNumber];
    g.fillAll (rowIsSelected ? juce::Colour (0xff3a3a55) : juce::Colour (0xff1e1e1e));

    g.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 13.0f, juce::Font::plain));
    g.setColour (rowIsSelected ? juce::Colours::white : juce::Colour (0xffe0e0e0));
    g.drawText (member.insertText, 6, 0, width - 12, height, juce::Justification::centredLeft, true);

    // The help sits over the row's right part, where it may overlap the name.
    const auto helpWidth = juce::jmin (width / 2, 200);
    g.setFont (juce::Font (12.0f));
    g.setColour (rowIsSelected ? juce::Colour (0xffd0d0e0) : juce::Colour (0xff8a8a8a));
    g.drawText (member.help, width - helpWidth - 6, 0, helpWidth, height, juce::Justification::centredRight, true);
}

void AutoCompletePopup::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    if (! juce::isPositiveAndBelow (row, (int) visibleMembers.size()))
        return;

    list.selectRow (row);

    if (onSelect)
    {
        const auto chosen = visibleMembers[(size_t) row];
        onSelect (chosen);
    }
}
