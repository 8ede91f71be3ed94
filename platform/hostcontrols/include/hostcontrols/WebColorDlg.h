// The host's web colour dialog: the 138 web colours with their swatches and
// a text field for the colour chosen (a name or "#RRGGBB").  It is a form
// of the dialog service (loom/Dialogs.h): scripts answer it with an onForm
// that picks an entry of "ColorList" or types into "ColorEdit".
#pragma once

#include "rtl/Export.h"

#include <QString>

#include <functional>

class QWidget;

class HOSTCONTROLS_EXPORT TWebColorDlg {
public:
    explicit TWebColorDlg(QWidget* Parent = nullptr) : FParent(Parent) {}
    // The colour shown first, and after an accepted Execute the one chosen.
    QString SelectedColor;
    // When false, a chosen name is given as "#RRGGBB".
    bool AllowColorNames = true;
    bool StayOnTop = false;
    // Run when the dialog is accepted.
    std::function<void(TWebColorDlg*)> OnAccept;
    // Shows the dialog modally; true when a colour was accepted.
    bool Execute();

private:
    QWidget* FParent;
};
