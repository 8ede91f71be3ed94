// The design area of the style designer: a ZUV form showing the root of
// the style being edited and, of its top-level styles, only the one that
// holds the selection, centred, with sample text in its text parts.  It
// draws its own selection frame (grips to move and size the selected
// object), marks the corners of several selected objects, zooms, switches
// its background and takes classes dragged from the palette.
#pragma once

#include "mdstyleeditor/Export.h"

#include "hostdesign/PropertyEditors.h"
#include "zuv/Catalog.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

class QMimeData;
class TStyleDesignerPreview;
class TStyleStructure;

enum class TDataKind { Text, Bitmap };
struct TCustomDataRec {
    QString StyleName;
    TDataKind DataKind = TDataKind::Text;
};

// Parts of this style name get sample data of this kind.
MDSTYLEEDITOR_EXPORT void RegisterStyleDesignerSampleData(const QString& styleName, TDataKind dataKind);
MDSTYLEEDITOR_EXPORT QList<TCustomDataRec> StyleDesignerSampleData();
// "Text" in the registered text parts (TText and text controls) of root;
// ClearSampleData empties them again.
MDSTYLEEDITOR_EXPORT void FillSampleData(TZuvObject* root);
MDSTYLEEDITOR_EXPORT void ClearSampleData(TZuvObject* root);

enum class TDesignBackground { dbChess = 0, dbBlack = 1, dbWhite = 2 };

// The selection frame: dashed black and white, with round grips at its
// corners and edge centres; dragging the frame moves, a grip sizes it.
class MDSTYLEEDITOR_EXPORT TDesignSelection : public Zuv::TSelection {
public:
    static constexpr double kGripSize = 4;
    explicit TDesignSelection(TComponent* owner = nullptr);
    bool ShowHandles = true;
    // The frame's rectangle changed by a drag (form coordinates).
    std::function<void()> OnTrack;
    // The grip under the local point: 0..7 clockwise from the top left, -1
    // for none.
    int GripAt(const Zuv::TPointF& p) const;
    int DraggedGrip() const { return dragged_; }

    void MouseDown(Zuv::TMouseButton button, Zuv::TShiftState shift, double x, double y) override;
    void MouseMove(Zuv::TShiftState shift, double x, double y) override;
    void MouseUp(Zuv::TMouseButton button, Zuv::TShiftState shift, double x, double y) override;

protected:
    void Paint(Zuv::TCanvas& canvas) override;

private:
    QList<Zuv::TPointF> grips() const;
    int dragged_ = -1;
    bool moving_ = false;
    Zuv::TPointF down_;
    Zuv::TRectF downRect_;
};

// The form's design view: a client-aligned layout that paints the marks of
// a multiple selection under the style it holds.
class MDSTYLEEDITOR_EXPORT TDesignView : public Zuv::TLayout {
public:
    using Zuv::TLayout::TLayout;
    std::function<void(Zuv::TCanvas&)> OnPaintHook;

protected:
    void Paint(Zuv::TCanvas& canvas) override
    {
        if (OnPaintHook) OnPaintHook(canvas);
    }
};

// What the form asks of the style designer's controller and tool bar.
struct TStyleDesignerFormHooks {
    std::function<void()> Modified;
    // The zoom changed (the tool bar shows it).
    std::function<void(double scale)> ScaleChanged;
    // The background changed (the tool bar checks its action).
    std::function<void(TDesignBackground)> BackgroundChanged;
};

class MDSTYLEEDITOR_EXPORT TStyleDesignerForm : public Zuv::TForm {
public:
    TStyleDesignerForm(TStyleDesignerFormHooks hooks, const IPtr<IDesigner>& designer, TZuvObject* designRoot,
                       TStyleStructure* structure, TStyleDesignerPreview* preview);
    ~TStyleDesignerForm() override;

    TDesignView& DesignView() { return *FDesignView; }
    TDesignSelection& Selection() { return *FSelection; }
    TZuvObject* DesignRoot() const { return FDesignRoot; }
    void SetDesignRoot(TZuvObject* root);
    TZuvObject* SelectedRoot() const { return FSelectedRoot; }
    TZuvObject* SelectedObject() const { return FSelectedObject; }
    const QList<QPointer<TZuvObject>>& MultiSelection() const { return FMultiSelection; }
    double DesignScale() const { return FDesignScale; }
    void SetDesignScale(double scale);
    TDesignBackground Background() const { return FBackground; }
    void SetBackground(TDesignBackground background);

    void Select(TZuvObject* object);
    void Select(const IPtr<IDesignerSelections>& selection);
    void LockSelection() { ++FLockSelection; }
    void UnlockSelection() { --FLockSelection; }
    void RealignRoot();
    void RealignSelected();
    void ZoomIn() { SetDesignScale(FDesignScale + 1.0); }
    void ZoomOut()
    {
        if (FDesignScale > 1.0) SetDesignScale(FDesignScale - 1.0);
    }
    // A pasted or host-inserted object: under the selected object (or the
    // root), centred, shown, selected.
    void InsertItem(TZuvObject* item);
    // The frame was dragged: the object takes its bounds.
    void DoSelectionTrack();
    // A click at the form point (no frame drag since the press) selects
    // the deepest control of the shown style there.
    void ClickAt(const Zuv::TPointF& point);
    // The four corners of each object of a multiple selection, in form
    // coordinates (black 4 × 4 squares are drawn centred on them).
    QList<Zuv::TPointF> MultiSelectionMarks() const;

    // The window the container embeds exists: it becomes the drop target of
    // palette drags (once, however often this is called).
    void ContainerHandleCreated();
    // Palette drags: the effects are 0 (none) and 1 (copy).
    int DragEnter(const QMimeData* data, const Zuv::TPointF& point);
    int DragOver(const Zuv::TPointF& point);
    void DragLeave() { FDataObject = nullptr; }
    int Drop(const QMimeData* data, const Zuv::TPointF& point);

    void WndProc(Zuv::TMessage& message) override;

private:
    void paintMarks(Zuv::TCanvas& canvas);
    void applyBackground();
    TPersistentClass paletteClass(const QMimeData* data, int mode);

    TStyleDesignerFormHooks FHooks;
    IPtr<IDesigner> FDesigner;
    const QMimeData* FDataObject = nullptr;
    QPointer<TZuvObject> FDesignRoot;
    QPointer<TStyleDesignerPreview> FPreview;
    QPointer<TZuvObject> FSelectedRoot;
    QPointer<TZuvObject> FSelectedObject;
    QPointer<TDesignSelection> FSelection;
    QPointer<TDesignView> FDesignView;
    QList<QPointer<TZuvObject>> FMultiSelection;
    IPtr<TStyleStructure> FStructure;
    bool FSelectionChanged = false;
    double FDesignScale = 1.0;
    int FLockSelection = 0;
    TDesignBackground FBackground = TDesignBackground::dbChess;
    IPtr<IInterface> FAcceptor;
    std::unique_ptr<QObject> FDropFilter;
};

namespace ZuvStyleDesignerFrm {
// Registers the sample-data parts "text", "detailtext", "prompt" and
// "caption", each of kind Text.
MDSTYLEEDITOR_EXPORT void Register();
MDSTYLEEDITOR_EXPORT void finalization();
} // namespace ZuvStyleDesignerFrm
