// The host's progress form and progress monitor (its Comprgrs unit): a
// modal form that runs a work routine while it shows a title, a message
// and a file name, with a Cancel button that sets a flag the work routine
// polls.  Packages use it for long steps on the main thread (remote runs,
// emulator starts).
//
// On a headless host (no person can see it: the dialog service's rule,
// loom/Dialogs.h) ShowModal runs the work routine inline and answers at
// once; tests set the cancel flag through kx::setProgressFormCancel.
#pragma once

#include "hostdesign/ProjectAPI.h"
#include "rtl/Export.h"

#include <QString>

#include <functional>

class QDialog;
class QLabel;

namespace Comprgrs {

// What the form shows; the work routine writes it.
class HOSTDESIGN_EXPORT TProgressMonitor {
public:
    // Empties title, message, file name and project and the update count.
    void Reset();
    void SetTitle(const QString& Value);
    void SetMessage(const QString& Value);
    void SetFileName(const QString& Value);
    void SetProject(const IPtr<IOTAProject>& Value);
    // Shows the current values on the form (when one is shown).
    void Update();

    QString Title() const { return FTitle; }
    QString Message() const { return FMessage; }
    QString FileName() const { return FFileName; }
    IPtr<IOTAProject> Project() const { return FProject; }
    // How often Update was called since the last Reset.
    int UpdateCount() const { return FUpdates; }

private:
    QString FTitle, FMessage, FFileName;
    IPtr<IOTAProject> FProject;
    int FUpdates = 0;
};

// The host's one progress monitor.
HOSTDESIGN_EXPORT TProgressMonitor* ProgressMonitor();

class HOSTDESIGN_EXPORT TProgressForm {
public:
    // The owner is the application; nothing else is needed.
    TProgressForm();
    ~TProgressForm();
    TProgressForm(const TProgressForm&) = delete;
    TProgressForm& operator=(const TProgressForm&) = delete;

    // Run once by ShowModal.
    std::function<void()> WorkRoutine;
    // Shows the form modally, runs the work routine and closes the form
    // when it returns; mrCancel when the user cancelled, else mrOk.
    int ShowModal();
    // Set by the Cancel button (or the tests' knob).
    bool Cancelled() const { return FCancelled; }
    void Cancel() { FCancelled = true; }
    // Shows the monitor's values (ProgressMonitor()->Update calls it).
    void Refresh();

private:
    bool FCancelled = false;
    QDialog* FDialog = nullptr;
    QLabel* FMessage = nullptr;
    QLabel* FFile = nullptr;
};

// The host's current progress form, null when none exists.  Whoever
// creates one stores it here and frees it (the global of the host unit).
HOSTDESIGN_EXPORT TProgressForm*& ProgressForm();

} // namespace Comprgrs

namespace kx {
// Tests: every progress form shown from now on starts cancelled (true) or
// not (false, the default).
HOSTDESIGN_EXPORT void setProgressFormCancel(bool cancel);
// How many progress forms were shown since the process started.
HOSTDESIGN_EXPORT int progressFormShowCount();
} // namespace kx
