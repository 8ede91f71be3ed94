// The stand-alone "Debugger Event Log Properties" dialog: the Event Log
// option page alone, for the global options or for one process's own.
#pragma once

#include "workbenchextras/Export.h"

#include <QDialog>
#include <QString>

class TProcess;

namespace DebuggerLogOptions {
class TDebuggerLogOptionsPage;
}

namespace DebugLogOptDlg {

class WORKBENCHEXTRAS_EXPORT TDebuggerLogOptDialog : public QDialog {
public:
    explicit TDebuggerLogOptDialog(TProcess* Process, QWidget* Parent = nullptr);
    ~TDebuggerLogOptDialog() override;

    static inline const QString BaseCaption = QStringLiteral("Debugger Event Log Properties");
    static inline const QString sAllProcessesCaption = QStringLiteral("(all processes)");

    // Shows the dialog modally; true when the options were saved.
    static bool Edit(TProcess* Process);

    DebuggerLogOptions::TDebuggerLogOptionsPage* Page() const { return FPage; }
    void FormShow();
    // OK: validated (110), then saved (103); false when the page refused.
    bool Accept();

private:
    TProcess* FProcess;
    DebuggerLogOptions::TDebuggerLogOptionsPage* FPage;
    bool FSaved = false;
};

} // namespace DebugLogOptDlg
