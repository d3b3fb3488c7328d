#include "modules/control/RadioGroupModule.h"

#include <gtest/gtest.h>

TEST (RadioGroupModule, StartsWithThreeButtonsNumberedFromZero)
{
    RadioGroupModule group (256);
    EXPECT_EQ (group.bufferSize, 256);
    EXPECT_EQ (group.getNumButtons(), 3);
    EXPECT_EQ (group.buttons.size(), 3);
    EXPECT_EQ (group.labelsCsv(), "0,1,2");
    EXPECT_EQ (group.valuesCsv(), "0.0000,1.0000,2.0000");
    EXPECT_EQ (group.labelsValue.toString(), "0,1,2");
    EXPECT_EQ (static_cast<int> (group.countValue.getValue()), 3);
}

TEST (RadioGroupModule, NumberOfButtonsIsClampedAndDropsAnOutOfRangeSelection)
{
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
        EXPECT_EQ (group.getSelection(), c.buttons > 2 ? 2 : 0);
        EXPECT_EQ (static_cast<int> (group.countValue.getValue()), c.buttons);
    }
}

TEST (RadioGroupModule, LabelsCsvSetsTheButtonsTrimmedAndAtMostSixteen)
{
    RadioGroupModule group (512);
    group.setSelection (2);
    group.setLabelsCsv (" Saw , Square,Sine ,Noise");

    EXPECT_EQ (group.getNumButtons(), 4);
    EXPECT_EQ (group.labelsCsv(), "Saw,Square,Sine,Noise");
    EXPECT_EQ (group.buttons[1]->getButtonText(), "Square");
    EXPECT_EQ (group.getSelection(), 2);

    // A label with a comma comes back as two labels: one button more.
    group.setLabelsCsv ("a,b");
    EXPECT_EQ (group.getNumButtons(), 2);
    EXPECT_EQ (group.getSelection(), 0);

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
    group.setValuesCsv (" 0.5, -2 ");

    EXPECT_EQ (group.valuesCsv(), "0.5000,-2.0000,2.0000,3.0000");
    EXPECT_EQ (group.valuesValue.toString(), "0.5000,-2.0000,2.0000,3.0000");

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
