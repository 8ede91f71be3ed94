/*
 * Connects links properties in the inspector with the bitmap links window, and supplies the modal
 * window for multi-resolution pictures. Register installs the property editor for style objects
 * and for tinted stages; its Edit finds the links, their style object and the surrounding style,
 * then opens the window. finalization takes all of it back.
 */
#include "mdstyleeditor/ZuvBitmapLinksEditor.h"

#include "mdstyleeditor/ZuvBitmapLinksEdit.h"
#include "mdstyleeditor/ZuvStyleWindow.h"

#include "mdcontroleditors/ZuvMultiResBitmapEdit.h"

#include "hostcore/Registrations.h"
#include "hostdesign/DesignRegistry.h"
#include "loom/Dialogs.h"
#include "zuv/Registration.h"
#include "zuv/Styles.h"

#include <QDialog>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Holds the handles of the property editor registrations; resetting the list ends them.
kx::RegistrationList gRegistrations;

// The multi-resolution bitmap editor's window, hidden, then shown modally
// in a holder and freed.
void editPicture(const IPtr<IDesigner>& designer, Zuv::TCustomMultiResBitmap& bitmap)
{
    QString path = bitmap.NamePath();
    // A path without a named owner in front starts with a dot: ".Bitmap" is shown as "Bitmap".
    if (path.startsWith(QLatin1Char('.'))) path = path.mid(1);
    QPointer<TMultiResBitmapForm> window = ShowMultiResBitmapEditor(designer, &bitmap, path);
    if (!window) return;
    window->hide();
    QDialog holder;
    holder.setObjectName(QStringLiteral("MultiResBitmapHolder"));
    holder.setWindowTitle(window->windowTitle());
    auto* layout = new QVBoxLayout(&holder);
    layout->setContentsMargins(0, 0, 0, 0);
    // Qt::Widget turns the top-level window into an embedded child. Reparenting hides a widget,
    // hence the show() that follows.
    window->setParent(&holder, Qt::Widget);
    layout->addWidget(window);
    window->show();
    holder.resize(window->size());
    ShowModalForm(&holder);
    // Deleted while the holder still exists, so it leaves the holder's children and isn't freed
    // twice; the pointer is null if the window went during the dialog.
    delete window.data();
}

} // namespace

const TPropertyEditorClassInfo TBitmapLinksProperty::Class{
    QStringLiteral("TBitmapLinksProperty"), [](const IPtr<IDesigner>& designer, int count) -> TBasePropertyEditor* {
        return new TBitmapLinksProperty(designer, count);
    }};

TPropertyAttributes TBitmapLinksProperty::GetAttributes()
{
    TPropertyAttributes a = TClassProperty::GetAttributes();
    // Edit works on the first selected component alone, so editing several at once is ruled out,
    // as is expanding the links in the inspector.
    a.remove(paSubProperties).remove(paMultiSelect);
    return a << paDialog;
}

void TBitmapLinksProperty::Edit()
{
    const TPropInfo* info = GetPropInfo();
    TPersistent* first = GetComponent(0);
    if (!info || !info->Object || !first) return;
    auto* links = dynamic_cast<Zuv::TBitmapLinks*>(info->Object(*first));
    Zuv::TCustomStyleObject* object = dynamic_cast<Zuv::TCustomStyleObject*>(first);
    auto* stages = dynamic_cast<Zuv::TTintedStages*>(first);
    // Tinted stages aren't style objects themselves; their owner is the object to preview.
    if (stages) object = stages->Owner();
    if (!links || !object) return;
    // The style holding the object: up to its style container or the top.
    TZuvObject* root = object;
    while (root->Parent() && !dynamic_cast<Zuv::TStyleContainer*>(root)) root = root->Parent();
    // The platform style is known just when the open style window edits this very root; otherwise
    // null is passed and the window does without its pictures.
    TZuvObject* defaultStyle = nullptr;
    if (TStyleWindow* window = StyleWindow)
        if (TStyleController* controller = window->Controller(); controller && controller->DesignStyle() == root)
            defaultStyle = controller->PlatformStyle();
    ShowBitmapLinksEditForm(Designer(), defaultStyle, root, stages, links, object);
}

namespace ZuvBitmapLinksEditor {

void finalization()
{
    SetMultiResBitmapEditor(nullptr);
    gRegistrations.reset();
}

void Register()
{
    // Dropping earlier registrations first makes a repeated call harmless: the editors aren't
    // registered twice.
    finalization();
    gRegistrations << kx::addPropertyEditor(QStringLiteral("TBitmapLinks"),
                                            Zuv::FindZuvClass(QStringLiteral("TCustomStyleObject")), QString(),
                                            &TBitmapLinksProperty::Class);
    gRegistrations << kx::addPropertyEditor(QStringLiteral("TBitmapLinks"),
                                            Zuv::FindZuvClass(QStringLiteral("TTintedStages")), QString(),
                                            &TBitmapLinksProperty::Class);
    SetMultiResBitmapEditor(editPicture);
}

} // namespace ZuvBitmapLinksEditor
