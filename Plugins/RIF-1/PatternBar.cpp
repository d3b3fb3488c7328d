/*
 * Lets the user pick, step through, create, duplicate and delete library patterns. Each action
 * ends in a call on the pattern manager, which changes the engine and then calls back, and the
 * callback refills the combo from the manager's list and current name. The bar therefore keeps no
 * selection of its own. Combo ids are the list index plus one, and list access that leads to a
 * load runs under the manager's lock.
 */
#include "PatternBar.h"

#include "BarDialogs.h"

namespace RIF1
{
    PatternBar::PatternBar (PatternManager& manager) : patternManager (manager)
    {
        titleLabel.setText ("PATTERN", juce::dontSendNotification);
        titleLabel.setFont (juce::Font (11.0f, juce::Font::bold));
        titleLabel.setColour (juce::Label::textColourId, juce::Colour (0xff8aa6cc));
        addAndMakeVisible (titleLabel);
        patternBox.setTextWhenNothingSelected ("Pattern");
        patternBox.setJustificationType (juce::Justification::centredLeft);
        addAndMakeVisible (patternBox);
        for (auto* button : { &prevButton, &nextButton, &newButton, &dupButton, &deleteButton })
            addAndMakeVisible (button);

        patternBox.onChange = [this]
        {
            const auto id = patternBox.getSelectedId();
            // Id 0 means that nothing is selected, as when the combo shows the text of a name
            // outside the list.
            if (rebuilding || id < 1)
                return;
            // Holding the lock over both the range check and the load keeps the index pointing at
            // the same name. The manager locks again inside, which works because
            // juce::CriticalSection is re-entrant.
            const juce::ScopedLock scope (patternManager.getLock());
            if (id - 1 < patternManager.patternNames.size())
                patternManager.loadPatternByIndex (id - 1);
        };
        prevButton.onClick = [this] { step (-1); };
        nextButton.onClick = [this] { step (1); };
        newButton.onClick = [this]
        {
            showNameDialog ("New Pattern", "Pattern", [this] (juce::String name) { patternManager.createPattern (name); });
        };
        dupButton.onClick = [this]
        {
            showNameDialog ("Duplicate Pattern", patternManager.currentPattern + " copy",
                            [this] (juce::String name) { patternManager.duplicatePattern (name); });
        };
        deleteButton.onClick = [this] { showDeleteDialog(); };

        rebuildCombo();
        patternManager.onPatternListChanged = [this] { rebuildCombo(); };
        patternManager.onPatternChanged = [this] { rebuildCombo(); };
    }

    PatternBar::~PatternBar()
    {
        // The callbacks capture this bar, so they must be gone before its members are destroyed.
        patternManager.onPatternListChanged = nullptr;
        patternManager.onPatternChanged = nullptr;
    }

    void PatternBar::rebuildCombo()
    {
        // The old value is restored at the end instead of false, so a nested rebuild does not lift
        // the guard of the outer one.
        const auto wasRebuilding = rebuilding;
        rebuilding = true;
        patternBox.clear (juce::dontSendNotification);

        const juce::ScopedLock scope (patternManager.getLock());
        for (int i = 0; i < patternManager.patternNames.size(); ++i)
            patternBox.addItem (patternManager.patternNames[i], i + 1);

        // A current pattern without a file, such as "Default" before its first write, is not in
        // the list. Its name is then shown as plain text with no item selected.
        const auto index = patternManager.patternNames.indexOf (patternManager.currentPattern);
        if (index >= 0)
            patternBox.setSelectedId (index + 1, juce::dontSendNotification);
        else
            patternBox.setText (patternManager.currentPattern, juce::dontSendNotification);

        rebuilding = wasRebuilding;
    }

    void PatternBar::step (int delta)
    {
        const juce::ScopedLock scope (patternManager.getLock());
        const auto size = patternManager.patternNames.size();
        if (size == 0)
            return;

        // Both directions wrap. With three patterns, back from 0 gives 2 and forward from 2 gives
        // (2 + 1) % 3 = 0. When the current name is not listed (-1), back starts at the last
        // pattern and forward at the first.
        const auto current = patternManager.patternNames.indexOf (patternManager.currentPattern);
        if (delta < 0)
            patternManager.loadPatternByIndex (current > 0 ? current - 1 : size - 1);
        else
            patternManager.loadPatternByIndex (current < 0 ? 0 : (current + 1) % size);
    }

    void PatternBar::showNameDialog (const juce::String& title, const juce::String& startText, std::function<void (juce::String)> onName)
    {
        openDialog = BarDialogs::showNamePrompt (*this, title, "Pattern name:", startText, "OK", std::move (onName));
    }

    void PatternBar::showDeleteDialog()
    {
        // The name is copied into the callback, so the pattern named in the question is the one
        // deleted, even if another has become current before the answer.
        const auto name = patternManager.currentPattern;
        BarDialogs::askToConfirm (*this, "Delete Pattern", "Delete pattern \"" + name + "\" from the library?", "Delete",
                                  [this, name] { patternManager.deletePattern (name); });
    }

    void PatternBar::paint (juce::Graphics& g)
    {
        BarDialogs::paintBar (g, getLocalBounds().toFloat().reduced (1.0f), juce::Colour (0xff202732), juce::Colour (0xff141a23),
                              juce::Colour (0xff2c3543));
    }

    void PatternBar::resized()
    {
        // Fixed widths are cut from both ends and the combo gets the rest: 95 pixels go on the
        // left and 182 on the right. Cuts from the right run outside in, so Del comes first.
        auto area = getLocalBounds().reduced (8, 6);
        titleLabel.setBounds (area.removeFromLeft (62));
        area.removeFromLeft (4);
        prevButton.setBounds (area.removeFromLeft (26));
        area.removeFromLeft (3);
        deleteButton.setBounds (area.removeFromRight (46));
        area.removeFromRight (4);
        dupButton.setBounds (area.removeFromRight (46));
        area.removeFromRight (4);
        newButton.setBounds (area.removeFromRight (46));
        area.removeFromRight (4);
        nextButton.setBounds (area.removeFromRight (26));
        area.removeFromRight (6);
        patternBox.setBounds (area);
    }
}
