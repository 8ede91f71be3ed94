// The image-list editor (units ZuvImageListDesigner and
// ZuvImgListLayerDesigner): a modal window over a working copy of a ZUV
// image list.  Its left column lists the sources, the middle one the
// layers of the selected image (one TFrameLayer row each), the bottom strip
// the images (TImageListStrip); "Add", "Load From Folder" and "Export" go
// through ZuvImageListImport.  OK and Apply copy the working copy back into
// the edited list.  Updates of the window's parts are coalesced through a
// queued call and run in the order Source, Destination, Layers,
// MultiresEdit.
//
// The multi-resolution bitmap editor shown inside the window on a source or
// on the current layer's source is reached through IImageListBitmapEditor,
// made by the factory installed with SetImageListBitmapEditorFactory;
// without one "Show Editor" does nothing.  The package installs
// NewEmbeddedBitmapEditor, a TMultiResBitmapFormEx owned by the window.
#pragma once

#include "mdcontroleditors/ZuvImageListImport.h"
#include "mdcontroleditors/ZuvImageListStrip.h"

#include "hostdesign/PropertyEditors.h"
#include "loom/ImageLinks.h"

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QRect>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QScrollArea;
class QScrollBar;
class QToolButton;
class QVBoxLayout;
class TMultiResBitmapFormEx;

namespace mdce {

class TImageListDesignerForm;

enum class TEditState { None, Assigned, NoChanges, Changed };

// The embedded multi-resolution bitmap editor as the window drives it.
class MDCONTROLEDITORS_EXPORT IImageListBitmapEditor {
public:
    virtual ~IImageListBitmapEditor() = default;
    virtual void Show() = 0;
    // Closed by the window; the editor saves its layout.
    virtual void Close() = 0;
    virtual bool Visible() const = 0;
    // The collection shown (null: none) and its property name.
    virtual void SetCollection(Zuv::TCustomMultiResBitmap* collection, const QString& propertyName) = 0;
    // Rebuilds the rows at once, selects the item whose scale is nearest to
    // `scale` (empty items left out) and renders the preview.
    virtual void Refresh(double scale) = 0;
    virtual QRect SourceRect() const = 0;
    virtual void SetSourceRect(const QRect& rect) = 0;
    virtual void SetSourceRectVisible(bool visible) = 0;
    virtual void CenterPreview(const QRect& rect) = 0;
    virtual void GotoSourceRect() = 0;
    // The scale selected last (1 at the start).
    virtual double LastSelectedScale() const = 0;
};
// Made for a window; the editor tells the window of its changes through
// EditorSourceRectChanged and EditorModified.
using TImageListBitmapEditorFactory = std::function<std::unique_ptr<IImageListBitmapEditor>(TImageListDesignerForm&)>;
MDCONTROLEDITORS_EXPORT void SetImageListBitmapEditorFactory(TImageListBitmapEditorFactory factory);
// The factory's editor for the window; null without a factory.
MDCONTROLEDITORS_EXPORT std::unique_ptr<IImageListBitmapEditor> MakeImageListBitmapEditor(TImageListDesignerForm& form);
// The multi-resolution bitmap editor window embedded in the image-list
// window: its source rectangle and its changes go back to `form`, its
// settings under form.RegKey() + "\MultiResBitmap Editor".
MDCONTROLEDITORS_EXPORT std::unique_ptr<IImageListBitmapEditor> NewEmbeddedBitmapEditor(TImageListDesignerForm& form);
// The window of an editor NewEmbeddedBitmapEditor made; null for others.
MDCONTROLEDITORS_EXPORT TMultiResBitmapFormEx* EmbeddedBitmapForm(IImageListBitmapEditor* editor);

// The entry rule of integer edits: the trimmed text, an empty one replaced
// by the default (written back); a text that is no integer selects from the
// offending character and raises EComponentError; below `min` selects all
// and raises EComponentError.
MDCONTROLEDITORS_EXPORT int NewEditValue(QLineEdit* edit, int defaultValue);
MDCONTROLEDITORS_EXPORT int NewEditValue(QLineEdit* edit, int defaultValue, int min);

// One layer of the selected image.
class MDCONTROLEDITORS_EXPORT TFrameLayer : public QWidget {
public:
    TFrameLayer(TImageListDesignerForm* owner, QWidget* parent);
    ~TFrameLayer() override;

    QComboBox* ComboBoxName;
    QLineEdit* EditLeft;
    QLineEdit* EditTop;
    QLineEdit* EditWidth;
    QLineEdit* EditHeight;
    QWidget* PaintBoxLayer;
    QWidget* GridPanelSize;
    QAction* ActnPrevious;
    QAction* ActnNext;

    Zuv::TCustomImageList* Images() const;
    int ImageIndex() const;
    // The layer `Index` of the selected image, null when there is none.
    Zuv::TLayer* Layer() const;
    int Index() const { return FIndex; }
    void SetIndex(int index);
    bool Selected() const { return FSelected; }
    void SetSelected(bool value);
    std::function<void(TFrameLayer*)> onSelectedChanged;

    void UpdateControls();
    // Applies the four edits to the layer's rectangle.
    void UpdateLayer();
    // Steps the rectangle to the next or previous tile of its source; true
    // when it moved (with checkOnly only tells).
    bool MoveSourceRectHorz(bool next, bool checkOnly);
    bool IsFocused() const;
    void SelectComboBox();
    // The rendered picture (null: nothing to show).
    const QImage& Bitmap() const { return FBitmap; }
    QString SizeHint() const;
    // The name box's text after a choice from its list.
    void NameChosen(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The picture is rendered again for the new size.
    void resizeEvent(QResizeEvent* event) override;

private:
    void renderPicture();
    void paintPicture();
    TImageListDesignerForm* FForm;
    bool FSelected = false;
    int FIndex = 0;
    QImage FBitmap;
    bool FUpdating = false;
    QToolButton* FNextButton = nullptr;
};

class MDCONTROLEDITORS_EXPORT TImageListDesignerForm : public QDialog {
public:
    explicit TImageListDesignerForm(QWidget* parent = nullptr);
    ~TImageListDesignerForm() override;

    static constexpr int HelpContext = 16509;

    // ---- the edited list and the working copy -------------------------------------------------------
    Zuv::TCustomImageList* Images() const { return FEditingImages.data(); }
    void SetImages(Zuv::TCustomImageList* list);
    Zuv::TCustomImageList* WorkingCopy() const { return FImages.get(); }
    TEditState EditState() const { return FEditState; }
    void SetDesigner(const IPtr<IDesigner>& designer) { FDesigner = designer; }
    const IPtr<IDesigner>& Designer() const { return FDesigner; }
    void DoApply();
    // OK, Apply, Cancel; the modal result is the window's result().
    void ExecuteOk();
    void ExecuteCancel();
    // Before closing: false keeps the window open.
    bool CloseQuery();

    // ---- updates ----------------------------------------------------------------------------------
    void UpdateControls(TChangeParts parts);
    void RunUpdates(TChangeParts parts);
    TChangeParts ChangedParts() const { return FChangedParts; }
    TChangeParts UpdatingParts() const { return FUpdatingParts; }
    // The update methods, replaceable (tests make one fail).
    std::function<void()> FUpdatePart[4];
    // Runs the actions' update handlers.
    void UpdateActions();

    // ---- sources ----------------------------------------------------------------------------------
    QListWidget* ListSource;
    QLineEdit* EditWidth;
    QLineEdit* EditHeight;
    int DefaultWidth() const { return FDefaultWidth; }
    int DefaultHeight() const { return FDefaultHeight; }
    void SetDefaultWidth(int value);
    void SetDefaultHeight(int value);
    TTileSize Tile() const { return {FDefaultWidth, FDefaultHeight}; }
    // The selected source (null: none).
    Zuv::TCustomSourceItem* SelectedSource() const;
    Zuv::TCustomSourceItem* InsertSource();
    // Asks for a name until one is accepted or the box is cancelled.
    bool RenameSource(Zuv::TCustomSourceItem* source);
    void NewSource();
    void DeleteSource();
    void MoveSource(int delta);
    bool HasDesignInfo() const;
    void ClearUserInfo();
    // A caption typed in the list; false when refused (the caption is
    // restored).
    bool SourceCaptionEdited(int row, const QString& text);
    // The sources list is the active control.
    bool SourcesActive() const { return FSourcesActive; }
    void SetSourcesActive(bool active) { FSourcesActive = active; }

    // ---- images and layers ------------------------------------------------------------------------
    TImageListStrip Strip;
    QWidget* PaintBoxDestination;
    // The strip's horizontal scroll bar (the scroll box's).
    QScrollBar* ScrollBarDestination;
    int ImageIndex() const { return Strip.ImageIndex(); }
    void SetImageIndex(int index) { Strip.SetImageIndex(index); }
    Zuv::TCustomDestinationItem* DestinationItem() const;
    int LayerIndex() const { return FLayerIndex; }
    void SetLayerIndex(int index);
    Zuv::TLayer* Layer() const;
    QList<TFrameLayer*> LayerRows() const { return FLayers; }
    QScrollArea* ScrollBoxLayer;
    void CurrentNameAndRect(QString& name, QRect& rect) const;
    void NewLayer();
    void DeleteLayer();
    void MoveLayer(int delta);
    void NewDestination();
    // "Add": several files or one; "Load From Folder"; "Export".
    void AddFiles(const QStringList& files);
    int AddImages(const QString& fileName, int index);
    TImportCounters AddListOfFiles(QStringList files);
    void LoadFromFolder(const QString& folder);
    void ExportTo(const QString& fileName);
    void ExecuteAdd();
    void ExecuteExport();
    void ExecuteLoadFromFolder();

    // ---- the embedded editor ----------------------------------------------------------------------
    bool MultiresVisible() const;
    void SetMultiresVisible(bool visible);
    QRect MultiresRectangle() const;
    void SetMultiresRectangle(const QRect& rect);
    void GotoSourceRect();
    IImageListBitmapEditor* MultiresEditor() const { return FMultiresEditor.get(); }
    // From the editor.
    void EditorSourceRectChanged(const QRect& rect);
    void EditorModified();
    void ShowSourceEditor();
    void ShowLayerEditor();

    // ---- settings ---------------------------------------------------------------------------------
    QString RegKey() const;
    void LoadSettings();
    void SaveSettings();
    QString DefaultDir() const { return FDefaultDir; }
    // The user's pictures folder, where the file dialogs start by default.
    static QString PicturesFolder();
    QString DefaultExportDir() const { return FDefaultExportDir; }
    QString SourceFolder() const { return FSourceFolder; }

    QAction* ActnNewSource;
    QAction* ActnDelSource;
    QAction* ActnUp;
    QAction* ActnDown;
    QAction* ActnClearUserInfo;
    QAction* ActnShowSourceEditor;
    QAction* BrowseForFolder1;
    QAction* ActnNewLayer;
    QAction* ActnDelLayer;
    QAction* ActnUpLayer;
    QAction* ActnDownLayer;
    QAction* ActnShowLayerEditor;
    QAction* ActnNewDestination;
    QAction* ActnDelDestination;
    QAction* FileOpen1;
    QAction* FileSaveAs1;
    QAction* ActnOk;
    QAction* ActnApply;
    QAction* ActnCancel;
    QAction* HelpCmd;
    QPushButton* ButtonOk;
    QPushButton* ButtonApply;
    QPushButton* ButtonCancel;
    QGroupBox* GroupSource;
    QGroupBox* GroupSelected;
    QGroupBox* GroupDestination;

    // The wheel over the window (a position in the window's coordinates):
    // over the images it scrolls the strip, over the layers it steps the
    // rectangles under the cursor (Ctrl or a sideways wheel) or scrolls the
    // rows; elsewhere it is left to the control.  True when handled.
    bool MouseWheel(QPoint position, int delta, bool ctrl, bool horizontal);
    // The right button at a position of the window: over a layer row its
    // layer becomes current (true: the layer menu is shown); else nothing.
    bool LayerRowContext(QPoint position);
    // The popup menus of the sources, the layers and the images.
    QMenu* PopupMenuSource;
    QMenu* PopupMenuLayers;
    QMenu* PopupMenuDest;

    // Ends the modal run: the settings are saved and the embedded editor
    // closes.
    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TFrameLayer;
    void workingCopyChanged();
    void UpdateSource();
    void UpdateDest();
    void UpdateLayers();
    void UpdateMultiresEdit();
    void postUpdate();
    void fillSourceList();
    void renameLayers(const QString& from, const QString& to);
    void applyTileEdits();

    struct TLink;
    std::unique_ptr<Zuv::TImageList> FImages;
    std::unique_ptr<TLink> FLink;
    QPointer<Zuv::TCustomImageList> FEditingImages;
    IPtr<IDesigner> FDesigner;
    TEditState FEditState = TEditState::None;
    TChangeParts FChangedParts = 0;
    TChangeParts FUpdatingParts = 0;
    bool FCreated = false;
    bool FDestroying = false;
    bool FPosted = false;
    bool FSourcesActive = false;
    bool FFillingSources = false;
    int FLayerIndex = -1;
    QList<TFrameLayer*> FLayers;
    QVBoxLayout* FLayerBox = nullptr;
    int FDefaultWidth = 16;
    int FDefaultHeight = 16;
    QString FDefaultDir;
    QString FDefaultExportDir;
    QString FSourceFolder;
    std::unique_ptr<IImageListBitmapEditor> FMultiresEditor;
};

// The image-list component editor's window: made, shown modally, freed.
MDCONTROLEDITORS_EXPORT void RunImageListEditor(const IPtr<IDesigner>& designer, Zuv::TCustomImageList* list);

} // namespace mdce
