// The bitmap links editor: a modal window in which a person picks the
// scale, drags the source rectangle and the cap insets of the scale's link
// with grab handles on the zoomed source picture, adds and deletes scales,
// and adds source pictures from files (with the files of their other
// scales beside them).  Changes go straight into the links: there is no
// cancel.
#pragma once

#include "mdstyleeditor/Export.h"
#include "mdstyleeditor/GrabHandle.h"

#include "hostdesign/PropertyEditors.h"
#include "loom/Graphics.h"
#include "zuv/BitmapLinks.h"
#include "zuv/Catalog.h"
#include "zuv/ImageList.h"

#include <QDialog>
#include <QMap>

#include <array>
#include <functional>
#include <memory>

class QAbstractButton;
class QLabel;
class QListWidget;
class TFMContainer;
class QScrollArea;
class QTimer;

class MDSTYLEEDITOR_EXPORT EBitmapLinksEditorException : public Exception {
public:
    explicit EBitmapLinksEditorException(QString message) : Exception(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EBitmapLinksEditorException"); }
};

MDSTYLEEDITOR_EXPORT QString SInvalidBitmapLinks();
MDSTYLEEDITOR_EXPORT QString SInvalidScaleValue();
MDSTYLEEDITOR_EXPORT QString SLinkAlreadyExists();
MDSTYLEEDITOR_EXPORT QString STypeNewScale();

enum TGrabHandleKind {
    ghTopLeft,
    ghTopRight,
    ghBottomLeft,
    ghBottomRight,
    ghMove,
    ghCapInsetsTopLeft,
    ghCapInsetsRottonRight,
};

// The file of a scale's picture beside fileName: fileName itself at scale
// 1; else its folder and base name with "@<n>x" (a whole scale) or
// "@<n.n>x" (one decimal in the locale's separator) and its extension.
// Empty for a name without extension.
MDSTYLEEDITOR_EXPORT QString ScaleFileName(const QString& fileName, double scale);
// Loads each item of the multi-resolution bitmap from its scale's file
// (an empty picture when the file is missing); the first links (as many as
// there are items) take the whole picture as their source rectangle.
MDSTYLEEDITOR_EXPORT void LoadScaleFiles(Zuv::TCustomMultiResBitmap& bitmap, const QString& fileName,
                                         Zuv::TBitmapLinks* links);

// Opens the multi-resolution bitmap editor of the designer on a source
// picture, modally.
using TMultiResBitmapEditorCall =
    std::function<void(const IPtr<IDesigner>& designer, Zuv::TCustomMultiResBitmap& bitmap)>;
// The multi-resolution bitmap editor's package sets it (null: no editor).
MDSTYLEEDITOR_EXPORT void SetMultiResBitmapEditor(TMultiResBitmapEditorCall call);

class MDSTYLEEDITOR_EXPORT TBitmapLinksEditForm : public QDialog {
public:
    explicit TBitmapLinksEditForm(QWidget* parent = nullptr);
    ~TBitmapLinksEditForm() override;

    // The designer: its selection is cleared before any of the window's
    // actions runs, and it edits source pictures.  May be null.
    IPtr<IDesigner> Designer() const { return FDesigner; }
    void SetDesigner(const IPtr<IDesigner>& designer) { FDesigner = designer; }
    // The platform's style, whose pictures are offered too (not owned).
    TZuvObject* DefaultStyle() const { return FDefaultStyle; }
    void SetDefaultStyle(TZuvObject* style) { FDefaultStyle = style; }
    // The style holding the style object; pictures are added here.
    TZuvObject* StyleRoot() const { return FStyleRoot; }
    void SetStyleRoot(TZuvObject* root);
    // The links edited (not owned).
    Zuv::TBitmapLinks* BitmapLinks() const { return FBitmapLinks; }
    void SetBitmapLinks(Zuv::TBitmapLinks* links);
    Zuv::TCustomStyleObject* StyleObject() const { return FStyleObject; }
    void SetStyleObject(Zuv::TCustomStyleObject* object);
    Zuv::TTintedStages* TintedStages() const { return FTintedStages; }
    void SetTintedStages(Zuv::TTintedStages* stages);
    // The tinted stages when set, else the style object.
    TPersistent* GetCurrentObject() const;
    // The source picture's scales: the style object's source image's; a
    // window without a style object edits the one set here (not owned).
    Zuv::TCustomMultiResBitmap* SourceImage() const;
    void SetSourceImage(Zuv::TCustomMultiResBitmap* image);

    int ImageScale() const { return FImageScale; }
    int CurrentScaleIdx() const { return FCurrentScaleIdx; }
    // The picture of the current link's scale; the empty bitmap without an
    // image or link; EBitmapLinksEditorException without links.
    Zuv::TBitmap& CurrentScaleBitmap(Zuv::TCustomMultiResBitmap* image);
    Zuv::TBitmapLink* GetCurrentLink();
    void ChangeCurrentScale(int index);
    void ChangeImageScale(int scale);
    // Asks for a scale and adds its link.
    void AddScale();
    void DeleteScale();
    bool DeleteScaleEnabled() const;
    // With a style root: finds or makes the style's image named after the
    // file, loads it and its scales' files, edits it, and makes it the style
    // object's source.  Without one: loads them into the source image.
    void AddSourceImage(const QString& fileName);
    // Opens the multi-resolution bitmap editor on the picture, modally.
    void EditSourceImage(Zuv::TCustomMultiResBitmap* image);
    void EditSourceImage() { EditSourceImage(SourceImage()); }
    // The images list: a click makes the entry the style object's lookup.
    void ChangeImageIdx(int index);
    // The links list: a click makes the property's links the ones edited.
    void ChangeLinksIdx(int index);
    // The selected image, when it belongs to the style root.
    Zuv::TImage* SelectedRootImage() const;
    void DeleteImage();
    void EditImage();
    void UpdateBitmapLinks();
    void UpdateImagesBox();
    void UpdateImagesBoxSelection();
    // Draws the style object with the edited links into the preview.
    void UpdatePreview();
    const Zuv::TBitmap& PreviewBitmap() const;
    // Runs the action of that name as its button does: the designer's
    // selection cleared first, the buttons' states updated after.
    void RunAction(const QString& name);
    QAbstractButton* ActionButton(const QString& name) const;
    void UpdateActions();
    void UpdateScales();
    void UpdateSelection();
    void UpdateSourceImage();
    void UpdateImageScale();

    // Scrolls towards the work-area point, 20 pixels a tick of the scroll
    // timer (100 ms), until it is in view or the scroll box can go no
    // further.
    void ScrollTo(int x, int y);
    void ScrollTick();
    bool Scrolling() const;
    QScrollArea* ImageBox() const { return FImageBox; }

    TGrabHandle* Handle(TGrabHandleKind kind) const { return FGrabHandles[kind]; }
    QWidget* WorkPanel() const { return FWorkPanel; }
    QWidget* SelectionBox() const { return FSelection; }
    QListWidget* ScalesBox() const { return FScalesBox; }
    QListWidget* ImagesBox() const { return FImagesBox; }
    QListWidget* LinksBox() const { return FLinksBox; }
    QLabel* ZoomLabel() const { return FZoomLabel; }
    QLabel* StatusLabel() const { return FStatus; }
    const ::TBitmap& SourceBitmap() const { return *FSourceBitmap; }

private:
    void CreateGrabHandles();
    int imageWidth() const { return FSourceBitmap ? FSourceBitmap->Width() : 0; }
    int imageHeight() const { return FSourceBitmap ? FSourceBitmap->Height() : 0; }

    void buildStylePart(class QVBoxLayout* left);
    // The images list's entries and where each came from (true: the style root).
    QStringList FImageNames;
    QList<bool> FImageInRoot;
    // The links properties listed.
    QList<const TPropInfo*> FLinkProps;

    int FImageScale = 4;
    int FCurrentScaleIdx = 0;
    IPtr<IDesigner> FDesigner;
    TZuvObject* FDefaultStyle = nullptr;
    TZuvObject* FStyleRoot = nullptr;
    Zuv::TBitmapLinks* FBitmapLinks = nullptr;
    Zuv::TCustomStyleObject* FStyleObject = nullptr;
    Zuv::TTintedStages* FTintedStages = nullptr;
    Zuv::TCustomMultiResBitmap* FSourceImage = nullptr;
    TFMContainer* FPreview = nullptr;
    Zuv::TImage* FPreviewImage = nullptr;
    QListWidget* FImagesBox = nullptr;
    QListWidget* FLinksBox = nullptr;
    QMap<QString, QAbstractButton*> FActions;
    std::unique_ptr<::TBitmap> FSourceBitmap;
    std::unique_ptr<Zuv::TBitmap> FEmptyBitmap;
    std::array<TGrabHandle*, 7> FGrabHandles{};
    QListWidget* FScalesBox = nullptr;
    QScrollArea* FImageBox = nullptr;
    QWidget* FWorkPanel = nullptr;
    QWidget* FSourceImageBox = nullptr;
    QWidget* FSelection = nullptr;
    QLabel* FZoomLabel = nullptr;
    QLabel* FStatus = nullptr;
    QTimer* FScrollTimer = nullptr;
    QPoint FScrollTo;
};

// Opens the window modally on the links of a style object (or of its
// tinted stages) and frees it after; with a designer the style object is
// then selected in it and a change reported.
MDSTYLEEDITOR_EXPORT void ShowBitmapLinksEditForm(const IPtr<IDesigner>& designer, TZuvObject* defaultStyle,
                                                  TZuvObject* styleRoot, Zuv::TTintedStages* tintedStages,
                                                  Zuv::TBitmapLinks* bitmapLinks, Zuv::TCustomStyleObject* styleObject);
// The window while ShowBitmapLinksEditForm shows it; null otherwise.
MDSTYLEEDITOR_EXPORT extern TBitmapLinksEditForm* BitmapLinksEditForm;
