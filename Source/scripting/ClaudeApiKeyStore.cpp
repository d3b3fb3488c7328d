#include "scripting/ClaudeApiKeyStore.h"

#include "project/AtomicFileWriter.h"
#include "project/UserFolder.h"

#include <sys/stat.h>

juce::File ClaudeApiKeyStore::getKeyFile()
{
    return wirebank::getUserFolder().getChildFile ("claude_api_key.txt");
}

juce::String ClaudeApiKeyStore::load()
{
    return load (getKeyFile());
}

juce::String ClaudeApiKeyStore::load (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    return file.loadFileAsString().trim();
}

juce::Result ClaudeApiKeyStore::save (const juce::String& key)
{
    return save (key, getKeyFile());
}

juce::Result ClaudeApiKeyStore::save (const juce::String& key, const juce::File& file)
{
    if (file.isDirectory())
        return juce::Result::fail ("Cannot write " + file.getFullPathName() + ": it is a folder");

    // Owner-only from its creation on, so no other user can ever open it,
    // not even between creating and writing.
    const auto bytes = key.toStdString();
    return wirebank::AtomicFileWriter::writeData (file, bytes.data(), bytes.size(), S_IRUSR | S_IWUSR);
}
