#include "modules/control/TextInputModule.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"

TextInputModule::TextInputModule()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 120, 30);
}

void TextInputModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::OUT, Terminal::VALUE, "V" } });
}

juce::String TextInputModule::getCategory()   { return "Math"; }
void TextInputModule::setEditing (bool)   {}
