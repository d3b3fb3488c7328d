/*
 * Polls a shared progress value and an end condition on a timer, and on the end stops polling,
 * closes the enclosing window and calls back once.
 */
#include "ui/main/BounceProgressDialog.h"

BounceProgressDialog::BounceProgressDialog (const std::atomic<double>& progressSource, std::function<bool()> finished,
                                            std::function<void()> onFinished)
    : source (progressSource), isFinished (std::move (finished)), finishedCallback (std::move (onFinished))
{
    bar.setColour (juce::ProgressBar::foregroundColourId, juce::Colours::chartreuse);
    addAndMakeVisible (bar);
    setSize (400, 80);
    startTimer (100);
}

void BounceProgressDialog::resized()
{
    bar.setBounds (20, 20, juce::jmax (0, getWidth() - 40), juce::jmax (0, getHeight() - 40));
}

void BounceProgressDialog::timerCallback()
{
    // The bar was built on this member and follows it by reference, so assigning it is enough.
    progress = source.load();

    if (! isFinished || ! isFinished())
        return;

    stopTimer();
    // Copied to a local so the callback can still run if closing the window deletes this
    // component.
    auto done = finishedCallback;

    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (0);

    if (done)
        done();
}
