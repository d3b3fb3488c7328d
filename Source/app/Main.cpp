/*
 * Generates the program's entry point, which starts and runs WirebankApplication.
 */
#include "app/WirebankApplication.h"

START_JUCE_APPLICATION (WirebankApplication)
