/*
 * Reads user presets from XML files, applies a chosen preset to the parameters and writes the
 * current parameters back as XML. Both lists share one combined index, factory first, and
 * selection by index, name or step ends in selectPreset(), which applies the values, records the
 * name and factory flag and broadcasts. The position is not stored but looked up from that name
 * and flag. Saving and deleting touch the disk first and rescan only on success.
 */
#include "XmlPresets/PresetManager.h"

#include "NumberText.h"
#include "PluginState.h"
#include "PresetFiles.h"
#include "SafeXml.h"

#include <clocale>
#include <cwctype>
#include <locale.h>

namespace
{
    constexpr const char* irAttribute = "ir";

    // The C library's wide-character letter-or-digit class, judged in a UTF-8
    // locale so that letters of every script count (the plain "C" locale
    // knows only ASCII). The process's own locale is left alone.
    bool isLetterOrDigitOfAnyScript (juce::juce_wchar character)
    {
        // Made once, on first use, and kept while the process runs. newlocale() gives null where
        // this locale is not installed; the process's own locale then decides.
        static const locale_t utf8Locale = newlocale (LC_CTYPE_MASK, "C.UTF-8", (locale_t) nullptr);
        if (utf8Locale != (locale_t) nullptr)
            return iswalnum_l ((wint_t) character, utf8Locale) != 0;
        return std::iswalnum ((wint_t) character) != 0;
    }
}

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& parameterTree, Format presetFormat)
    : apvts (parameterTree), format (std::move (presetFormat))
{
}

PresetManager::~PresetManager() = default;

juce::File PresetManager::getUserPresetsFolder() const
{
    return PresetFiles::userPresetFolder (format.folderName);
}

void PresetManager::rescanUserPresets()
{
    // References to user presets held from before this call are no longer valid.
    userPresets.clear();

    // Listing writes nothing: a missing folder lists no preset (the first save creates it).
    auto files = PresetFiles::userPresetFolderLocation (format.folderName).findChildFiles (juce::File::findFiles, false, "*.xml");
    PresetFiles::sortByPathIgnoringCase (files);

    for (const auto& file : files)
    {
        const auto xml = SafeXml::parseFile (file).xml;
        // A file that cannot be parsed or has another root tag is skipped, and the rest are still
        // listed.
        if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (format.rootTag))
            continue;

        Preset preset;
        // The attribute keeps the name as typed, which the file name may not: "A/B" is stored in
        // "A_B.xml".
        preset.name = xml->hasAttribute ("name") ? xml->getStringAttribute ("name") : file.getFileNameWithoutExtension();
        preset.isFactory = false;
        if (format.withIRName)
            preset.irName = xml->getStringAttribute (irAttribute);

        for (int i = 0; i < xml->getNumAttributes(); ++i)
        {
            const auto attributeName = xml->getAttributeName (i);
            // Without withIRName an "ir" attribute counts as an ordinary parameter value. IDs are
            // not checked here; applyPreset() passes over those the tree lacks.
            if (attributeName != "name" && ! (format.withIRName && attributeName == irAttribute))
                preset.values[attributeName] = NumberText::toDouble (xml->getAttributeValue (i));
        }

        userPresets.push_back (std::move (preset));
    }

    sendChangeMessage();
}

void PresetManager::applyPreset (const Preset& preset)
{
    if (preset.irName.isNotEmpty() && onIRSelected)
        onIRSelected (preset.irName);

    // Parameters the preset does not mention keep their present value.
    for (const auto& [parameterId, value] : preset.values)
    {
        auto* parameter = apvts.getParameter (parameterId);
        if (parameter == nullptr)
            continue;

        // Presets hold the parameter's own units but the host takes 0 to 1: in a linear range of 0
        // to 200, a value of 50 becomes 0.25.
        const auto normalised = parameter->convertTo0to1 (PluginState::limitedValue (*parameter, value));

        // The gesture brackets the change, so a host recording automation sees a complete touch.
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (normalised);
        parameter->endChangeGesture();
    }
}

juce::String PresetManager::sanitizeFilename (const juce::String& name)
{
    juce::String result;
    for (auto character : name)
    {
        const auto keep = isLetterOrDigitOfAnyScript (character) || character == ' ' || character == '-' || character == '_';
        result << juce::String::charToString (keep ? character : (juce::juce_wchar) '_');
    }
    // "Bass/Lead v1.2" comes out as "Bass_Lead v1_2". Trimming last removes the outer spaces that
    // the loop keeps.
    return result.trim();
}

void PresetManager::selectPreset (const Preset& preset)
{
    applyPreset (preset);
    // preset refers into one of the lists, so no rescan may happen before its name and flag are
    // copied here.
    currentPresetName = preset.name;
    currentIsFactory = preset.isFactory;
    sendChangeMessage();
}

void PresetManager::selectPresetAt (int combinedIndex)
{
    const auto factoryCount = (int) factoryPresets.size();
    if (! juce::isPositiveAndBelow (combinedIndex, getCombinedSize()))
        return;

    // With 3 factory and 2 user presets, index 2 is the last factory preset and 3 is
    // userPresets[0]; -1 and 5 were turned away above.
    if (combinedIndex < factoryCount)
        selectPreset (factoryPresets[(size_t) combinedIndex]);
    else
        selectPreset (userPresets[(size_t) (combinedIndex - factoryCount)]);
}

bool PresetManager::selectPresetByName (const juce::String& name)
{
    // Choosing the current name again applies nothing, so parameter edits made since it was loaded
    // stay.
    if (name.isEmpty() || name == currentPresetName)
        return false;

    for (const auto* list : { &factoryPresets, &userPresets })
        for (const auto& preset : *list)
            if (preset.name == name)
            {
                selectPreset (preset);
                return true;
            }

    return false;
}

int PresetManager::getCurrentCombinedIndex() const
{
    const auto findIn = [this] (const std::vector<Preset>& list)
    {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].name == currentPresetName)
                return (int) i;
        return -1;
    };

    // The flag picks the list, so a user preset named like a factory one still gets its own
    // position.
    if (currentIsFactory)
        return findIn (factoryPresets);

    const auto userIndex = findIn (userPresets);
    return userIndex < 0 ? -1 : (int) factoryPresets.size() + userIndex;
}

void PresetManager::selectNextPreset()
{
    const auto size = getCombinedSize();
    if (size == 0)
        return;

    const auto current = getCurrentCombinedIndex();
    // The remainder wraps the end to the start: with 5 presets, 4 leads to 0. An unknown position
    // starts at the first preset.
    selectPresetAt (current < 0 ? 0 : (current + 1) % size);
}

void PresetManager::selectPreviousPreset()
{
    const auto size = getCombinedSize();
    if (size == 0)
        return;

    const auto current = getCurrentCombinedIndex();
    // size is added because -1 % 5 is -1 in C++: from 0, (0 - 1 + 5) % 5 gives 4, the last preset.
    selectPresetAt (current < 0 ? size - 1 : (current - 1 + size) % size);
}

juce::File PresetManager::getUserPresetFile (const juce::String& displayName) const
{
    // sanitizeFilename keeps no separator and no dot, so the file stays in the folder.
    return getUserPresetsFolder().getChildFile (sanitizeFilename (displayName) + ".xml");
}

juce::Result PresetManager::saveUserPreset (const juce::String& displayName)
{
    // The same trimmed name goes into the file and into currentPresetName, so the lookup after the
    // rescan matches.
    const auto name = displayName.trim();
    if (name.isEmpty())
        return juce::Result::fail ("The preset needs a name.");

    juce::XmlElement xml (format.rootTag);
    xml.setAttribute ("name", name);
    if (format.withIRName)
        xml.setAttribute (irAttribute, getSelectedIRName ? getSelectedIRName() : juce::String());

    // getValue() is normalised, while the file holds the parameter's own units, as applyPreset()
    // expects. Parameters that are not ranged cannot be converted and are left out.
    for (auto* parameter : apvts.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            xml.setAttribute (ranged->getParameterID(),
                              (double) ranged->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, ranged->getValue())));

    const auto written = PresetFiles::writeXml (xml, getUserPresetFile (name));
    if (written.failed())
        return written;

    rescanUserPresets();
    currentPresetName = name;
    currentIsFactory = false;
    // The rescan has already requested a message. Delivery is asynchronous and pending requests
    // merge, so listeners see the new name and flag.
    sendChangeMessage();
    return juce::Result::ok();
}

bool PresetManager::deleteUserPreset (const juce::String& displayName)
{
    const auto file = getUserPresetFile (displayName);
    // Existence is tested first because deleteFile() also reports success for a missing file.
    if (! file.existsAsFile() || ! file.deleteFile())
        return false;

    // The current name stays as it is; if no user preset bears it any more,
    // getCurrentCombinedIndex() returns -1.
    rescanUserPresets();
    return true;
}
