// The preview pane of the style designer: a borderless ZUV form, using the
// style book being edited, embedded in a Loom frame, showing one control
// styled with the style being edited.  Which control a style gets is
// decided by preview classes, tried in the order they were registered.
#pragma once

#include "mdstyleeditor/Export.h"

#include "zuv/Forms.h"
#include "zuv/Shapes.h"

#include <QPointer>
#include <QWidget>

#include <memory>

// A preview class: whether it previews a style (by its style name) and the
// control it builds for it, owned by the given owner.
class MDSTYLEEDITOR_EXPORT TStylePreview {
public:
    virtual ~TStylePreview() = default;
    virtual Zuv::TStyledControl* CreatePreview(TComponent* owner, const QString& styleName) const = 0;
    virtual bool CheckStyleName(const QString& styleName) const = 0;
};
// A preview class is known by its one instance, which its unit keeps.
using TStylePreviewClass = const TStylePreview*;

// Appends the class to the classes tried; a package that goes takes its
// classes away.
MDSTYLEEDITOR_EXPORT void RegisterStylePreview(TStylePreviewClass value);
MDSTYLEEDITOR_EXPORT void UnregisterStylePreview(TStylePreviewClass value);
// The registered classes in the order they are tried.
MDSTYLEEDITOR_EXPORT QList<TStylePreviewClass> StylePreviews();
// The control the first class that takes the style name builds, centred,
// parented to the form and styled with that name; null when none takes it.
MDSTYLEEDITOR_EXPORT Zuv::TStyledControl* BuildStylePreview(Zuv::TForm& form, const QString& styleName);

class MDSTYLEEDITOR_EXPORT TStyleDesignerPreview : public QWidget {
public:
    TStyleDesignerPreview(QWidget* parent, Zuv::TStyleBook* styleBook);
    ~TStyleDesignerPreview() override;

    Zuv::TForm& PreviewForm() { return *FPreviewForm; }
    Zuv::TStyledControl* PreviewControl() const { return FPreviewControl; }
    TZuvObject* SelectedStyle() const { return FSelectedStyle; }

    // Previews the style (null: nothing); the control shown so far goes
    // first.
    void Select(TZuvObject* style);
    // Applies the styles again after a change of the style.
    void UpdatePreview();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void embed();
    void FrameResize();

    std::unique_ptr<Zuv::TForm> FPreviewForm;
    QPointer<Zuv::TStyledControl> FPreviewControl;
    QPointer<TZuvObject> FSelectedStyle;
};

namespace ZuvStylePreviewFrm {
MDSTYLEEDITOR_EXPORT void finalization();
}
