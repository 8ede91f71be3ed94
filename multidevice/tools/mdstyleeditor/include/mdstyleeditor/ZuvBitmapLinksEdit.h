// The bitmap links editor: a modal window in which a person picks the
// scale, drags the source rectangle and the cap insets of the scale's link
// with grab handles on the zoomed source picture, adds and deletes scales,
// and adds source pictures from files (with the files of their other
// scales beside them).  Changes go straight into the links: there is no
// cancel.
#pragma once

#include "mdstyleeditor/Export.h"
#include "mdstyleeditor/GrabHandle.h"

#include "loom/Graphics.h"
#include "zuv/BitmapLinks.h"
#include "zuv/ImageList.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>

class QLabel;
class QListWidget;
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
    ghTopLeft, ghTopRight, ghBottomLeft, ghBottomRight, ghMove, ghCapInsetsTopLeft, ghCapInsetsRottonRight,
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

// Opens the multi-resolution bitmap editor on a source picture, modally.
using TMultiResBitmapEditorCall = std::function<void(Zuv::TCustomMultiResBitmap& bitmap)>;
// The multi-resolution bitmap editor's package sets it (null: no editor).
MDSTYLEEDITOR_EXPORT void SetMultiResBitmapEditor(TMultiResBitmapEditorCall call);

class MDSTYLEEDITOR_EXPORT TBitmapLinksEditForm : public QDialog {
public:
    explicit TBitmapLinksEditForm(QWidget* parent = nullptr);
    ~TBitmapLinksEditForm() override;

    // The links edited (not owned).
    Zuv::TBitmapLinks* BitmapLinks() const { return FBitmapLinks; }
    void SetBitmapLinks(Zuv::TBitmapLinks* links);
    // The source picture's scales (not owned; null: none).
    Zuv::TCustomMultiResBitmap* SourceImage() const { return FSourceImage; }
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
    // Loads the picture and its scales' files into the source image.
    void AddSourceImage(const QString& fileName);
    void EditSourceImage();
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
    QLabel* ZoomLabel() const { return FZoomLabel; }
    QLabel* StatusLabel() const { return FStatus; }
    const ::TBitmap& SourceBitmap() const { return *FSourceBitmap; }

private:
    void CreateGrabHandles();
    int imageWidth() const { return FSourceBitmap ? FSourceBitmap->Width() : 0; }
    int imageHeight() const { return FSourceBitmap ? FSourceBitmap->Height() : 0; }

    int FImageScale = 4;
    int FCurrentScaleIdx = 0;
    Zuv::TBitmapLinks* FBitmapLinks = nullptr;
    Zuv::TCustomMultiResBitmap* FSourceImage = nullptr;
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
