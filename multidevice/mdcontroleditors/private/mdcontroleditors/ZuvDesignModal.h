// Showing a ZUV design window modally through the host's dialog service:
// the form's window goes into a dialog for as long as the modal loop runs
// (so tests script it like any form: answers, named buttons), and the
// form's own buttons end the loop with their modal result.
#pragma once

#include "mdcontroleditors/Export.h"

#include "loom/Dialogs.h"
#include "zuv/Forms.h"

class QPushButton;

// Runs the form's modal loop; answers its modal result (mrCancel when it is
// closed).  The dialog's object name is the form's class name.
MDCONTROLEDITORS_EXPORT TModalResult ShowZuvModal(Zuv::TCustomForm& form, const QString& className);
// Ends the form's modal loop (nothing when it is not running one).
MDCONTROLEDITORS_EXPORT void EndZuvModal(Zuv::TCustomForm& form, TModalResult result);
// Whether the form runs a modal loop now.
MDCONTROLEDITORS_EXPORT bool ZuvModalRunning(Zuv::TCustomForm& form);
// A push button of the form's window, named and captioned; `result`
// other than mrNone ends the modal loop with it when clicked.
MDCONTROLEDITORS_EXPORT QPushButton* AddZuvButton(Zuv::TCustomForm& form, const QString& name, const QString& caption,
                                                  TModalResult result = mrNone);
