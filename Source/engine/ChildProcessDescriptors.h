#pragma once

/** Keeps the program's open files out of the processes it starts.

    JUCE opens files without close-on-exec, so every child started through
    fork and exec (file dialogs, encoders, helpers) would hold them open for
    as long as it runs, also after the program ended. Once installed, every
    fork marks the regular files and folders open above stderr close-on-exec
    in the new process before it runs anything. The parent's descriptors are
    untouched; pipes and sockets stay as they are, since a hosted plug-in may
    hand one to a helper it starts (the program's own sockets are opened
    close-on-exec where they are made). Any thread. */
class ChildProcessDescriptors
{
public:
    /** Installs the fork handler; later calls do nothing. */
    static void keepOwnDescriptorsFromChildren();

    ChildProcessDescriptors() = delete;
};
