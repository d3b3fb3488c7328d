/*
 * Exercises a group of radio buttons whose labels, values and selection can be set by calls, by
 * property texts, by clicks or from a saved patch. The label list and the button count drive each
 * other, while the value list only fills the buttons that exist. process() puts the selected
 * button's value on the output pin, also while another thread rebuilds the buttons. Clicks and
 * property edits arrive through the message loop, so those tests run it before they look at the
 * result.
 */
#include "graph/ModuleSettings.h"
#include "graph/Pin.h"
#include "modules/control/RadioGroupModule.h"

#include "Support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

TEST (RadioGroupModule, StartsWithThreeButtonsNumberedFromZero)
{
    RadioGroupModule group (256);
    EXPECT_EQ (group.bufferSize, 256);
    EXPECT_EQ (group.getNumButtons(), 3);
    EXPECT_EQ (group.buttons.size(), 3);
    EXPECT_EQ (group.labelsCsv(), "0,1,2");
    // By default a button's label and value are both its index, and values are written with four
    // decimals.
    EXPECT_EQ (group.valuesCsv(), "0.0000,1.0000,2.0000");
    EXPECT_EQ (group.labelsValue.toString(), "0,1,2");
    EXPECT_EQ (static_cast<int> (group.countValue.getValue()), 3);
}

TEST (RadioGroupModule, NumberOfButtonsIsClampedAndDropsAnOutOfRangeSelection)
{
    // The count is held between 1 and 16, so -4 gives 1 and 40 gives 16.
    struct Case { int asked, buttons; };

    for (const auto& c : { Case { 0, 1 }, Case { -4, 1 }, Case { 16, 16 }, Case { 40, 16 }, Case { 5, 5 } })
    {
        RadioGroupModule group (512);
        group.setSelection (2);
        group.setNumButtons (c.asked);

        EXPECT_EQ (group.getNumButtons(), c.buttons);
        EXPECT_EQ (group.buttons.size(), c.buttons);
        EXPECT_EQ (group.getLabels().size(), static_cast<size_t> (c.buttons));
        EXPECT_EQ (group.getValues().size(), static_cast<size_t> (c.buttons));
        // Index 2 needs at least three buttons. With fewer the selection falls back to the first
        // button, not to the nearest one left.
        EXPECT_EQ (group.getSelection(), c.buttons > 2 ? 2 : 0);
        EXPECT_EQ (static_cast<int> (group.countValue.getValue()), c.buttons);
    }
}

TEST (RadioGroupModule, LabelsCsvSetsTheButtonsTrimmedAndAtMostSixteen)
{
    RadioGroupModule group (512);
    group.setSelection (2);
    group.setLabelsCsv (" Saw , Square,Sine ,Noise");

    // Four labels turn the default three buttons into four, and the spaces around each label are
    // gone.
    EXPECT_EQ (group.getNumButtons(), 4);
    EXPECT_EQ (group.labelsCsv(), "Saw,Square,Sine,Noise");
    EXPECT_EQ (group.buttons[1]->getButtonText(), "Square");
    EXPECT_EQ (group.getSelection(), 2);

    // A label with a comma comes back as two labels: one button more.
    group.setLabelsCsv ("a,b");
    EXPECT_EQ (group.getNumButtons(), 2);
    EXPECT_EQ (group.getSelection(), 0);

    // Of eighteen labels the first sixteen are kept, so the last one left is "16".
    group.setLabelsCsv ("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18");
    EXPECT_EQ (group.getNumButtons(), 16);
    EXPECT_EQ (group.getLabels().back(), "16");
}

TEST (RadioGroupModule, EmptyLabelsCsvChangesNothing)
{
    RadioGroupModule group (512);
    group.setLabelsCsv ("x,y");
    group.setLabelsCsv ("");
    EXPECT_EQ (group.labelsCsv(), "x,y");
}

TEST (RadioGroupModule, ValuesCsvReadsNumbersAndFillsMissingOnesWithTheirPosition)
{
    RadioGroupModule group (512);
    group.setNumButtons (4);
    // Unlike labels, values don't change the number of buttons: with four buttons and two numbers,
    // the buttons at 2 and 3 get their index as value.
    group.setValuesCsv (" 0.5, -2 ");

    EXPECT_EQ (group.valuesCsv(), "0.5000,-2.0000,2.0000,3.0000");

    // The property shows the stored form when the panel asks for it.
    for (auto* row : *group.getProperties())
        delete row;  // a panel would own them

    EXPECT_EQ (group.valuesValue.toString(), "0.5000,-2.0000,2.0000,3.0000");

    // Two numbers more than there are buttons, and these are dropped.
    group.setValuesCsv ("9,8,7,6,5,4");
    EXPECT_EQ (group.valuesCsv(), "9.0000,8.0000,7.0000,6.0000");
}

TEST (RadioGroupModule, ButtonsShowOnTheControlSurfaceOnly)
{
    RadioGroupModule group (512);
    EXPECT_FALSE (group.buttons[0]->isVisible());

    group.setCurrentLayer (Module::CONTROLS);
    EXPECT_TRUE (group.buttons[0]->isVisible());

    group.setCurrentLayer (Module::ALL);
    EXPECT_FALSE (group.buttons[0]->isVisible());
}

TEST (RadioGroupModule, ValueFieldsAreSplitAtEveryComma)
{
    // An absent field and an empty one differ: for three buttons "1,2" leaves the third at its
    // index 2, while "1,2," has an empty third field that reads as 0.
    const struct { const char* labels; const char* values; std::vector<float> expected; } cases[] = {
        { "0,1,2", "1,2", { 1.0f, 2.0f, 2.0f } },      // a missing field gives the index
        { "0,1,2", "1,2,", { 1.0f, 2.0f, 0.0f } },     // an empty field reads as 0
        { "0,1,2", "x, 7 ,,", { 0.0f, 7.0f, 0.0f } },  // text that is no number reads as 0
        { "a,b,c,d,e", "10,20", { 10.0f, 20.0f, 2.0f, 3.0f, 4.0f } },
        { "Saw,Square,Sine", "0.5,1,2", { 0.5f, 1.0f, 2.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.values);
        RadioGroupModule group (512);
        // The labels come first because they set the number of buttons, and that decides how many
        // value fields are used.
        group.setLabelsCsv (c.labels);
        group.setValuesCsv (c.values);
        EXPECT_EQ (group.getValues(), c.expected);
    }
}

TEST (RadioGroupModule, ATrailingCommaMakesAnEmptyLabel)
{
    RadioGroupModule group (512);
    // The empty text after the last comma counts as a third label. Only a wholly empty list is
    // ignored.
    group.setLabelsCsv ("a,b,");
    ASSERT_EQ (group.getNumButtons(), 3);
    EXPECT_EQ (group.buttons[2]->getButtonText(), "");
    EXPECT_EQ (static_cast<int> (group.countValue.getValue()), 3);
}

TEST (RadioGroupModule, ShrinkingDropsTheChoiceAndGrowingBringsIndexDefaults)
{
    RadioGroupModule group (512);
    group.setLabelsCsv ("a,b,c");
    group.setValuesCsv ("5,6,7");
    group.setSelection (2);

    group.setNumButtons (2);
    EXPECT_EQ (group.getSelection(), 0);

    // The dropped label "c" and value 7 are not remembered: the button that comes back has its
    // index 2 as label and as value. The buttons that stayed keep theirs.
    group.setNumButtons (3);
    EXPECT_EQ (group.labelsCsv(), "a,b,2");
    EXPECT_EQ (group.valuesCsv(), "5.0000,6.0000,2.0000");
    EXPECT_EQ (group.buttons[2]->getButtonText(), "2");
}

TEST (RadioGroupModule, ClickingAButtonChoosesItsValueForTheNextBlock)
{
    RadioGroupModule group (512);
    group.configurePins();
    group.setCurrentLayer (Module::CONTROLS);
    group.process();
    EXPECT_FLOAT_EQ (group.pins[0]->value.load(), 0.0f);

    // triggerClick() only posts a message, so nothing has changed until the message loop runs
    // below.
    group.buttons[2]->triggerClick();
    group.buttons[2]->triggerClick();  // clicked again: stays chosen and on
    wirebank::test::runMessageLoopFor (50);
    group.process();

    EXPECT_EQ (group.getSelection(), 2);
    EXPECT_FLOAT_EQ (group.pins[0]->value.load(), 2.0f);

    // Exactly one button may be on, and the second click must not have switched it off.
    for (int i = 0; i < group.buttons.size(); ++i)
        EXPECT_EQ (group.buttons[i]->getToggleState(), i == 2) << i;
}

TEST (RadioGroupModule, LaysItsButtonsOutOnTheControlSurfaceOnly)
{
    RadioGroupModule group (512);
    group.setNumButtons (4);
    group.setCurrentLayer (Module::CONTROLS);

    EXPECT_EQ (group.getBounds().getWidth(), 120);
    EXPECT_EQ (group.getBounds().getHeight(), 132);
    // The button leaves 6 pixels on either side (6 + 108 + 6 = 120) and ends at row 98 + 26 = 124,
    // inside the height of 132.
    EXPECT_EQ (group.buttons[3]->getBounds(), juce::Rectangle<int> (6, 98, 108, 26));

    // Both start as the opposite of what is expected, so the checks fail if the call doesn't set
    // them. The group itself lets clicks through while its buttons take them.
    bool selfClicks = true, childClicks = false;
    group.getInterceptsMouseClicks (selfClicks, childClicks);
    EXPECT_FALSE (selfClicks);
    EXPECT_TRUE (childClicks);

    group.setCurrentLayer (Module::ALL);
    EXPECT_EQ (group.getWidth(), 90);
    EXPECT_EQ (group.getHeight(), 40);
    group.getInterceptsMouseClicks (selfClicks, childClicks);
    EXPECT_FALSE (childClicks);
}

TEST (RadioGroupModule, PropertiesFollowTheCommonOnesAndApplyTypedTexts)
{
    RadioGroupModule group (512);
    auto* rows = group.getProperties();
    // The first three rows are the common ones, so the group's own start at index 3.
    ASSERT_EQ (rows->size(), 6);
    EXPECT_EQ ((*rows)[0]->getName(), "Name");
    EXPECT_EQ ((*rows)[3]->getName(), "Buttons");
    EXPECT_EQ ((*rows)[4]->getName(), "Labels (csv)");
    EXPECT_EQ ((*rows)[5]->getName(), "Values (csv)");

    // A juce::Value tells its listeners asynchronously, so the loop runs after each edit to have
    // it applied before the next. The labels make two buttons, the values fill these two, and the
    // count then grows the group to five with index defaults.
    group.labelsValue = "Off,On";
    wirebank::test::runMessageLoopFor (50);
    group.valuesValue = "0,1";
    wirebank::test::runMessageLoopFor (50);
    // Text after the number is ignored, so this reads as 5.
    group.countValue = "5 buttons";
    wirebank::test::runMessageLoopFor (50);

    EXPECT_EQ (group.getNumButtons(), 5);
    EXPECT_EQ (group.labelsCsv(), "Off,On,2,3,4");
    EXPECT_EQ (group.valuesCsv(), "0.0000,1.0000,2.0000,3.0000,4.0000");

    for (auto* row : *rows)
        delete row;  // a panel would own them
}

TEST (RadioGroupModule, PatchRoundTripKeepsButtonsChoiceAndOutput)
{
    // The tree outlives the group that wrote it, so the loaded group can get its settings from
    // nowhere else.
    juce::ValueTree saved ("module");
    {
        RadioGroupModule group (512);
        group.setLabelsCsv ("Off,On");
        group.setValuesCsv ("0,1");
        group.setSelection (1);
        ModuleSettings::write (group, saved);
    }

    EXPECT_EQ (saved.getProperty ("labels").toString(), "Off,On");
    EXPECT_EQ (saved.getProperty ("values").toString(), "0.0000,1.0000");

    RadioGroupModule loaded (512);
    loaded.configurePins();
    ModuleSettings::readAfterChildren (loaded, saved);
    loaded.process();
    EXPECT_EQ (loaded.labelsCsv(), "Off,On");
    EXPECT_EQ (loaded.getSelection(), 1);
    EXPECT_TRUE (loaded.buttons[1]->getToggleState());
    EXPECT_FLOAT_EQ (loaded.pins[0]->value.load(), 1.0f);

    // Stored numbers are limited as well: a count of 0 gives one button and 40 gives sixteen. A
    // selection of 99 goes to the last button, index 0 or 15, whereas shrinking a live group
    // resets it to the first.
    for (const auto& [stored, expected] : { std::pair { 0, 1 }, std::pair { 40, 16 } })
    {
        juce::ValueTree odd ("module");
        odd.setProperty ("numButtons", stored, nullptr);
        odd.setProperty ("selection", 99, nullptr);
        RadioGroupModule group (512);
        ModuleSettings::readAfterChildren (group, odd);
        EXPECT_EQ (group.getNumButtons(), expected);
        EXPECT_EQ (group.getSelection(), expected - 1);
    }
}

TEST (RadioGroupModule, BlocksOnAnotherThreadReadAConsistentChoiceDuringRebuilds)
{
    RadioGroupModule group (512);
    group.configurePins();
    group.setValuesCsv ("100,101,102");
    group.setSelection (2);

    // Every value a rebuild below can choose: the typed ones are 100 + index,
    // the index defaults of grown buttons are the index itself.
    std::atomic<bool> done { false };
    // Both counters are atomic because the audio thread writes them while the loop below reads
    // blocks.
    std::atomic<int> strayValues { 0 }, blocks { 0 };

    std::thread audio ([&]
    {
        while (! done.load())
        {
            group.process();
            const auto out = group.pins[0]->value.load();
            // Taking 100 off the typed values maps both kinds to the index: 102 and a default 2
            // both give 2. Anything but a whole number from 0 to 15 is a value no button ever had.
            const auto index = out >= 100.0f ? out - 100.0f : out;

            if (index < 0.0f || index > 15.0f || index != std::floor (index))
                ++strayValues;

            ++blocks;
        }
    });

    // Runs on past 300 rounds until the other thread has done 1000 blocks, so a thread that starts
    // late still meets plenty of rebuilds.
    for (int round = 0; round < 300 || blocks.load() < 1000; ++round)
    {
        // Each round resizes the group twice, by count and then by labels. Round 17 asks for 2
        // buttons, sets "x,y" with 100 and 101, and selects index 1.
        group.setNumButtons (1 + round % 16);
        group.setLabelsCsv (round % 3 == 0 ? "a,b,c,d,e,f,g,h" : "x,y");
        group.setValuesCsv ("100,101,102,103,104,105,106,107");
        group.setSelection (round % 8);
    }

    done = true;
    // The thread uses the group and the counters by reference, so it has to end before they are
    // judged and go out of scope.
    audio.join();
    EXPECT_EQ (strayValues.load(), 0);
    EXPECT_GE (blocks.load(), 1000);
}
