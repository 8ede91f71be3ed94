// The "Form Designer" option page and applying its settings to a designer.
#include "formfiletranslator/PolyxFormDesignerOptionPage.h"

#include "translationkernel/PolyxExtOptionPage.h"
#include "translationkernel/PolyxINTOptionProp.h"

#include "hostcontrols/PropControls.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

// Builds the options tab for the form designer's grid settings and hands those settings to a
// designer. The page binds its controls to the fields of PolyxINTOptionProps; when an accepted
// dialog is destroyed, the grid sizes are committed and the PolyxUpdateDesignerOptions callback
// runs. PolyxApplyDesignerOptions copies the same fields into one designer's options.
// initialization registers the page, and finalization drops the registration and the callback.
std::function<void()> PolyxUpdateDesignerOptions;

namespace polyxdesignopt {
// Its address identifies the page registration; the value 0 carries no meaning.
const char kDesignerPageId = 0;
} // namespace polyxdesignopt

void PolyxApplyDesignerOptions(const IPtr<IPolyxFormDesignerOptions>& options)
{
    // Without a target or without loaded option fields nothing is applied, and the designer keeps
    // its present grid.
    if (!options || !PolyxINTOptionProps) return;
    const auto& o = *PolyxINTOptionProps;
    options->SetDisplayGrid(o.DisplayGrid.Value());
    options->SetSnapToGrid(o.SnapToGrid.Value());
    options->SetGridSize(QPoint(o.GridSizeX.Value(), o.GridSizeY.Value()));
}

TfrmPolyxFormDesignerOptionPage::TfrmPolyxFormDesignerOptionPage(QWidget* owner) : QDialog(owner)
{
    PageControl = new QTabWidget(this);
    tsFormDesigner = new QWidget;
    tsFormDesigner->setProperty("helpContext", hcPolyxOptionsFormDesigner);
    auto* layout = new QVBoxLayout(tsFormDesigner);
    gbFormDesigner = new QGroupBox(QStringLiteral(" Form Designer "), tsFormDesigner);
    auto* form = new QFormLayout(gbFormDesigner);
    cbDisplayGrid = new TPropCheckBox(gbFormDesigner);
    cbDisplayGrid->setObjectName(QStringLiteral("cbDisplayGrid"));
    cbDisplayGrid->setText(QStringLiteral("Display &grid"));
    cbSnapToGrid = new TPropCheckBox(gbFormDesigner);
    cbSnapToGrid->setObjectName(QStringLiteral("cbSnapToGrid"));
    cbSnapToGrid->setText(QStringLiteral("Sna&p to grid"));
    edGridSizeX = new TPropEdit(gbFormDesigner);
    edGridSizeX->setObjectName(QStringLiteral("edGridSizeX"));
    edGridSizeY = new TPropEdit(gbFormDesigner);
    edGridSizeY->setObjectName(QStringLiteral("edGridSizeY"));
    form->addRow(cbDisplayGrid);
    form->addRow(cbSnapToGrid);
    form->addRow(QStringLiteral("Grid size &X: "), edGridSizeX);
    form->addRow(QStringLiteral("Grid size &Y: "), edGridSizeY);
    layout->addWidget(gbFormDesigner);
    layout->addStretch();
    PageControl->addTab(tsFormDesigner, QStringLiteral("Form Designer"));
    // Without the option fields the controls are still created but stay unbound.
    if (PolyxINTOptionProps) {
        auto& o = *PolyxINTOptionProps;
        cbDisplayGrid->SetField(&o.DisplayGrid);
        cbSnapToGrid->SetField(&o.SnapToGrid);
        edGridSizeX->SetField(&o.GridSizeX);
        edGridSizeY->SetField(&o.GridSizeY);
    }
}

TfrmPolyxFormDesignerOptionPage::~TfrmPolyxFormDesignerOptionPage()
{
    // A cancelled or closed dialog leaves here, so its typed grid sizes are not committed.
    if (result() != QDialog::Accepted) return;
    try {
        // Both sizes are committed before the callback, so that a callback reading the option
        // fields finds the new numbers. An exception from the first commit skips the second one
        // and the callback.
        edGridSizeX->Commit();
        edGridSizeY->Commit();
        if (PolyxUpdateDesignerOptions) PolyxUpdateDesignerOptions();
    } catch (const std::exception&) {
        // A destructor reports nothing; the fields keep what they took.
    }
}

namespace {
kx::RegistrationHandle gPage;
} // namespace

void PolyxFormDesignerOptionPage::initialization()
{
    gPage = kx::addPolyxOptionPage(&polyxdesignopt::kDesignerPageId, [](QWidget* owner) -> QDialog* {
        return new TfrmPolyxFormDesignerOptionPage(owner);
    });
}

void PolyxFormDesignerOptionPage::finalization()
{
    gPage.reset();
    // The callback is emptied as well, so a page destroyed later finds nothing to call.
    PolyxUpdateDesignerOptions = nullptr;
}
