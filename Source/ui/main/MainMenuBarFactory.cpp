#include "ui/main/MainMenuBarFactory.h"

#include "ui/main/BasicMainMenu.h"

std::unique_ptr<juce::MenuBarModel> createMainMenuBarModel (MainComponent& owner)
{
    return std::make_unique<BasicMainMenu> (owner);
}
