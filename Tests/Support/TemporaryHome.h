#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

/** Points HOME at a fresh temporary folder for its lifetime, so code that
    writes ~/.Wirebank or ~/.config never touches the real home. */
class ScopedTemporaryHome
{
public:
    ScopedTemporaryHome();
    ~ScopedTemporaryHome();

    const juce::File& getHome() const noexcept { return home; }

    /** Every file and folder below the home, one relative path per line
        (empty when nothing was written): a failed check shows what appeared. */
    juce::String listContents() const;

private:
    juce::File home;
    juce::String previousHome;
    bool hadHome = false;

    JUCE_DECLARE_NON_COPYABLE (ScopedTemporaryHome)
};

/** A test fixture with its own temporary HOME. */
class TemporaryHomeTest : public ::testing::Test
{
protected:
    const juce::File& home() const noexcept { return temporaryHome.getHome(); }
    juce::String listHomeContents() const { return temporaryHome.listContents(); }

private:
    ScopedTemporaryHome temporaryHome;
};
