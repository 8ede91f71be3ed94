/*
 * Keeps the list of registered preview classes and shows a sample control for the selected style.
 * BuildStylePreview asks the classes in the order of registration, and the first that accepts the
 * style name makes the control. TStyleDesignerPreview owns a borderless form, takes its window in
 * as a child widget when first shown, and swaps the sample on it through Select and UpdatePreview.
 */
#include "mdstyleeditor/ZuvStylePreviewFrm.h"

#include "zuv/Shapes.h"

#include <QResizeEvent>

namespace {

// The registered classes: made on the first registration, freed by the
// unit's finalization and never by exit, when the handles that take classes
// away may be destroyed after this unit's statics.
QList<TStylePreviewClass>* gPreviews = nullptr;

QList<TStylePreviewClass>& previews()
{
    if (!gPreviews) gPreviews = new QList<TStylePreviewClass>;
    return *gPreviews;
}

} // namespace

void RegisterStylePreview(TStylePreviewClass value)
{
    if (!value) return;
    previews().append(value);
}

void UnregisterStylePreview(TStylePreviewClass value)
{
    // Reads the pointer directly instead of through previews(), so a call after finalization does
    // not create the list again. A class registered twice loses both entries.
    if (gPreviews) gPreviews->removeAll(value);
}

// Returns a copy, so a loop over it is not disturbed when classes are registered or removed
// meanwhile.
QList<TStylePreviewClass> StylePreviews() { return gPreviews ? *gPreviews : QList<TStylePreviewClass>(); }

Zuv::TStyledControl* BuildStylePreview(Zuv::TForm& form, const QString& styleName)
{
    for (TStylePreviewClass cls : StylePreviews()) {
        if (!cls->CheckStyleName(styleName)) continue;
        Zuv::TStyledControl* control = cls->CreatePreview(&form, styleName);
        // A class that accepts the name but makes nothing ends the search; later classes are not
        // asked.
        if (!control) return nullptr;
        control->SetAlign(Zuv::TAlignLayout::Center);
        control->SetParent(&form);
        control->StyleLookup = styleName;
        return control;
    }
    return nullptr;
}

TStyleDesignerPreview::TStyleDesignerPreview(QWidget* parent, Zuv::TStyleBook* styleBook)
    : QWidget(parent), FPreviewForm(std::make_unique<Zuv::TForm>())
{
    setObjectName(QStringLiteral("StyleDesignerPreview"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    FPreviewForm->BorderStyle = Zuv::TFormBorderStyle::None;
    FPreviewForm->StyleBook = styleBook;
}

TStyleDesignerPreview::~TStyleDesignerPreview()
{
    // The form's window is our child widget: it goes with the form.
    FPreviewControl = nullptr;
    FPreviewForm.reset();
}

void TStyleDesignerPreview::embed()
{
    QWidget& window = FPreviewForm->Window();
    // The window is moved in once; later show events only fit its size again.
    if (window.parentWidget() != this) {
        // Qt hides a widget when its parent changes, so the form has to be shown afterwards.
        window.setParent(this, Qt::Widget);
        FPreviewForm->Show();
    }
    FrameResize();
}

void TStyleDesignerPreview::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    embed();
}

void TStyleDesignerPreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FrameResize();
}

void TStyleDesignerPreview::FrameResize()
{
    // Resize events can come before the first show, when the form's window is not yet a child of
    // this widget.
    if (!FPreviewForm->HasWindow() || FPreviewForm->Window().parentWidget() != this) return;
    FPreviewForm->SetClientSize(width(), height());
    FPreviewForm->Window().setGeometry(0, 0, width(), height());
    FPreviewForm->Window().show();
}

void TStyleDesignerPreview::Select(TZuvObject* style)
{
    // The old sample is removed even when the same style is selected again, so UpdatePreview
    // builds a fresh one.
    FSelectedStyle = style;
    if (FPreviewControl) {
        // Its items belong to the form too: they go with it.
        FPreviewControl->DeleteChildren();
        delete FPreviewControl.data();
    }
    FPreviewControl = nullptr;
    UpdatePreview();
}

void TStyleDesignerPreview::UpdatePreview()
{
    FPreviewForm->NeedStyleLookup();
    FPreviewForm->Invalidate();
    if (!FSelectedStyle) return;
    // An existing sample is kept and looks up its style anew. One is built only when there is
    // none, for instance when no class accepted the name before.
    if (FPreviewControl) {
        FPreviewControl->NeedStyleLookup();
    } else {
        FPreviewControl = BuildStylePreview(*FPreviewForm, FSelectedStyle->StyleName);
        if (FPreviewControl) FPreviewControl->NeedStyleLookup();
    }
    FPreviewForm->Invalidate();
}

namespace ZuvStylePreviewFrm {
void finalization()
{
    delete gPreviews;
    gPreviews = nullptr;
}
} // namespace ZuvStylePreviewFrm
