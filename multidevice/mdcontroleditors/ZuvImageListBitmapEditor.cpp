// The multi-resolution bitmap editor inside the image-list editor: a
// TMultiResBitmapFormEx driven through IImageListBitmapEditor.  Its source
// rectangle and the changes to the bitmaps go back to the image-list
// window; the scale selected when it was left is offered again next time.
#include "mdcontroleditors/ZuvImageListDesigner.h"
#include "mdcontroleditors/ZuvMultiResBitmapEdit.h"

#include <QPointer>

namespace mdce {

namespace {

// The embeddable window with the centring the image-list window asks for.
class TEmbeddedBitmapForm : public TMultiResBitmapFormEx {
public:
    using TMultiResBitmapFormEx::TMultiResBitmapFormEx;
    // The preview's next update centres on `rect` (scale-1 units) of the
    // selected item.
    void CenterOn(const QRect& rect)
    {
        Zuv::TCustomBitmapItem* item = ItemByFrame(selectedRow());
        if (!item || PreviewScale() <= 0) return;
        FCenterPoint =
            QPointF((rect.x() + rect.width() / 2.0) * item->Scale(), (rect.y() + rect.height() / 2.0) * item->Scale());
        UpdatePreview(true);
    }
    TBitmapItemFrame* selectedRow() const
    {
        for (int i = 0; i < FrameCount(); ++i)
            if (GetFrames(i)->Selected()) return GetFrames(i);
        return nullptr;
    }
};

class TEmbeddedBitmapEditor : public IImageListBitmapEditor {
public:
    explicit TEmbeddedBitmapEditor(TImageListDesignerForm& form) : form_(form), window_(new TEmbeddedBitmapForm(&form))
    {
        window_->RegKeyBase = form.RegKey();
        window_->OnSourceRectChanged = [this](TMultiResBitmapFormEx* w) {
            form_.EditorSourceRectChanged(w->SourceRect());
        };
        window_->OnMultiresModified = [this](TMultiResBitmapFormEx*) { form_.EditorModified(); };
    }
    ~TEmbeddedBitmapEditor() override
    {
        if (!window_) return;
        window_->OnSourceRectChanged = nullptr;
        window_->OnMultiresModified = nullptr;
        delete window_.data();
    }

    void Show() override
    {
        window_->show();
        window_->raise();
    }
    void Close() override
    {
        rememberScale();
        window_->CloseEditor();
    }
    bool Visible() const override { return window_ && window_->isVisible(); }
    void SetCollection(Zuv::TCustomMultiResBitmap* collection, const QString& propertyName) override
    {
        window_->SetCollection(collection);
        window_->SetPropertyName(propertyName);
    }
    void Refresh(double scale) override
    {
        window_->RefreshImmediately();
        if (Zuv::TCustomMultiResBitmap* c = window_->Collection())
            if (TBitmapItemFrame* row = window_->FrameByItem(c->ItemByScale(scale, false, false)))
                row->SetSelected(true);
        window_->DoUpdatePreview(true);
    }
    QRect SourceRect() const override { return window_->SourceRect(); }
    void SetSourceRect(const QRect& rect) override { window_->SetSourceRect(rect); }
    void SetSourceRectVisible(bool visible) override { window_->SetSourceRectVisible(visible); }
    void CenterPreview(const QRect& rect) override { window_->CenterOn(rect); }
    void GotoSourceRect() override { window_->GotoSourceRect(); }
    double LastSelectedScale() const override { return window_->LastSelectedScale(); }

    TMultiResBitmapFormEx* Window() const { return window_.data(); }

private:
    // What deactivating the window keeps, also when it is closed from here.
    void rememberScale()
    {
        if (Zuv::TCustomBitmapItem* item = window_->ItemByFrame(window_->selectedRow()))
            window_->SetLastSelectedScale(item->Scale());
    }

    TImageListDesignerForm& form_;
    QPointer<TEmbeddedBitmapForm> window_;
};

} // namespace

std::unique_ptr<IImageListBitmapEditor> NewEmbeddedBitmapEditor(TImageListDesignerForm& form)
{
    return std::make_unique<TEmbeddedBitmapEditor>(form);
}

TMultiResBitmapFormEx* EmbeddedBitmapForm(IImageListBitmapEditor* editor)
{
    auto* embedded = dynamic_cast<TEmbeddedBitmapEditor*>(editor);
    return embedded ? embedded->Window() : nullptr;
}

} // namespace mdce
