// The modal loop of ZUV design windows.
#include "mdcontroleditors/ZuvDesignModal.h"

#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>

// The window is lent to a dialog that lives only for this call. ShowModalForm returns once the
// dialog is done, for instance through EndZuvModal.
TModalResult ShowZuvModal(Zuv::TCustomForm& form, const QString& className)
{
    QDialog dialog;
    dialog.setObjectName(className);
    dialog.setWindowTitle(form.Caption);
    Zuv::TFormWindow& window = form.Window();
    window.setMinimumSize(form.ClientWidth(), form.ClientHeight());
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    window.setParent(&dialog);
    layout->addWidget(&window);
    window.show();
    const TModalResult result = ShowModalForm(&dialog);
    // The form keeps its window.
    layout->removeWidget(&window);
    window.hide();
    // Qt deletes a widget's children with it, so the window must be detached before the local
    // dialog is destroyed, or the form would lose it.
    window.setParent(nullptr);
    return result;
}

void EndZuvModal(Zuv::TCustomForm& form, TModalResult result)
{
    if (!form.HasWindow()) return;
    // Without a dialog as parent there is no loop to end, and the call does nothing.
    if (auto* dialog = qobject_cast<QDialog*>(form.Window().parentWidget())) dialog->done(result);
}

bool ZuvModalRunning(Zuv::TCustomForm& form)
{
    return form.HasWindow() && qobject_cast<QDialog*>(form.Window().parentWidget()) != nullptr;
}

QPushButton* AddZuvButton(Zuv::TCustomForm& form, const QString& name, const QString& caption, TModalResult result)
{
    auto* button = new QPushButton(caption, &form.Window());
    button->setObjectName(name);
    // With mrNone the click is left to the caller.
    if (result != mrNone)
        QObject::connect(button, &QPushButton::clicked, button, [&form, result] { EndZuvModal(form, result); });
    return button;
}
