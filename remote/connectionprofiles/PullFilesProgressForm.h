// The file transfer progress window of the remote profile service: an
// overall bar over the items, a bar for the current file, status, file and
// path, a log of error lines, and Cancel (Close once the work is done).
//
// The window's behaviour lives in a headless state model (TProgressModel):
// what each progress report does, the cancel flag, waiting after errors.
// The Qt widget (TProgressForm) shows the model; it exists only where a
// GUI application runs (a person under X, or tests offscreen).  Without
// one the model works alone and never waits for a person.
//
// The widget is repainted and window messages are processed on reports
// at most every few tens of milliseconds (and on every start, error and
// finish), so that a pull of many small files is not slowed by the window.
#pragma once

#include "connectionprofiles/Export.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

class QFontMetrics;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QWidget;

namespace PullFilesProgressForm {

// What the window shows and where its work stands.
struct TProgressState {
    QString Caption = QStringLiteral("Progress");
    QString ProgressText = QStringLiteral("Progress");
    QString StatusText = QStringLiteral("Status");
    QString FileName; // as reported; the widget shortens it
    QString Path;     // as reported; the widget shortens it
    int OverallMax = 0;
    int OverallPos = 0;
    int FilePos = 0;
    QStringList Log;         // the error lines (FErrorStrings)
    bool LogVisible = false; // the height kept at creation was restored
    bool Completed = false;  // the log covers the details, Cancel reads "Close"
    QString CancelCaption = QStringLiteral("Cancel");
    bool ThereError = false;
    bool WaitForErrors = false;
    bool FinishedWithoutErrors = false;
};

class TProgressForm;

// One window's state and the rules of the reports.
class CONNECTIONPROFILES_EXPORT TProgressModel {
public:
    TProgressModel();
    ~TProgressModel();
    const TProgressState& State() const { return FState; }
    // Adds a log line.
    void Error(const QString& ErrorMsg);
    // The Cancel (or Close) button.
    void CancelButtonClick();
    // Closes the window (FormClose).
    void Close();
    TProgressForm* Form() const { return FForm; }

private:
    friend bool UpdateProgress(int, int, int, const QString&, const QString&, const QString&, int, bool);
    friend void CloseOnUnload();
    // Shows the state (at once when Force); true when the widget was updated.
    bool Changed(bool Force);
    TProgressState FState;
    QPointer<TProgressForm> FForm;
    qint64 FLastShown = -1;
};

// The widget over a model.
class CONNECTIONPROFILES_EXPORT TProgressForm : public QDialog {
public:
    static constexpr int ClientWidth = 504;
    static constexpr int ClientHeight = 315;
    static constexpr int ErrorPanelHeight = 130;

    explicit TProgressForm(TProgressModel* Model);
    ~TProgressForm() override;
    // Shows the model's state.
    void Refresh();
    // Disables the application's other windows until this one closes.
    void DisableTaskWindows();
    // The log's popup actions.
    void CopySelected();
    void SelectAll();

    QLabel* ProgressLabel = nullptr;
    QProgressBar* OverallProgressBar = nullptr;
    QLabel* StatusLabel = nullptr;
    QProgressBar* FileProgressBar = nullptr;
    QLabel* FileLabel = nullptr;
    QLabel* PathLabel = nullptr;
    QWidget* ErrorPanel = nullptr;
    QListWidget* ErrorTree = nullptr;
    QPushButton* CancelButton = nullptr;

protected:
    void reject() override; // Escape is the Cancel button
    void closeEvent(QCloseEvent* Event) override;

private:
    TProgressModel* FModel;
    QWidget* FTopPanel = nullptr;
    QWidget* FBottomPanel = nullptr;
    // The windows disabled at creation (FTaskWindowList).
    QList<QPointer<QWidget>> FTaskWindowList;
    friend class TProgressModel;
    friend void CloseOnUnload();
};

// The unit routine behind the service's UpdateProgressForm; false when the
// user cancelled.
CONNECTIONPROFILES_EXPORT bool UpdateProgress(int ProgressType, int CurPathItem, int TotalPathItemCount,
                                              const QString& StatusMessage, const QString& Path,
                                              const QString& FileName, int FileCurrentPercent, bool AutoClose);
// The open window's model, null when none is open.
CONNECTIONPROFILES_EXPORT TProgressModel* CurrentWindow();
// The unit's cancel flag.
CONNECTIONPROFILES_EXPORT bool CancelRequested();
// Takes down a window still open when the package goes: at once, not
// through the event loop, which may run only after the package's code
// is gone.
CONNECTIONPROFILES_EXPORT void CloseOnUnload();
// Processes window messages until the window has closed.
CONNECTIONPROFILES_EXPORT void WaitForClose();
// Shortens a path to fit Width with "..." in place of folders after the
// first, keeping the file name ("\" and "/" paths alike).
CONNECTIONPROFILES_EXPORT QString MinimizeName(const QString& Path, const QFontMetrics& Metrics, int Width);

} // namespace PullFilesProgressForm
