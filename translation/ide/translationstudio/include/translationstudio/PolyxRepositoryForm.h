// The translation repository in a dockable tool window of the IDE: the
// repository editor frame in a window "Translation Repository".  The one
// window is made once the IDE's main form exists (by translationwin) and
// registered with the host desktop; the repository command shows it.
#pragma once

#include "translationstudio/Export.h"

#include <QWidget>

class TRepositoryFrame;

class TRANSLATIONSTUDIO_EXPORT TTRepositoryForm : public QWidget {
public:
    explicit TTRepositoryForm(QWidget* Parent = nullptr);
    ~TTRepositoryForm() override;
    TRepositoryFrame* F = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;
};

// The one window; null until CreateRepositoryForm.
TRANSLATIONSTUDIO_EXPORT extern TTRepositoryForm* TRepositoryForm;

// Makes the window unless it exists: its frame becomes the repository frame
// of the editor, and the window variable is registered with the desktop as
// "TRepositoryForm".
TRANSLATIONSTUDIO_EXPORT void CreateRepositoryForm();
// Brings the window to the front and focuses it; nothing without one.
TRANSLATIONSTUDIO_EXPORT void actnOpenTRepository();

namespace PolyxRepositoryForm {
void initialization();
void finalization();
} // namespace PolyxRepositoryForm
