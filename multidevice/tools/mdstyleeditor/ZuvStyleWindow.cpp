/*
 * Connects the style designer's window to a TStyleController, to which it passes the work. The
 * constructor creates the controller and registers its notifiers, FrameCreated hands it the
 * widget, and selecting or deselecting the view activates or deactivates it. Close settles unsaved
 * changes with the user, and the destructor unregisters the notifiers.
 */
#include "mdstyleeditor/ZuvStyleWindow.h"

#include "loom/Dialogs.h"

#include <QFrame>

TStyleWindow* StyleWindow = nullptr;

TStyleWindow::TStyleWindow(Zuv::TStyleBook* styleBook, int styleIndex, const IPtr<IDesigner>& designer)
{
    auto* controller = new TStyleController(styleBook, styleIndex, designer);
    // Keeps a reference during RegisterNotifiers, so that a temporary one taken and dropped there
    // cannot free the controller.
    IPtr<TStyleController> hold(controller);
    controller->RegisterNotifiers();
    controller_ = controller;
}

TStyleWindow::~TStyleWindow()
{
    // The field is emptied before unregistering, so a call back into this window meanwhile finds
    // no controller and skips it.
    if (TStyleController* controller = std::exchange(controller_, nullptr)) controller->UnregisterNotifiers();
    // Another window may have taken the global pointer, which must then stay.
    if (StyleWindow == this) StyleWindow = nullptr;
}

QString TStyleWindow::GetCaption() { return QString::fromLatin1(kStyleDesignerCaption); }
QString TStyleWindow::GetEditorWindowCaption() { return QString::fromLatin1(kStyleDesignerCaption); }
QString TStyleWindow::GetViewIdentifier() { return QString::fromLatin1(kStyleDesignerCaption); }
QString TStyleWindow::GetStructureType() { return QString::fromLatin1(kStyleDesignerCaption); }

IPtr<IOTAStructureContext> TStyleWindow::GetStructureContext()
{
    return controller_ && controller_->Structure() ? controller_->Structure()->StructureContext()
                                                   : IPtr<IOTAStructureContext>();
}

QWidget* TStyleWindow::CreateFrame(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("StyleDesignerFrame"));
    return frame;
}

void TStyleWindow::FrameCreated(QWidget* frame)
{
    frame_ = frame;
    if (!controller_) return;
    controller_->SetFrame(frame);
}

void TStyleWindow::SelectView()
{
    if (controller_) controller_->Activate();
}

void TStyleWindow::DeselectView()
{
    if (controller_) controller_->Deactivate();
}

void TStyleWindow::Close(bool& allowed)
{
    allowed = true;
    if (!controller_) return;
    // An unmodified style closes without a question. Yes saves, No discards, and another answer
    // keeps the window open.
    if (controller_->IsModified()) {
        const TModalResult answer =
            MessageDlg(QStringLiteral("Apply changes made to this style before closing the editor?"), mtConfirmation,
                       showCancel_ ? mbYesNoCancel : mbYesNo);
        if (answer == mrYes) controller_->SaveChanges();
        else if (answer == mrNo) controller_->IgnoreChanges();
        else allowed = false;
    }
    if (const IPtr<IDesigner>& designer = controller_->Designer())
        designer->SetSelections(IPtr<IDesignerSelections>(new TDesignerSelections));
}
