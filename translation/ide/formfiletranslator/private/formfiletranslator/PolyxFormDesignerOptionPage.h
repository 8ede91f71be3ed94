// The "Form Designer" page of the translation tools' options: the grid of
// the translated form's designer (display, snapping, size), bound to the
// form-designer fields of the tools' options.  When the options dialog
// closes with OK the viewer's designer takes the new settings.
#pragma once

#include "formfiletranslator/Export.h"
#include "formfiletranslator/PolyxFormDesigner.h"

#include <QDialog>

#include <functional>

class QGroupBox;
class QTabWidget;
class TPropCheckBox;
class TPropEdit;

// Called when the options dialog closed with OK; the viewer installs it
// (its UpdateDesignerOptions) and clears it when it goes.
FORMFILETRANSLATOR_EXPORT extern std::function<void()> PolyxUpdateDesignerOptions;
// The form-designer options into a designer (display grid, snap to grid,
// grid size X and Y); nothing without either.
FORMFILETRANSLATOR_EXPORT void PolyxApplyDesignerOptions(const IPtr<IPolyxFormDesignerOptions>& options);

class TfrmPolyxFormDesignerOptionPage : public QDialog {
public:
    explicit TfrmPolyxFormDesignerOptionPage(QWidget* owner = nullptr);
    // With an accepted result: the edits are taken and the viewer told.
    ~TfrmPolyxFormDesignerOptionPage() override;

    QTabWidget* PageControl;
    QWidget* tsFormDesigner;
    QGroupBox* gbFormDesigner;
    TPropCheckBox* cbDisplayGrid;
    TPropCheckBox* cbSnapToGrid;
    TPropEdit* edGridSizeX;
    TPropEdit* edGridSizeY;
};

inline constexpr int hcPolyxOptionsFormDesigner = 7315;

namespace PolyxFormDesignerOptionPage {
void initialization();
void finalization();
} // namespace PolyxFormDesignerOptionPage
