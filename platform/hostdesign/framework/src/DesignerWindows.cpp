// The host's designer windows and the modules' form-designer editors.
#include "hostdesign/DesignerWindows.h"

#include <QCoreApplication>
#include <QMap>
#include <QVBoxLayout>

TEditorFormDesignerWrapper::~TEditorFormDesignerWrapper() = default;

// ---- TEditorFormDesigner ------------------------------------------------------------

TEditorFormDesigner::TEditorFormDesigner(QWidget* Parent) : QWidget(Parent) { setObjectName(ViewName()); }

// The pointer kept here is the one ActiveDesigner hands out again; Forget clears it together with
// the displayed wrapper.
void TEditorFormDesigner::SetActiveDesigner(const IPtr<IDesigner>& Designer) { designer_ = Designer.get(); }

IPtr<IDesigner> TEditorFormDesigner::ActiveDesigner() const { return IPtr<IDesigner>(designer_); }

// Switches the window to another wrapper: the one shown before is hidden first, so two never fill
// the window together. Displaying the same wrapper again skips the hiding, and null leaves the
// window with none. displayed_ is set before DisplayDesigner runs, so a Forget from inside that
// call already finds the new wrapper.
void TEditorFormDesigner::Display(TEditorFormDesignerWrapper* Wrapper)
{
    if (displayed_ && displayed_ != Wrapper) displayed_->HideDesigner();
    displayed_ = Wrapper;
    if (Wrapper) Wrapper->DisplayDesigner(this);
}

void TEditorFormDesigner::Forget(TEditorFormDesignerWrapper* Wrapper)
{
    // A wrapper that was replaced earlier must not clear the designer of its successor, so only
    // the displayed one is forgotten.
    if (displayed_ != Wrapper) return;
    displayed_ = nullptr;
    designer_ = nullptr;
}

// ---- the modules' form-designer editors -----------------------------------------------

namespace {

// Holds a parentless designer window. The QPointer turns null if the window is destroyed
// elsewhere, and the methods then answer false, 0 or null.
class TFormDesignerEditor : public TInterfacedObject, public IFormDesignerEditor {
public:
    KX_INTERFACES(IFormDesignerEditor)
    TFormDesignerEditor() : designer_(new TEditorFormDesigner) {}
    ~TFormDesignerEditor() override { delete designer_.data(); }
    bool GetShown() override { return designer_ && designer_->isVisible(); }
    void Show() override
    {
        if (designer_) designer_->show();
    }
    bool ShowView(const QString& ViewName, const IPtr<IGetEditorFormDesignerWrapper>& Form) override
    {
        if (ViewName != TEditorFormDesigner::ViewName() || !designer_ || !Form) return false;
        // The refusals come first, so a false answer means the view was left as it was.
        designer_->Display(Form->GetFormWrapper());
        return true;
    }
    // The editor's one view is the form designer.
    int GetViewCount() override { return designer_ ? 1 : 0; }
    TEditorFormDesigner* GetFormDesigner() override { return designer_; }

private:
    QPointer<TEditorFormDesigner> designer_;
};

void closeAllFormDesignerEditors();

QMap<QString, IPtr<IFormDesignerEditor>>& formDesignerEditors()
{
    static QMap<QString, IPtr<IFormDesignerEditor>> map;
    // The editors' windows go before the application does.
    static const bool cleared = (qAddPostRoutine(closeAllFormDesignerEditors), true);
    (void)cleared;
    return map;
}

void closeAllFormDesignerEditors()
{
    // Taken out first: a window that goes may ask for the table.
    QMap<QString, IPtr<IFormDesignerEditor>> editors;
    // After the swap the table is empty; the references held here are dropped when the local map
    // goes out of scope.
    editors.swap(formDesignerEditors());
}

// Case folding gives "Unit1.pas" and "UNIT1.PAS" one entry. Every access by file name has to go
// through this key.
QString editorKey(const QString& FileName) { return FileName.toCaseFolded(); }

} // namespace

IPtr<IFormDesignerEditor> FormDesignerEditor(const QString& FileName)
{
    // The index operator inserts a null entry for an unknown file, and the reference lets the next
    // line fill it in place. Later calls return the same editor.
    IPtr<IFormDesignerEditor>& editor = formDesignerEditors()[editorKey(FileName)];
    if (!editor) editor = IPtr<IFormDesignerEditor>(new TFormDesignerEditor);
    return editor;
}

IPtr<IFormDesignerEditor> FindFormDesignerEditor(const QString& FileName)
{
    // Unlike FormDesignerEditor this adds no entry; an unknown file gives null.
    return formDesignerEditors().value(editorKey(FileName));
}

// Only the table's reference goes; an editor that a caller still holds lives on until that is
// released.
void CloseFormDesignerEditor(const QString& FileName) { formDesignerEditors().remove(editorKey(FileName)); }

// ---- TUndockedDesignerForm ------------------------------------------------------------

TUndockedDesignerForm::TUndockedDesignerForm(const QString& FileName, TComponent* Root, bool Multiview)
    : fileName_(FileName), root_(Root), multiview_(Multiview), designer_(new TEditorFormDesigner(this))
{
    setWindowTitle(FileName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(designer_);
}

void TUndockedDesignerForm::DisplayContainer(const IPtr<IGetEditorFormDesignerWrapper>& Form)
{
    if (!Form) return;
    show();
    designer_->Display(Form->GetFormWrapper());
}

void TUndockedDesignerForm::Undock()
{
    // The window is hidden, not destroyed, so a later DisplayContainer can show it again.
    docked_ = false;
    hide();
}
