#include "project/Session.h"

#include "project/Region.h"

JUCE_IMPLEMENT_SINGLETON (Session)

Session::Session()
{
    formatManager = new juce::AudioFormatManager();
    formatManager->registerBasicFormats();
}

Session::~Session()
{
    clearSingletonInstance();

    delete formatManager;
    formatManager = nullptr;
    removeAllChangeListeners();
}

void Session::clearClipboard()
{
    regionClipboard.clear();
}

void Session::addToClipboard (Region* region)
{
    if (region != nullptr)
        regionClipboard.emplace_back (region);
}

std::vector<Region*> Session::getClipboard() const
{
    std::vector<Region*> regions;

    for (auto& region : regionClipboard)
        if (auto* live = region.getComponent())
            regions.push_back (live);

    return regions;
}
