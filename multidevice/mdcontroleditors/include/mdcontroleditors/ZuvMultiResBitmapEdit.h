// The multi-resolution bitmap editor: a tool window that lists one row per
// scale of a bitmap collection (ZuvBitmapItemEdit), adds and deletes
// scales, loads files into them, sets the collection's size, size kind and
// transparent colour, takes dropped image files, and previews one scale
// (with a source rectangle the user moves and resizes).  It keeps the IDE's
// selection in step with its rows, tells the designer of changes and keeps
// its layout under the designer's settings key.
//
// ShowMultiResBitmapEditor opens (or brings forward) the one window of a
// designer, collection and property name:
//
//     TMultiResBitmapForm* f = ShowMultiResBitmapEditor(designer, &image->MultiResBitmap, "Image1.MultiResBitmap");
//
// TMultiResBitmapFormEx is the same window for embedding in another
// editor: it has no designer, is not among the open windows, shows its
// source rectangle on demand and reports through callbacks.
#pragma once

#include "mdcontroleditors/Export.h"
#include "mdcontroleditors/ZuvBitmapItemEdit.h"

#include "hostdesign/DesignWindow.h"
#include "loom/ExtCtrls.h"
#include "zuv/ImageList.h"

#include <QImage>
#include <QMap>
#include <QPointer>
#include <QRect>

#include <functional>

class QComboBox;
class QLabel;
class QMenu;
class QTimer;
class QToolButton;

class TMultiResBitmapForm;
// What makes a window of the editor's class for an owner.
using TMultiResBitmapFormClass = std::function<TMultiResBitmapForm*(QObject* owner)>;

class MDCONTROLEDITORS_EXPORT TMultiResBitmapForm : public TToolbarDesignWindow {
public:
    // Corners and sides of the source rectangle (bit sets).
    enum TCorner { crTopLeft = 1, crTopRight = 2, crBottomLeft = 4, crBottomRight = 8, crAll = 15 };
    enum TSide { sdTop = 1, sdLeft = 2, sdBottom = 4, sdRight = 8 };

    // `owner` (the application object when null) numbers the windows of
    // one class it holds: each gets the smallest free number.
    explicit TMultiResBitmapForm(QObject* owner = nullptr);
    ~TMultiResBitmapForm() override;

    Zuv::TCustomMultiResBitmap* Collection() const { return FCollection; }
    // EArgumentException ("Invalid argument") for a collection without a
    // component; the rows follow on the next refresh.
    void SetCollection(Zuv::TCustomMultiResBitmap* value);
    TComponent* Component() const { return FComponent.data(); }
    QString PropertyName() const { return FPropertyName; }
    void SetPropertyName(const QString& value);
    int ItemIndex() const;
    int FrameCount() const { return int(FFrames.size()); }
    // EMultiResBitmap ("Argument out of range (0..n)") outside the rows.
    TBitmapItemFrame* GetFrames(int index) const;
    TBitmapItemFrame* FrameByItem(Zuv::TCustomBitmapItem* item) const;
    Zuv::TCustomBitmapItem* ItemByFrame(TBitmapItemFrame* frame) const;
    int GlobalIndex() const { return FGlobalIndex; }
    QString SectionName() const { return FSectionName; }
    int PictureAreaWidth() const { return FPictureAreaWidth; }
    const QMap<double, QString>& InitialDirs() const { return FInitialDirs; }
    bool Closing() const { return FClosing; }

    virtual QString GetRegKey();
    virtual void UpdateControls();
    virtual void SourceRectChanged() {}
    virtual void CollectionChanged();
    virtual void MultiresModified() {}

    // The rows rebuilt 100 ms after the last request; or at once.
    void RefreshByTimer();
    void RefreshImmediately();
    // The designer told of a change (with a designer, collection and component).
    void Modified();
    // Closes the window, letting go of the collection.
    void CloseEditor();

    // ---- design notifications ----
    void ItemDeleted(const IPtr<IDesigner>& designer, TPersistent* item) override;
    void ItemsModified(const IPtr<IDesigner>& designer) override;
    void SelectionChanged(const IPtr<IDesigner>& designer, const IPtr<IDesignerSelections>& selection) override;
    void DesignerClosed(const IPtr<IDesigner>& designer, bool goingDormant) override;

    // ---- the preview (its pane at the right) ----
    double PreviewScale() const { return FPreviewScale; }
    void SetPreviewScale(double value);
    double LastPreviewScale() const { return FLastPreviewScale; }
    // Marks the next update forced and starts the 40 ms timer.
    void UpdatePreview(bool forced);
    // The update itself (the timer's tick runs it with the mark).
    void DoUpdatePreview(bool forced);
    void GotoSourceRect();
    QRect SourceRect() const { return FSourceRect; }
    void SetSourceRect(const QRect& value);
    bool SourceRectVisible() const { return FSourceRectVisible; }
    void SetSourceRectVisible(bool value);
    int ActiveCorner() const { return FActiveCorner; }
    int ActiveSide() const { return FActiveSide; }
    void SetActiveCorner(int value);
    void SetActiveSide(int value);
    // What was rendered last: the part in magnified pixels and its picture.
    QRect PreviewSourceRect() const { return FPreviewSourceRect; }
    QRect PreviewClientRect() const { return FPreviewClientRect; }
    const QImage& PreviewBitmap() const { return FLoomBitmap; }
    // Where the image frame and the rendered picture lie in the paint box;
    // false without a rendered picture of a valid item.
    bool CalcPreviewInfo(QRect& frame, QPoint& bitmapAt) const;
    // A position of the preview box's viewport mapped onto the bitmap:
    // corners under it, the point in scale-1 units, inside or not.
    bool MapToBitmap(const QPoint& position, int& corners, QPoint& point) const;
    // The mouse on the preview (viewport coordinates).
    void PreviewMouseDown(const QPoint& position);
    void PreviewMouseMove(const QPoint& position);
    void PreviewMouseUp(const QPoint& position);
    void PreviewMouseLeave();
    void PreviewDblClick(const QPoint& position);
    bool Dragging() const { return FSourceRectActive; }
    // One tick of the autoscroll timer at the cursor (viewport coordinates).
    void AutoScrollTick(const QPoint& cursor);
    void Hide1Click() { SetPreviewScale(0); }
    void PreviewMenuClick(int tag);
    // The scale the menu marks now, × 10000.
    int MarkedPreviewTag() const;

    // ---- commands ----
    void actAddExecute();
    void actDeleteExecute();
    void actLockExecute();
    void actRefreshExecute();
    void actApplyAndCloseExecute();
    void actPreviewExecute();
    // "Fill All From File": what runs before the dialog, then the dialog.
    void FileOpen1BeforeExecute();
    void FileOpen1Execute();
    void FileOpen1Accept(const QString& fileName);
    // Enables the actions for the state (the actions' update handlers).
    void UpdateActions();
    // The width and height boxes applied (EComponentError for a text that
    // is no integer; the shown values are restored).
    void UpdateWidth();
    void UpdateHeight();
    void SizeKindChange();
    void ColorChange();
    // The size bar's layout.
    void UpdatecbColor();
    // Files dropped at `position` (window coordinates).
    void DropFiles(const QStringList& files, const QPoint& position);

    // The controls; object names as the fields.
    QWidget* pSize;
    QLabel* lColor;
    ::TColorBox* cbColor;
    QComboBox* cbSizeKind;
    QLabel* lWidth;
    ::TMaskEdit* meWidth;
    QLabel* lHeight;
    ::TMaskEdit* meHeight;
    ::TSplitter* Splitter2;
    ::TScrollBox* ScrollBox1;
    QWidget* RowsHost;
    QWidget* RightPanel;
    ::TScrollBox* PreviewScrollBox;
    ::TPaintBox* PreviewPaintBox;
    QMenu* PopupMenu3;
    QToolButton* tbScale;
    QAction* actAdd;
    QAction* actDelete;
    QAction* FileOpen1;
    QAction* actRefresh;
    QAction* actApplyAndClose;
    QAction* actLock;
    QAction* actPreview;
    QTimer* TimerCollectionChanged;
    QTimer* TimerPreview;
    QTimer* TimerAutoScroll;
    static constexpr int RowHeight = 56;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    // Layout settings in and out (the window shown, the window closing).
    virtual void DoShow();
    virtual void DoClose();
    // The window became active: the size bar laid out, the selection told.
    virtual void Activate();
    virtual void Deactivate() {}
    void RowSelChanged(TBitmapItemFrame* row);
    QObject* Owner() const { return owner_; }
    // Numbers the window among those of its class and owner (a subclass
    // numbers itself again once it is made).
    void AssignGlobalIndex();

    QPointer<TComponent> FComponent;
    Zuv::TCustomMultiResBitmap* FCollection = nullptr;
    bool FClosing = false;
    bool FCollectionUpdating = false;
    QList<TBitmapItemFrame*> FFrames;
    double FMaxScale = 0;
    QString FPropertyName;
    bool FInSelectionChanged = false;
    int FGlobalIndex = 0;
    QString FSectionName;
    int FPictureAreaWidth = -1;
    QImage FLoomBitmap;
    QMap<double, QString> FInitialDirs;
    double FLastPreviewScale = 1;
    double FPreviewScale = 0;
    bool FSourceRectVisible = false;
    QRect FSourceRect{0, 0, 16, 16};
    int FColorWidth = 0;
    int FRigntPanelWidth = 0;
    int FActiveCorner = 0;
    int FActiveSide = 0;
    QPoint FPushedPos;
    bool FSourceRectActive = false;
    bool FForcedUpdatePreview = true;
    QRect FPreviewClientRect;
    QRect FPreviewSourceRect;
    QPointF FCenterPoint{-1, -1};

private:
    void buildForm();
    void buildPreviewMenu();
    void layoutRows();
    void updateMenuMarks();
    bool centerPoint(QPointF& point) const;
    Zuv::TCustomBitmapItem* selectedItem() const;
    void paintPreview(QPainter& p);
    bool paneShown() const;
    QSize scale1Size(Zuv::TCustomBitmapItem* item) const;
    void previewMouseMoveCore(const QPoint& position, bool dragging);
    void applySizeText(TMaskEdit* box, bool width);
    QObject* owner_;
    QMetaObject::Connection componentLink_;
    QList<TBitmapItemFrame*> order_;
    bool showing_ = false;
    friend MDCONTROLEDITORS_EXPORT TMultiResBitmapForm* ShowMultiResBitmapEditor(const IPtr<IDesigner>&,
                                                                                 Zuv::TCustomMultiResBitmap*,
                                                                                 const QString&,
                                                                                 const TMultiResBitmapFormClass&);
    TBitmapItemFrame* lastSelected_ = nullptr;
};

// The embeddable editor: no designer, not among the open windows; the
// settings go under RegKeyBase + "\MultiResBitmap Editor" (none when
// empty).  Its source rectangle is shown on demand and reported through
// OnSourceRectChanged; changes to the bitmaps through OnMultiresModified.
class MDCONTROLEDITORS_EXPORT TMultiResBitmapFormEx : public TMultiResBitmapForm {
public:
    explicit TMultiResBitmapFormEx(QObject* owner = nullptr);
    QString RegKeyBase;
    std::function<void(TMultiResBitmapFormEx*)> OnSourceRectChanged;
    std::function<void(TMultiResBitmapFormEx*)> OnMultiresModified;
    double LastSelectedScale() const { return FLastSelectedScale; }
    void SetLastSelectedScale(double value) { FLastSelectedScale = value; }

    QString GetRegKey() override;
    void SourceRectChanged() override;
    void MultiresModified() override;

protected:
    void Deactivate() override;

private:
    double FLastSelectedScale = 1;
};

// Finds or opens the window of the designer, collection and property name
// (compared ignoring case), shows it and brings it forward; null when
// designer or collection is null or the name is blank.  `formClass` makes
// the window (TMultiResBitmapForm when empty).
MDCONTROLEDITORS_EXPORT TMultiResBitmapForm* ShowMultiResBitmapEditor(const IPtr<IDesigner>& designer,
                                                                      Zuv::TCustomMultiResBitmap* multiResBitmap,
                                                                      const QString& propertyName,
                                                                      const TMultiResBitmapFormClass& formClass = {});

namespace ZuvMultiResBitmapEdit {
// The texts of the window.
MDCONTROLEDITORS_EXPORT extern const QString SColEditCaption;  // "Editing %s%s%s"
MDCONTROLEDITORS_EXPORT extern const QString SOutOfRange;      // "Argument out of range (%d..%d)"
MDCONTROLEDITORS_EXPORT extern const QString sArgumentInvalid; // "Invalid argument"
MDCONTROLEDITORS_EXPORT extern const QString SClearDesignInfo;
// The open windows, in the order opened.
MDCONTROLEDITORS_EXPORT QList<TMultiResBitmapForm*> OpenEditors();
// The unit's finalization: the windows still open are closed.
MDCONTROLEDITORS_EXPORT void finalization();
// The render part of the preview: the visible part of a W x H magnified
// picture seen through `area` at the scroll position, snapped outwards to
// 16 magnified pixels.
MDCONTROLEDITORS_EXPORT QRect VisiblePart(int W, int H, const QRect& area, int horzPosition, int vertPosition);
// The scales of dropped pictures of the sizes given in order: accepted
// files (index, scale), sorted by scale, the smallest made 1.
MDCONTROLEDITORS_EXPORT QList<QPair<int, double>> DropScales(const QList<QSize>& sizes);
} // namespace ZuvMultiResBitmapEdit
