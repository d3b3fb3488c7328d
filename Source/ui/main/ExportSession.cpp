/*
 * Runs one export at a time on its own thread and shows a progress window for it. The thread
 * reports through the atomic progress, which the window polls, and the window's closing callback
 * fetches the outcome.
 */
#include "ui/main/ExportSession.h"

#include "ui/main/BounceProgressDialog.h"

ExportSession::ExportSession() = default;

// Members are destroyed in reverse order, progress before thread, so the thread must be ended here
// while the value it writes still exists.
ExportSession::~ExportSession()
{
    thread = nullptr;   // stops a running export and waits for it
}

bool ExportSession::isFinished() const
{
    return thread == nullptr || ! thread->isThreadRunning();
}

void ExportSession::start (OfflineRenderer::Setup setup, const BounceThread::Options& options)
{
    progress = 0.0;
    thread = nullptr;   // a previous export object waits for its thread first
    thread = std::make_unique<BounceThread> (setup, options, [this] (float p) { progress = (double) p; });
    thread->startThread();

    const auto weakThis = juce::WeakReference<ExportSession> (this);
    auto dialog = std::make_unique<BounceProgressDialog> (progress,
        [weakThis] { return weakThis == nullptr || weakThis->isFinished(); },
        [weakThis]
        {
            if (weakThis == nullptr || weakThis->thread == nullptr)
                return;

            if (const auto outcome = weakThis->thread->getOutcome(); outcome.failed())
                juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Export Error", outcome.getErrorMessage());
        });

    juce::DialogWindow::LaunchOptions window;
    window.dialogTitle = "Exportiere Audio...";
    window.dialogBackgroundColour = juce::Colours::black;
    // The window takes ownership of the dialog.
    window.content.setOwned (dialog.release());
    window.escapeKeyTriggersCloseButton = true;
    window.useNativeTitleBar = true;
    window.resizable = false;
    window.launchAsync();
}
