/*
 * Puts new content into a temporary sibling of the target and renames it over the target once
 * everything is on disk. The writer and the stream it hands out share one State, holding the
 * descriptor and the first errno, so a failure in either reaches commit(). Bytes arrive through
 * write() or through a buffering stream, and both end in State::writeAll(). The call order is
 * construct, write, then commit() once; a writer destroyed without a successful commit unlinks its
 * temporary file. The static helpers run that sequence in one call.
 */
#include "project/AtomicFileWriter.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace wirebank
{

class TemporaryFileStream;

/** Shared by a writer and its stream: the stream may outlive the writer
    inside a format's writer, so the descriptor closes with the last owner. */
struct AtomicFileWriter::State
{
    int fd = -1;
    int error = 0;  // the first errno met; later writes are refused
    // Not owned: the stream registers itself here and clears it when destroyed, which lets
    // commit() flush a live one.
    TemporaryFileStream* stream = nullptr;

    ~State()
    {
        if (fd >= 0)
            ::close (fd);
    }

    bool writeAll (const char* data, size_t size)
    {
        if (error != 0 || fd < 0)
            return false;

        // write() may take fewer bytes than asked: if 100 of 250 are accepted, data moves on by
        // 100 and the loop retries the other 150.
        while (size > 0)
        {
            const auto written = ::write (fd, data, size);

            if (written < 0 && errno == EINTR)
                continue;

            if (written <= 0)
            {
                // A return of 0 sets no errno, so EIO stands in to make the error non-zero and
                // block later writes.
                error = written < 0 ? errno : EIO;
                return false;
            }

            data += written;
            size -= (size_t) written;
        }

        return true;
    }
};

class TemporaryFileStream final : public juce::OutputStream
{
public:
    explicit TemporaryFileStream (std::shared_ptr<AtomicFileWriter::State> s) : state (std::move (s))
    {
        buffer.reserve (bufferSize);
        state->stream = this;
    }

    ~TemporaryFileStream() override
    {
        // A destructor can't return a failure; the errno stays in the shared state for commit() to
        // report.
        flush();
        state->stream = nullptr;
    }

    void flush() override
    {
        if (! buffer.empty())
            state->writeAll (buffer.data(), buffer.size());

        // Emptied even after an I/O error, since the recorded errno already makes commit() fail.
        buffer.clear();
    }

    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        // Buffered bytes belong at the old offset, so they must go out before the seek.
        flush();

        if (state->error != 0 || ::lseek (state->fd, (off_t) newPosition, SEEK_SET) < 0)
        {
            if (state->error == 0)
                state->error = errno;

            return false;
        }

        position = newPosition;
        return true;
    }

    bool write (const void* data, size_t size) override
    {
        if (state->error != 0)
            return false;

        // With 60000 bytes buffered, another 10000 would pass 65536, so the buffer is flushed
        // first and then holds just the 10000. Blocks of 65536 or more skip the buffer.
        if (buffer.size() + size > bufferSize)
        {
            flush();

            if (size >= bufferSize)
            {
                if (! state->writeAll (static_cast<const char*> (data), size))
                    return false;

                position += (juce::int64) size;
                return true;
            }
        }

        const auto* bytes = static_cast<const char*> (data);
        buffer.insert (buffer.end(), bytes, bytes + size);
        position += (juce::int64) size;
        // The flush above may have failed although these bytes were buffered.
        return state->error == 0;
    }

private:
    static constexpr size_t bufferSize = 65536;
    std::shared_ptr<AtomicFileWriter::State> state;
    std::vector<char> buffer;
    juce::int64 position = 0;
};

namespace
{
    // The target's name, cut so that the temporary name stays within a file name's 255 bytes.
    juce::String temporaryPrefix (const juce::File& target)
    {
        auto name = target.getFileName();

        while (name.getNumBytesAsUTF8() > 200)
            name = name.dropLastCharacters (1);

        return "." + name + ".";
    }

    juce::String describe (int error)
    {
        return juce::String (juce::CharPointer_UTF8 (std::strerror (error)));
    }

    void syncFolder (const juce::File& folder)
    {
        // Makes the rename itself durable; the new file is already in place,
        // so a failure here has nothing left to undo.
        const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

        if (fd >= 0)
        {
            ::fsync (fd);
            ::close (fd);
        }
    }
}

AtomicFileWriter::AtomicFileWriter (const juce::File& targetFile, std::optional<mode_t> permissions)
    : target (targetFile), state (std::make_shared<State>())
{
    if (target == juce::File() || target.isDirectory())
    {
        state->error = EISDIR;
        return;
    }

    removeStaleTemporaryFiles (target);

    // O_EXCL refuses a name already in use, so a clash tries another random name, up to eight
    // times. Other errors would only repeat and end the loop.
    for (int attempt = 0; attempt < 8 && state->fd < 0; ++attempt)
    {
        // A sibling lies in the target's folder, where rename() can replace the target in one
        // step. The pid lets a later writer tell whether the owner still runs.
        temporary = target.getSiblingFile (temporaryPrefix (target) + juce::String ((int) ::getpid()) + "-"
                                           + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()) + ".tmp");
        state->fd = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                            permissions.value_or (0666));

        if (state->fd < 0 && errno != EEXIST)
            break;
    }

    if (state->fd < 0)
    {
        state->error = errno;
        // Cleared so that the destructor doesn't unlink a file this writer never created.
        temporary = juce::File();
        return;
    }

    struct stat existing {};
    std::optional<mode_t> mode = permissions;

    // The mask drops the file type and keeps the mode bits: 0100644 gives 0644. With no target and
    // no permissions given, the mode from open() stands.
    if (! mode.has_value() && ::stat (target.getFullPathName().toRawUTF8(), &existing) == 0)
        mode = existing.st_mode & 07777;

    if (mode.has_value() && ::fchmod (state->fd, *mode) != 0)
        state->error = errno;
}

AtomicFileWriter::~AtomicFileWriter()
{
    if (! committed && temporary != juce::File())
        ::unlink (temporary.getFullPathName().toRawUTF8());
}

juce::Result AtomicFileWriter::failure (const juce::String& what) const
{
    return juce::Result::fail (what + " " + target.getFullPathName() + ": " + describe (state->error != 0 ? state->error : EIO));
}

juce::Result AtomicFileWriter::getOpenResult() const
{
    return state->fd >= 0 && state->error == 0 ? juce::Result::ok() : failure ("Could not write");
}

std::unique_ptr<juce::OutputStream> AtomicFileWriter::createStream()
{
    jassert (state->stream == nullptr);

    if (state->fd < 0 || state->stream != nullptr)
        return nullptr;

    return std::make_unique<TemporaryFileStream> (state);
}

// Goes straight to the descriptor, so bytes waiting in a live stream's buffer would land after
// these.
bool AtomicFileWriter::write (const void* data, size_t size)
{
    jassert (state->stream == nullptr);  // one way of writing at a time
    return state->writeAll (static_cast<const char*> (data), size);
}

juce::Result AtomicFileWriter::commit()
{
    jassert (! committed);

    if (state->stream != nullptr)
        state->stream->flush();

    if (state->fd < 0 || state->error != 0)
        return failure ("Could not write");

    // Synced before the rename, so that a crash can't leave the target's name on data that never
    // reached the disk.
    if (::fsync (state->fd) != 0)
    {
        state->error = errno;
        return failure ("Could not write");
    }

    // Taken out of the state first, so ~State() won't close the same number again, even if close()
    // fails.
    const int fd = std::exchange (state->fd, -1);

    if (::close (fd) != 0)
    {
        state->error = errno;
        return failure ("Could not write");
    }

    if (::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        state->error = errno;
        return failure ("Could not replace");
    }

    committed = true;
    syncFolder (target.getParentDirectory());
    return juce::Result::ok();
}

juce::Result AtomicFileWriter::writeData (const juce::File& target, const void* data, size_t size,
                                          std::optional<mode_t> permissions)
{
    AtomicFileWriter writer (target, permissions);

    if (const auto opened = writer.getOpenResult(); opened.failed())
        return opened;

    // The result can be ignored: a failed write leaves its errno, and commit() then refuses.
    writer.write (data, size);
    return writer.commit();
}

juce::Result AtomicFileWriter::writeText (const juce::File& target, const juce::String& text)
{
    return writeData (target, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::Result AtomicFileWriter::writeXml (const juce::File& target, const juce::XmlElement& xml,
                                         const juce::XmlElement::TextFormat& format)
{
    return writeText (target, xml.toString (format));
}

bool AtomicFileWriter::isTemporaryFileOf (const juce::File& candidate, const juce::File& target)
{
    if (candidate.getParentDirectory() != target.getParentDirectory())
        return false;

    const auto prefix = temporaryPrefix (target);
    const auto name = candidate.getFileName();

    if (! name.startsWith (prefix) || ! name.endsWith (".tmp"))
        return false;

    // For target "song.xml", ".song.xml.4242-1a2b.tmp" leaves "4242-1a2b", split at the hyphen
    // into pid and random part. Both must match, so similarly named files of the user are not
    // taken for temporary ones.
    const auto middle = name.substring (prefix.length(), name.length() - 4);
    const auto pid = middle.upToFirstOccurrenceOf ("-", false, false);
    const auto random = middle.fromFirstOccurrenceOf ("-", false, false);

    return pid.isNotEmpty() && pid.containsOnly ("0123456789") && random.isNotEmpty()
           && random.containsOnly ("0123456789abcdef");
}

void AtomicFileWriter::removeStaleTemporaryFiles (const juce::File& target)
{
    const auto folder = target.getParentDirectory();

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
    {
        const auto candidate = entry.getFile();

        if (! isTemporaryFileOf (candidate, target))
            continue;

        // Parsing stops at the hyphen, so "4242-1a2b.tmp" gives 4242. Signal 0 below only asks
        // whether that process exists; just ESRCH counts as gone, so a process we may not signal
        // keeps its file.
        const auto pid = (pid_t) candidate.getFileName().substring (temporaryPrefix (target).length()).getLargeIntValue();

        // A live writer (this process included) may still be writing it.
        if (pid == ::getpid() || pid <= 0 || ::kill (pid, 0) == 0 || errno != ESRCH)
            continue;

        ::unlink (candidate.getFullPathName().toRawUTF8());
    }
}

} // namespace wirebank
