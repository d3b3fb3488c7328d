/*
 * Gives tests an output folder whose path is fixed at compile time.
 */
#include "Support/TestArtifacts.h"

juce::File getTestArtifactsFolder()
{
    return juce::File (WIREBANK_TEST_ARTIFACTS_DIR);
}
