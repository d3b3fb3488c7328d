#include "scripting/ClaudeApiKeyStore.h"

#include "project/UserFolder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
juce::Result failure (const juce::String& what, const juce::File& file, int error)
{
    return juce::Result::fail (what + " " + file.getFullPathName() + ": " + juce::String (std::strerror (error)));
}

bool writeAll (int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const auto written = ::write (fd, data, size);

        if (written < 0 && errno == EINTR)
            continue;

        if (written <= 0)
            return false;

        data += written;
        size -= (size_t) written;
    }

    return true;
}
} // namespace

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

    // A fresh name beside the target, created owner-only, so no other user
    // can ever open it, not even between creating and writing.
    const auto temporary = file.getSiblingFile ("." + file.getFileName() + "." + juce::String::toHexString (juce::Random().nextInt64()) + ".tmp");
    const int fd = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);

    if (fd < 0)
        return failure ("Cannot create", temporary, errno);

    const auto bytes = key.toStdString();
    const bool written = ::fchmod (fd, S_IRUSR | S_IWUSR) == 0 && writeAll (fd, bytes.data(), bytes.size()) && ::fsync (fd) == 0;
    const int writeError = errno;

    if (::close (fd) != 0 || ! written)
    {
        const int error = written ? errno : writeError;
        ::unlink (temporary.getFullPathName().toRawUTF8());
        return failure ("Cannot write", temporary, error);
    }

    if (::rename (temporary.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) != 0)
    {
        const int error = errno;
        ::unlink (temporary.getFullPathName().toRawUTF8());
        return failure ("Cannot replace", file, error);
    }

    return juce::Result::ok();
}
