#include "app/CrashHandler.h"

#include "project/AtomicFileWriter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cerrno>
#include <cstdint>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <ucontext.h>
#include <unistd.h>
#include <vector>

namespace
{
    // Everything the handler touches, prepared by install(). Plain arrays in
    // static storage: the handler never allocates.
    struct PreparedReport
    {
        char folder[4096] {};           // crash folder path, with a trailing '/'
        char fixedLines[4096] {};       // "App:", "OS:", "CPU:", "Cores:", "Memory:" lines, CRLF
        int utcOffsetSeconds = 0;
    };

    PreparedReport prepared;
    constexpr int maxFrames = 128;
    void* frames[maxFrames];

    const char* const monthNames[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };

    struct CivilTime { int year, month, day, hour, minute, second; };

    // Days since 1970-01-01 to a calendar date (Howard Hinnant's algorithm):
    // plain integer arithmetic, safe in a signal handler.
    CivilTime civilFromSeconds (juce::int64 seconds) noexcept
    {
        auto days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
        const auto secondOfDay = (int) (seconds - days * 86400);

        days += 719468;
        const auto era = (days >= 0 ? days : days - 146096) / 146097;
        const auto dayOfEra = days - era * 146097;
        const auto yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
        const auto dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
        const auto monthIndex = (5 * dayOfYear + 2) / 153;
        const auto day = (int) (dayOfYear - (153 * monthIndex + 2) / 5 + 1);
        const auto month = (int) (monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
        const auto year = (int) (yearOfEra + era * 400 + (month <= 2 ? 1 : 0));

        return { year, month, day, secondOfDay / 3600, (secondOfDay / 60) % 60, secondOfDay % 60 };
    }

    // A fixed-size text builder for the handler.
    struct Text
    {
        char data[512];
        size_t length = 0;

        void add (const char* s) noexcept
        {
            while (*s != 0 && length + 1 < sizeof (data))
                data[length++] = *s++;

            data[length] = 0;
        }

        void addHex (std::uintptr_t value) noexcept
        {
            char digits[2 * sizeof (value) + 1];
            int n = 0;

            do { digits[n++] = "0123456789abcdef"[value & 15]; value >>= 4; } while (value > 0);

            while (n > 0)
            {
                const char digit[2] = { digits[--n], 0 };
                add (digit);
            }
        }

        void addNumber (long long value, int minimumDigits = 1) noexcept
        {
            char digits[24];
            int n = 0;
            const auto negative = value < 0;
            auto magnitude = negative ? -(unsigned long long) value : (unsigned long long) value;

            do { digits[n++] = (char) ('0' + (int) (magnitude % 10)); magnitude /= 10; } while (magnitude > 0 && n < 20);

            while (n < minimumDigits && n < 20)
                digits[n++] = '0';

            if (negative)
                add ("-");

            char reversed[24];

            for (int i = 0; i < n; ++i)
                reversed[i] = digits[n - 1 - i];

            reversed[n] = 0;
            add (reversed);
        }
    };

    void buildFileName (Text& text, juce::int64 utcSeconds, int offset) noexcept
    {
        const auto t = civilFromSeconds (utcSeconds + offset);
        text.add ("crash-");
        text.addNumber (t.year, 4);
        text.addNumber (t.month, 2);
        text.addNumber (t.day, 2);
        text.add ("-");
        text.addNumber (t.hour, 2);
        text.addNumber (t.minute, 2);
        text.addNumber (t.second, 2);
        text.add (".log");
    }

    void buildTimeText (Text& text, juce::int64 utcSeconds, int offset) noexcept
    {
        const auto t = civilFromSeconds (utcSeconds + offset);
        text.addNumber (t.day);
        text.add (" ");
        text.add (monthNames[juce::jlimit (1, 12, t.month) - 1]);
        text.add (" ");
        text.addNumber (t.year);
        text.add (" ");
        text.addNumber (t.hour);
        text.add (":");
        text.addNumber (t.minute, 2);
        text.add (":");
        text.addNumber (t.second, 2);
    }

    void writeAll (int fd, const char* data, size_t length) noexcept
    {
        while (length > 0)
        {
            const auto written = ::write (fd, data, length);

            if (written < 0 && errno == EINTR)
                continue;

            if (written <= 0)
                return;

            data += written;
            length -= (size_t) written;
        }
    }

    void writeText (int fd, const char* text) noexcept
    {
        writeAll (fd, text, std::strlen (text));
    }

    int probe[2] = { -1, -1 };   // a pipe made by install()

    // True when a byte at this address can be read: write() reports EFAULT
    // for memory that is not mapped, where touching it would fault again.
    bool isReadable (const void* address) noexcept
    {
        if (probe[0] < 0)
            return false;

        const auto written = ::write (probe[1], address, 1);
        char drained;
        [[maybe_unused]] const auto drainedBytes = ::read (probe[0], &drained, 1);
        return written == 1;
    }

    // Where the interrupted thread was, from the registers the kernel saved
    // for the handler; the unwinder walks on from the signal frame with them.
    struct Interruption
    {
        void* at = nullptr;          // the first frame the unwinder will report
        bool wentToABadAddress = false;
        void* badAddress = nullptr;  // where that call or jump went (null, often)
    };

    // A call through a bad pointer (null, or a function that has gone) stops
    // at an address without code: the fault is at the instruction address
    // itself, and no unwinder information leads on from there. The frame is
    // then read as if the call had returned, so the walk goes on from the
    // caller and the bad address is named on its own.
    Interruption interruption (int signal, const siginfo_t* info, void* context) noexcept
    {
        Interruption result;

       #if defined (__x86_64__)
        auto& registers = static_cast<ucontext_t*> (context)->uc_mcontext.gregs;
        auto* pc = (void*) registers[REG_RIP];
        auto** sp = (void**) registers[REG_RSP];
        result.at = pc;

        const auto fetchFailed = (signal == SIGSEGV || signal == SIGBUS) && info != nullptr && info->si_addr == pc;

        if ((fetchFailed || ! isReadable (pc)) && isReadable (sp))
        {
            result.wentToABadAddress = true;
            result.badAddress = pc;
            result.at = sp[0];
            registers[REG_RIP] = (greg_t) sp[0];
            registers[REG_RSP] = (greg_t) (sp + 1);
        }
       #elif defined (__aarch64__)
        auto& machine = static_cast<ucontext_t*> (context)->uc_mcontext;
        auto* pc = (void*) machine.pc;
        result.at = pc;

        // The caller's return address is still in the link register.
        if ((signal == SIGSEGV || signal == SIGBUS) && info != nullptr && info->si_addr == pc)
        {
            result.wentToABadAddress = true;
            result.badAddress = pc;
            machine.pc = machine.regs[30];
            result.at = (void*) machine.pc;
        }
       #else
        juce::ignoreUnused (signal, info, context);
       #endif

        return result;
    }

    // The unwinder reports the interrupted frame at its exact address or one
    // byte on, as it does for return addresses.
    bool isFrameAt (void* frame, void* address) noexcept
    {
        const auto a = (std::uintptr_t) frame, b = (std::uintptr_t) address;
        return a == b || a == b + 1 || a + 1 == b;
    }

    extern "C" void handleFatalSignal (int signal, siginfo_t* info, void* context)
    {
        const auto interrupted = interruption (signal, info, context);

        timespec now {};
        ::clock_gettime (CLOCK_REALTIME, &now);

        Text name;
        buildFileName (name, (juce::int64) now.tv_sec, prepared.utcOffsetSeconds);

        // The folder path may be longer than a Text: the paths have buffers of their own.
        static char finalBuffer[4608], temporaryBuffer[4608];
        std::strncpy (finalBuffer, prepared.folder, sizeof (finalBuffer) - 1);
        std::strncat (finalBuffer, name.data, sizeof (finalBuffer) - std::strlen (finalBuffer) - 1);
        std::strncpy (temporaryBuffer, prepared.folder, sizeof (temporaryBuffer) - 1);
        std::strncat (temporaryBuffer, ".writing-", sizeof (temporaryBuffer) - std::strlen (temporaryBuffer) - 1);
        std::strncat (temporaryBuffer, name.data, sizeof (temporaryBuffer) - std::strlen (temporaryBuffer) - 1);

        const auto fd = ::open (temporaryBuffer, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);

        if (fd >= 0)
        {
            Text timeLine;
            timeLine.add ("Time:   ");
            buildTimeText (timeLine, (juce::int64) now.tv_sec, prepared.utcOffsetSeconds);
            timeLine.add ("\r\n");

            writeText (fd, "Wirebank crash report\r\n");
            writeText (fd, timeLine.data);
            writeText (fd, prepared.fixedLines);
            writeText (fd, "\r\nBacktrace:\r\n");

            const auto count = ::backtrace (frames, maxFrames);

            // The handler's own frames and the kernel's return path come
            // first; the report starts where the thread was interrupted.
            int first = 0;

            while (interrupted.at != nullptr && first < count && ! isFrameAt (frames[first], interrupted.at))
                ++first;

            if (first == count)
                first = 0;

            // The address a bad call went to, as backtrace_symbols names an address without code.
            if (interrupted.wentToABadAddress)
            {
                Text bad;
                bad.add ("[0x");
                bad.addHex ((std::uintptr_t) interrupted.badAddress);
                bad.add ("]\r\n");
                writeText (fd, bad.data);
            }

            // One frame at a time, so each line can end in CRLF.
            for (int i = first; i < count; ++i)
            {
                ::backtrace_symbols_fd (frames + i, 1, fd);
                ::lseek (fd, -1, SEEK_CUR);
                writeText (fd, "\r\n");
            }

            writeText (fd, "\r\n");
            ::fsync (fd);
            ::close (fd);
            ::rename (temporaryBuffer, finalBuffer);
        }

        ::kill (::getpid(), SIGKILL);
    }
}

namespace
{
    // Modification time in nanoseconds: JUCE's file times have whole seconds
    // here, and a crash in the second of its start would not count as newer.
    // 0 when the time cannot be read.
    juce::int64 modificationTimeNs (const juce::File& file)
    {
        struct stat info {};

        if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
            return 0;

        return (juce::int64) info.st_mtim.tv_sec * 1000000000 + (juce::int64) info.st_mtim.tv_nsec;
    }
}

juce::File CrashHandler::getCrashDir()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Wirebank").getChildFile ("Crashes");
}

juce::File CrashHandler::getStartupMarker()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Wirebank").getChildFile ("last-startup");
}

juce::String CrashHandler::reportFileName (juce::int64 utcSeconds, int utcOffsetSeconds)
{
    Text text;
    buildFileName (text, utcSeconds, utcOffsetSeconds);
    return juce::String (text.data);
}

juce::String CrashHandler::reportTimeText (juce::int64 utcSeconds, int utcOffsetSeconds)
{
    Text text;
    buildTimeText (text, utcSeconds, utcOffsetSeconds);
    return juce::String (text.data);
}

void CrashHandler::install (const juce::String& applicationName, const juce::String& version)
{
    const auto folder = getCrashDir();
    folder.createDirectory();

    const auto folderPath = folder.getFullPathName() + "/";
    folderPath.copyToUTF8 (prepared.folder, sizeof (prepared.folder));

    const auto megabytes = juce::SystemStats::getMemorySizeInMegabytes();
    juce::String lines;
    lines << "App:    " << applicationName << " " << version << "\r\n"
          << "OS:     " << juce::SystemStats::getOperatingSystemName() << "\r\n"
          << "CPU:    " << juce::SystemStats::getCpuModel() << "\r\n"
          << "Cores:  " << juce::SystemStats::getNumCpus() << "\r\n"
          << "Memory: " << megabytes << " MB" << "\r\n";
    lines.copyToUTF8 (prepared.fixedLines, sizeof (prepared.fixedLines));

    // The offset from UTC now, taken once: localtime_r is not safe in the handler.
    const auto nowSeconds = (std::time_t) std::time (nullptr);
    std::tm local {};
    ::localtime_r (&nowSeconds, &local);
    prepared.utcOffsetSeconds = (int) local.tm_gmtoff;

    if (probe[0] < 0 && ::pipe2 (probe, O_CLOEXEC | O_NONBLOCK) != 0)
        probe[0] = probe[1] = -1;

    // The first backtrace() loads the unwinder, which allocates; done here.
    ::backtrace (frames, maxFrames);

    // An alternate stack, so that a stack overflow can still be reported.
    static std::vector<char> alternateStack ((size_t) juce::jmax (65536, (int) SIGSTKSZ));
    stack_t stack {};
    stack.ss_sp = alternateStack.data();
    stack.ss_size = alternateStack.size();
    ::sigaltstack (&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = handleFatalSignal;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_ONSTACK | SA_SIGINFO;  // no SA_RESTART: interrupted calls are not restarted

    for (const auto signal : { SIGFPE, SIGILL, SIGSEGV, SIGBUS, SIGABRT, SIGSYS })
        ::sigaction (signal, &action, nullptr);
}

juce::Array<juce::File> CrashHandler::takeReportsSinceLastStart()
{
    const auto marker = getStartupMarker();
    const auto previousStart = marker.existsAsFile() ? modificationTimeNs (marker) : 0;

    std::vector<std::pair<juce::int64, juce::File>> found;

    for (const auto& entry : juce::RangedDirectoryIterator (getCrashDir(), false, "crash-*.log", juce::File::findFiles))
    {
        const auto modified = modificationTimeNs (entry.getFile());

        // A file's time comes from the kernel's coarse clock, which moves every
        // few milliseconds: a crash soon after the start can carry the very time
        // of the marker written then, and still happened after it. (A report
        // of the run before that start cannot: the start took longer.)
        if (modified >= previousStart)
            found.emplace_back (modified, entry.getFile());
    }

    std::sort (found.begin(), found.end(), [] (const auto& a, const auto& b) { return a.first > b.first; });

    juce::Array<juce::File> reports;

    for (const auto& report : found)
        reports.add (report.second);

    marker.getParentDirectory().createDirectory();

    if (const auto written = wirebank::AtomicFileWriter::writeText (marker, juce::Time::getCurrentTime().toISO8601 (true) + "\r\n");
        written.failed())
        juce::Logger::writeToLog ("Could not rewrite the start-up marker: " + written.getErrorMessage());

    return reports;
}

juce::String CrashHandler::describeReports (const juce::Array<juce::File>& reports)
{
    const auto count = reports.size();
    return "Wirebank did not shut down cleanly the last time it ran.\n\n" + juce::String (count) + " crash report"
           + (count != 1 ? "s" : "") + " were saved to:\n" + getCrashDir().getFullPathName() + "\n\n"
           + "Most recent: " + reports.getFirst().getFileName() + "\n\n" + "Show in file manager?";
}

void CrashHandler::checkForPreviousCrashes (bool askUser)
{
    const auto reports = takeReportsSinceLastStart();

    if (reports.isEmpty())
        return;

    const auto message = describeReports (reports);

    if (! askUser)
    {
        juce::Logger::writeToLog ("Previous crash detected: " + message.replace ("\n\n", " ").replace ("\n", " "));
        return;
    }

   #if JUCE_MODAL_LOOPS_PERMITTED
    if (juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::WarningIcon, "Previous crash detected", message,
                                            "Reveal", "Dismiss"))
        reports.getFirst().revealToUser();
   #endif
}
