#pragma once

#include <juce_core/juce_core.h>

/** Crash reports: a fatal signal writes a plain-text report into
    ~/.config/Wirebank/Crashes and ends the process; the next start finds the
    reports written since the previous start and offers the newest one.

    The handler is async-signal-safe: everything that needs the allocator,
    locale or JUCE (paths, the fixed lines about the application and the
    machine, the UTC offset, the loading of the unwinder) is prepared by
    install() on the message thread; the handler itself formats the time from
    clock_gettime and writes with open/write/rename only, and shows no box. */
class CrashHandler
{
public:
    /** ~/.config/Wirebank/Crashes (not created). */
    static juce::File getCrashDir();

    /** ~/.config/Wirebank/last-startup; only its modification time matters. */
    static juce::File getStartupMarker();

    /** Creates the crash folder, prepares the report and installs the handler
        for SIGFPE, SIGILL, SIGSEGV, SIGBUS, SIGABRT and SIGSYS (on an
        alternate stack, so a stack overflow is reported too). */
    static void install (const juce::String& applicationName, const juce::String& version);

    /** Reports ("crash-*.log" files directly in the crash folder) modified
        after the marker, newest first; rewrites the marker (through a
        temporary file) before returning, so each report is offered once. */
    static juce::Array<juce::File> takeReportsSinceLastStart();

    /** The question asked about the found reports (the newest first). */
    static juce::String describeReports (const juce::Array<juce::File>& reports);

    /** takeReportsSinceLastStart, then, when reports were found, asks whether
        to show the newest in the file manager (askUser) or logs the question
        (unattended runs must never wait for an answer). */
    static void checkForPreviousCrashes (bool askUser);

    /** The report file name for a time given as UTC seconds and the local
        offset in seconds: "crash-YYYYMMDD-HHMMSS.log". */
    static juce::String reportFileName (juce::int64 utcSeconds, int utcOffsetSeconds);

    /** The time line of a report, as JUCE writes local time with a 24-hour
        clock and seconds ("16 Dec 2026 9:05:07"). */
    static juce::String reportTimeText (juce::int64 utcSeconds, int utcOffsetSeconds);
};
