// One scale of a multi-resolution bitmap as a row of its editor window: a
// thumbnail on a checkerboard at the left, then a splitter and the fields:
// the scale, the pixel size and the file the picture was loaded from, with
// a button that opens a file dialog.  The row edits its item directly and
// tells its window through events: the item changed, the row was selected
// or deselected, the picture area was resized, and which folder the file
// dialog starts in (and which one it ended in).
#pragma once

#include "mdcontroleditors/Export.h"

#include "loom/ExtCtrls.h"
#include "rtl/Exceptions.h"
#include "zuv/ImageList.h"

#include <QFrame>
#include <QImage>
#include <QPointer>

#include <functional>

class QAction;
class QLabel;

// The class library's error of a component's property value.
using EComponentError = Zuv::EComponentError;

namespace ZuvBitmapItemEdit {

// `value` rounded to `precision` significant digits and shown with
// `digits` decimals ("1.240" for 1.235 with 3 and 3).
MDCONTROLEDITORS_EXPORT QString FixedText(double value, int precision, int digits);
// `value` to three decimals (halves away from zero, as typed).
MDCONTROLEDITORS_EXPORT double RoundTo3(double value);
// Where a picture of `pixels` is drawn in `area`: its proportions kept,
// never enlarged, centred across and one pixel below the middle.
MDCONTROLEDITORS_EXPORT QRect ThumbnailRect(const QRect& area, const QSize& pixels);

} // namespace ZuvBitmapItemEdit

class MDCONTROLEDITORS_EXPORT TBitmapItemFrame : public QFrame {
public:
    explicit TBitmapItemFrame(QWidget* parent = nullptr);
    ~TBitmapItemFrame() override;

    Zuv::TCustomBitmapItem* Item() const { return FItem; }
    // Shows the item (nothing when it is the one shown).
    void SetItem(Zuv::TCustomBitmapItem* item);
    int SquareSize() const { return FSquareSize; }
    void SetSquareSize(int value);
    bool Selected() const { return FSelected; }
    // Selecting deselects the other rows of the parent (they do not
    // report), focuses the first editable box and reports once.
    void SetSelected(bool value);
    int PictureAreaWidth() const { return FPictureAreaWidth; }
    // Every row of the parent gets the same width; OnResizeArea reports.
    void SetPictureAreaWidth(int value);
    bool BitmapChanged = false;

    std::function<void(TBitmapItemFrame*)> OnItemChanged;
    std::function<void(TBitmapItemFrame*)> OnSelChanged;
    std::function<void(TBitmapItemFrame*)> OnResizeArea;
    std::function<void(TBitmapItemFrame*, double scale, QString& dir)> OnGetInitialDir;
    std::function<void(TBitmapItemFrame*, double scale, const QString& dir)> OnSetInitialDir;

    // The item's values into the controls.
    void RefreshControls();
    // The item's picture made 0 x 0.
    void Clear();
    // The typed scale and file name applied; the file loaded when named.
    void Apply();
    // The scale step: the typed text (empty: the item's scale) stored as
    // the item's scale; true when it changed.  EComponentError for a text
    // that is no number or a scale the class library refuses.
    bool ScaleStep(const QString& text);
    // The file-name step: true when the trimmed text names another file.
    bool FileNameStep(const QString& text);
    // Reads the named file into the item (an unreadable file leaves the
    // item empty and keeps its name).
    void LoadBitmap();
    // The file dialog of the file-name box's button, and what it does when
    // a file was chosen.
    void FileOpen1Execute();
    void FileOpen1Accept(const QString& fileName);

    QSize RealSize() const { return FRealSize; }
    bool IsEmpty() const { return FEmpty; }
    QRect BitmapRect() const { return FBitmapRect; }
    // The picture area: from the row's left to the splitter.
    QRect PictureArea() const;
    // The rendered thumbnail (made before painting when marked).
    const QImage& Thumbnail();

    QWidget* pInfo;
    QWidget* pScale;
    QLabel* lbScale;
    TMaskEdit* meScale;
    QLabel* lbSize;
    TMaskEdit* edFileName;
    QWidget* Splitter1;
    QAction* FileOpen1;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    friend class TRowSplitterHandle;
    void layoutRow();
    void computeBitmapRect();
    void renderThumbnail();
    void stopSizing();
    QList<TBitmapItemFrame*> siblings() const;

    Zuv::TCustomBitmapItem* FItem = nullptr;
    QSize FRealSize;
    bool FEmpty = true;
    QRect FBitmapRect;
    QImage FLoomBitmap;
    int FSquareSize = 8;
    bool FSelected = false;
    int FPictureAreaWidth = 0;
    int FInfoWidth = 275;
};
