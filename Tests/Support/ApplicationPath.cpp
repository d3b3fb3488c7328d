/*
 * Returns the path fixed at compile time by the WIREBANK_APP_PATH macro.
 */
#include "Support/ApplicationPath.h"

juce::String getApplicationPath()
{
    return WIREBANK_APP_PATH;
}
