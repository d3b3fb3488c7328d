// Feeds arbitrary bytes to the XML reader every settings, state and side file
// goes through, then to the settings reader the way start-up does. A document
// the reader takes must come back the same after the program writes it out
// (what the program saves, it can open again). Any crash, sanitizer report or
// broken round trip is a finding.

#include "project/Settings.h"
#include "project/XmlWellFormedness.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);
    const auto read = wirebank::readXml (text);

    if (read.result.failed())
        return 0;

    Settings settings;
    settings.readFrom (*read.xml);

    // JUCE writes a carriage return in text as it is and reads it back as a
    // line feed (XML's own line-end rule), so line ends are compared as one.
    const auto sameLineEnds = [] (const juce::String& text) { return text.replace ("\r\n", "\n").replace ("\r", "\n"); };

    const auto written = read.xml->toString();
    const auto again = wirebank::readXml (written);

    if (again.result.failed() || sameLineEnds (again.xml->toString()) != sameLineEnds (written))
        std::abort();

    const auto settingsWritten = settings.createXml()->toString();

    if (wirebank::readXml (settingsWritten).result.failed())
        std::abort();

    return 0;
}
