// The dockable "Translation Repository" window.
#include "translationstudio/PolyxRepositoryForm.h"

#include "translationkernel/PolyxRepositoryFrame.h"

#include "hostdesign/IDERegistry.h"
#include "hostdesign/RegistrationHandles.h"

#include <QVBoxLayout>

// Keeps a single tool window around a repository frame. TRepositoryForm points to the window and
// RepositoryFrame to its frame; CreateRepositoryForm sets both, and the destructor clears
// whichever still points to this instance. Showing, hiding and destroying the window are passed on
// to the frame. CreateRepositoryForm must have run before actnOpenTRepository, which does nothing
// without a window.
TTRepositoryForm* TRepositoryForm = nullptr;

TTRepositoryForm::TTRepositoryForm(QWidget* Parent) : QWidget(Parent, Qt::Tool)
{
    setObjectName(QStringLiteral("TRepositoryForm"));
    setWindowTitle(QStringLiteral("Translation Repository"));
    resize(432, 194);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    F = new TRepositoryFrame(this);
    F->setProperty("HelpContext", 7201);
    layout->addWidget(F);
    F->FrameCreate();
}

TTRepositoryForm::~TTRepositoryForm()
{
    // F is a child widget that the QWidget base destructor deletes after this body, so it still
    // exists for this call.
    F->FrameDestroy();
    if (RepositoryFrame == F) RepositoryFrame = nullptr;
    if (TRepositoryForm == this) TRepositoryForm = nullptr;
}

void TTRepositoryForm::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    F->FrameShow();
}

void TTRepositoryForm::hideEvent(QHideEvent* Event)
{
    QWidget::hideEvent(Event);
    F->FrameHide();
}

namespace {
kx::RegistrationHandle gRepositoryFormField; // the host finds the form through the field
} // namespace

void CreateRepositoryForm()
{
    if (TRepositoryForm) return;
    auto* form = new TTRepositoryForm;
    try {
        RepositoryFrame = form->F;
        TRepositoryForm = form;
        gRepositoryFormField = kx::addFieldAddress(QStringLiteral("TRepositoryForm"), &TRepositoryForm);
    } catch (...) {
        // The destructor also resets both globals, so a failed registration leaves no dangling
        // pointers and a later call can try again.
        delete form;
        throw;
    }
}

void actnOpenTRepository()
{
    if (!TRepositoryForm) return;
    TRepositoryForm->show();
    TRepositoryForm->raise();
    TRepositoryForm->activateWindow();
}

namespace {
kx::RegistrationList gRepositoryFormRegistrations;
} // namespace

void PolyxRepositoryForm::initialization()
{
    gRepositoryFormRegistrations << kx::addDesktopForm(
        QStringLiteral("TTRepositoryForm"), QStringLiteral("RepositoryForm"), QStringLiteral("PolyxTranslationForm"))
                                 << kx::addDefaultForm(QStringLiteral("TTRepositoryForm"));
}

void PolyxRepositoryForm::finalization()
{
    // Released before the form is deleted, because the host reaches the form through the address
    // of TRepositoryForm.
    gRepositoryFormField.reset();
    delete TRepositoryForm;
    gRepositoryFormRegistrations.reset();
}
