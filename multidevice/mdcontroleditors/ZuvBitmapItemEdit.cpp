// The rows of the multi-resolution bitmap editor.
#include "mdcontroleditors/ZuvBitmapItemEdit.h"

#include "loom/Controls.h"
#include "loom/Dialogs.h"
#include "mdformdesigner/ZuvLoomUtils.h"
#include "rtl/SysUtils.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

#include <algorithm>
#include <cmath>

namespace ZuvBitmapItemEdit {

// Two limits apply in turn: first the significant digits, then a fixed number of decimals.
// FixedText(12.345, 3, 3) rounds to 12.3 and returns "12.300". A precision below 1 counts as 1.
QString FixedText(double value, int precision, int digits)
{
    const double rounded = QString::number(value, 'g', std::max(1, precision)).toDouble();
    return QString::number(rounded, 'f', digits);
}

double RoundTo3(double value)
{
    // The scale as typed: 1.2345 is 1.235 (the binary value lies a hair
    // below the half).
    const double scaled = value * 1000;
    // The nudge points away from zero on both sides, so negative values mirror positive ones. It
    // is far smaller than half a step and only tips values that sit practically on the half.
    return std::round(scaled + (scaled >= 0 ? 1e-7 : -1e-7)) / 1000;
}

// Shrinks a picture to fit the area with its proportions kept, never enlarges it, and centres the
// result. A 200 x 100 picture in a 100 x 80 area at (0, 0) has factors 0.5 and 0.8; the smaller
// wins, giving 100 x 50 at left 0 and top 15 + 1 = 16.
QRect ThumbnailRect(const QRect& area, const QSize& pixels)
{
    // A zero picture dimension yields factor 1, which avoids the division by zero and leaves the
    // other dimension to decide.
    const auto factor = [](int a, int p) { return p == 0 ? 1.0 : std::min(1.0, double(a) / p); };
    const double f = std::min(factor(area.width(), pixels.width()), factor(area.height(), pixels.height()));
    const int w = int(std::lround(pixels.width() * f)), h = int(std::lround(pixels.height() * f));
    return QRect(area.left() + (area.width() - w) / 2, area.top() + (area.height() - h) / 2 + 1, w, h);
}

} // namespace ZuvBitmapItemEdit

using namespace ZuvBitmapItemEdit;

namespace {

qint64 sysColor(const char* name)
{
    qint64 v = 0;
    IdentToColor(QByteArrayView(name), v);
    return v;
}

} // namespace

// The bar between the picture area and the fields: dragging it resizes the
// picture area live, letting go gives every row the same width.
class TRowSplitterHandle : public QWidget {
public:
    explicit TRowSplitterHandle(TBitmapItemFrame* row) : QWidget(row), row_(row)
    {
        setObjectName(QStringLiteral("Splitter1"));
        setCursor(Qt::SplitHCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Beveled: one line in the button-shadow colour through the middle.
        QPainter p(this);
        p.setPen(ColorToScreen(sysColor("clBtnShadow")));
        p.drawLine(width() / 2, 0, width() / 2, height());
    }
    // Remembers where inside the bar it was grabbed, so that point stays under the mouse during
    // the drag.
    void mousePressEvent(QMouseEvent* e) override { pressX_ = e->position().toPoint().x(); }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (!(e->buttons() & Qt::LeftButton)) return;
        // Measured in the row's coordinates, because the bar itself moves with each layoutRow()
        // and its own coordinates shift along with it.
        const int x = mapToParent(e->position().toPoint()).x() - pressX_;
        // Minimum size 64 on the picture side; the fields keep at least 24.
        const int left = std::clamp(x, 64, std::max(64, row_->width() - 24 - width()));
        // Only this row's FInfoWidth changes while dragging. FPictureAreaWidth keeps its old
        // value, which is how SetPictureAreaWidth() notices on release that there is a new width
        // to hand to the other rows.
        row_->FInfoWidth = row_->width() - left - width();
        row_->layoutRow();
    }
    void mouseReleaseEvent(QMouseEvent*) override { row_->stopSizing(); }

private:
    TBitmapItemFrame* row_;
    int pressX_ = 0;
};

TBitmapItemFrame::TBitmapItemFrame(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("BitmapItemFrame"));
    setFocusPolicy(Qt::TabFocus);
    setMinimumHeight(55);
    resize(382, 56);
    pInfo = new QWidget(this);
    pInfo->setObjectName(QStringLiteral("pInfo"));
    pScale = new QWidget(pInfo);
    pScale->setObjectName(QStringLiteral("pScale"));
    lbScale = new QLabel(QStringLiteral("Scale:"), pScale);
    lbScale->setObjectName(QStringLiteral("lbScale"));
    meScale = new TMaskEdit(pScale);
    meScale->setObjectName(QStringLiteral("meScale"));
    meScale->setAlignment(Qt::AlignRight);
    meScale->TypedMaxLength = 6;
    lbSize = new QLabel(pScale);
    lbSize->setObjectName(QStringLiteral("lbSize"));
    edFileName = new TMaskEdit(pInfo);
    edFileName->setObjectName(QStringLiteral("edFileName"));
    FileOpen1 = new QAction(QStringLiteral("..."), this);
    FileOpen1->setObjectName(QStringLiteral("FileOpen1"));
    FileOpen1->setToolTip(QStringLiteral("Open|Opens an existing file"));
    FileOpen1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    // Each row owns its own Ctrl+O action, so the shortcut is limited to the row holding the
    // focus. With a window-wide context several rows would compete for the same keys.
    FileOpen1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(FileOpen1);
    edFileName->addAction(FileOpen1, QLineEdit::TrailingPosition);
    QObject::connect(FileOpen1, &QAction::triggered, this, [this] { FileOpen1Execute(); });
    Splitter1 = new TRowSplitterHandle(this);

    // Returns true for keys dealt with here and false for those left to the edit. Enter goes on to
    // Apply() only if the scale really changed, since Apply() also reloads the picture file.
    meScale->OnKeyPress = [this](QKeyEvent* e) {
        if (meScale->isReadOnly()) return false;
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            if (ScaleStep(meScale->text())) Apply();
            return true;
        }
        if (e->key() == Qt::Key_Escape) {
            // Empty text makes ScaleStep() skip parsing and simply write the item's stored scale
            // back, which undoes the typing.
            ScaleStep(QString());
            return true;
        }
        const QString t = e->text();
        // Only single printable characters are filtered, so Backspace, arrows and control
        // combinations pass through. Digits, dot, comma and the locale's decimal sign are
        // accepted; a minus sign or a letter beeps and is dropped.
        if (t.size() == 1 && t[0].isPrint()) {
            const QChar c = t[0];
            if (!c.isDigit() && c != QLatin1Char('.') && c != QLatin1Char(',')
                && c != QLocale().decimalPoint().front()) {
                kx::MessageBeep();
                return true;
            }
        }
        return false;
    };
    meScale->OnExit = [this] {
        if (!meScale->isReadOnly() && FItem && ScaleStep(meScale->text())) Apply();
    };
    QObject::connect(edFileName, &QLineEdit::textChanged, this,
                     [this](const QString& t) { edFileName->setToolTip(t); });
    // Unlike the scale field, Enter here applies even an unchanged name, which reads the file from
    // disk again. Escape restores the name stored in the item.
    edFileName->OnKeyPress = [this](QKeyEvent* e) {
        if (edFileName->isReadOnly()) return false;
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            Apply();
            return true;
        }
        if (e->key() == Qt::Key_Escape) {
            edFileName->setText(FItem ? FItem->FileName : QString());
            return true;
        }
        return false;
    };
    edFileName->OnExit = [this] {
        if (!edFileName->isReadOnly() && FileNameStep(edFileName->text())) Apply();
    };
    // Focus arriving in one of these children selects the row through eventFilter().
    for (QWidget* w : {static_cast<QWidget*>(meScale), static_cast<QWidget*>(edFileName), pInfo, pScale})
        w->installEventFilter(this);
    FPictureAreaWidth = width() - FInfoWidth;
    // Needs the children created above, the splitter included. It is called directly because Qt
    // holds back the resize event of a widget that is not yet shown.
    layoutRow();
    RefreshControls();
}

TBitmapItemFrame::~TBitmapItemFrame() = default;

bool TBitmapItemFrame::eventFilter(QObject* watched, QEvent* e)
{
    // The event is only observed: the base class result is returned, so the child still gets its
    // focus event.
    if (e->type() == QEvent::FocusIn) SetSelected(true);
    return QFrame::eventFilter(watched, e);
}

void TBitmapItemFrame::mousePressEvent(QMouseEvent* e)
{
    QFrame::mousePressEvent(e);
    // The window is activated before the selection, because SetSelected() moves the keyboard focus
    // and Qt grants that only in an active window.
    if (window()) window()->activateWindow();
    SetSelected(true);
}

// Setting the same item again does nothing, so a caller that altered the current item itself has
// to call RefreshControls().
void TBitmapItemFrame::SetItem(Zuv::TCustomBitmapItem* item)
{
    if (item == FItem) return;
    FItem = item;
    // Has to be set here: computeBitmapRect() flags a new thumbnail only when its size differs,
    // and two items may well have pictures of equal size.
    BitmapChanged = true;
    RefreshControls();
}

void TBitmapItemFrame::SetSquareSize(int value)
{
    FSquareSize = value;
    BitmapChanged = true;
    update();
}

// Copies the item's state into the controls, then recomputes the thumbnail's place. FEmpty and
// FRealSize must be up to date before computeBitmapRect() reads them. New pixels of the same size
// are not noticed here, so callers that replace the picture set BitmapChanged themselves.
void TBitmapItemFrame::RefreshControls()
{
    FRealSize = QSize(0, 0);
    FEmpty = true;
    if (FItem) {
        meScale->setText(FixedText(FItem->Scale(), 3, 3));
        edFileName->setText(FItem->FileName);
        if (FItem->IsEmpty()) {
            lbSize->setText(QStringLiteral("Empty"));
        } else {
            FRealSize = QSize(FItem->Width(), FItem->Height());
            lbSize->setText(QStringLiteral("%1 \u00D7 %2").arg(FRealSize.width()).arg(FRealSize.height()));
            FEmpty = false;
        }
        meScale->setVisible(true);
        // The scale of a fixed item can be seen but not edited; its file name stays editable.
        meScale->SetReadOnlyLook(FItem->Fixed());
        edFileName->setVisible(true);
        edFileName->SetReadOnlyLook(false);
    } else {
        meScale->clear();
        edFileName->clear();
        lbSize->clear();
        meScale->setVisible(false);
        meScale->SetReadOnlyLook(true);
        edFileName->setVisible(true);
        edFileName->SetReadOnlyLook(true);
    }
    FileOpen1->setEnabled(FItem != nullptr);
    computeBitmapRect();
    update();
}

// Replaces the picture with a 0 x 0 one. The file name is not changed here and OnItemChanged is
// not raised.
void TBitmapItemFrame::Clear()
{
    if (FItem) FItem->SetBitmap(Zuv::TBitmap(0, 0));
    RefreshControls();
    BitmapChanged = true;
    update();
}

// Parses the text, stores a changed scale in the item and rewrites the field from the item. The
// result tells whether the scale changed. Empty text or a missing item skips the parsing, so the
// call then only resets the field.
bool TBitmapItemFrame::ScaleStep(const QString& text)
{
    bool changed = false;
    if (!text.isEmpty() && FItem) {
        try {
            QString t = text;
            t.remove(QLatin1Char(' '));
            // A comma always counts as the decimal sign, never as a thousands separator: "1,5" and
            // "1.5" both give 1.5.
            t.replace(QLatin1Char(','), QLatin1Char('.'));
            const double typed = StrToFloat(t);
            const double value = RoundTo3(std::min(typed, Zuv::MaxBitmapScale));
            // The tolerance is below the 0.001 step that RoundTo3() leaves, so 1.5 to 1.501 counts
            // as a change while floating-point noise does not.
            changed = std::abs(value - FItem->Scale()) > 0.0001;
            if (changed) FItem->SetScale(value);
        } catch (const Exception& e) {
            // Leaves before the field is rewritten, so the rejected text stays there to be
            // corrected.
            throw EComponentError(e.Message());
        }
    }
    meScale->setText(FItem ? FixedText(FItem->Scale(), 4, 3) : QString());
    return changed;
}

// Trims the field's text and reports whether it names another file. It does not store the name in
// the item; LoadBitmap() does that.
bool TBitmapItemFrame::FileNameStep(const QString& text)
{
    const QString t = text.trimmed();
    if (!FItem) {
        edFileName->clear();
        return false;
    }
    // A name that differs only in case, or a blank one, does not count as a change.
    const bool changed = !t.isEmpty() && QString::localeAwareCompare(t.toLower(), FItem->FileName.toLower()) != 0;
    edFileName->setText(t);
    return changed;
}

// The scale goes first for two reasons: LoadBitmap() divides by it to find the owner's size, and
// its RefreshControls() overwrites the text typed in the scale field. If ScaleStep() throws, no
// file is loaded. A scale already stored by the calling handler is simply found unchanged.
void TBitmapItemFrame::Apply()
{
    ScaleStep(meScale->text());
    FileNameStep(edFileName->text());
    if (!edFileName->text().trimmed().isEmpty()) LoadBitmap();
    else if (FItem) FItem->FileName.clear();
}

void TBitmapItemFrame::LoadBitmap()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Puts the cursor back however the function is left, also when a setter or a callback throws.
    struct Restore {
        ~Restore() { QGuiApplication::restoreOverrideCursor(); }
    } restore;
    FEmpty = true;
    if (FItem) {
        // The name has to be in the item first, since CreateBitmapFromFile() is given no argument.
        FItem->FileName = edFileName->text().trimmed();
        std::unique_ptr<Zuv::TBitmap> bitmap;
        // A file that is no picture (or too large a one) leaves the item
        // empty; its name stays.
        try {
            bitmap = FItem->CreateBitmapFromFile();
        } catch (const Exception&) {
            bitmap.reset();
        }
        if (!bitmap || bitmap->IsEmpty()) FItem->SetBitmap(Zuv::TBitmap(0, 0));
        else FItem->SetBitmap(*bitmap);
        edFileName->setVisible(true);
        edFileName->SetReadOnlyLook(false);
        Zuv::TCustomMultiResBitmap* owner = FItem->MultiResBitmap();
        // An owner lacking a width or height takes both from this picture, converted back to scale
        // 1: 96 x 48 pixels at scale 1.5 give 64 x 32. The test on the scale guards the division.
        if (owner && FItem->Scale() > 0 && (owner->Width == 0 || owner->Height == 0) && !FItem->IsEmpty()) {
            owner->Width = int(std::lround(FItem->Width() / FItem->Scale()));
            owner->Height = int(std::lround(FItem->Height() / FItem->Scale()));
        }
    } else {
        edFileName->clear();
        edFileName->setVisible(true);
        edFileName->SetReadOnlyLook(true);
    }
    RefreshControls();
    // A new picture of the old size leaves the thumbnail rectangle unchanged, so the redraw must
    // be requested explicitly.
    BitmapChanged = true;
    update();
    // Raised after a failed load too, because the item's name and picture have changed by then.
    if (OnItemChanged) OnItemChanged(this);
}

void TBitmapItemFrame::FileOpen1Execute()
{
    if (!FItem || !FSelected) return;
    const QFileInfo current(edFileName->text().trimmed());
    TOpenDialog dialog;
    // The dialog starts in the folder of the current file; with no name in the field,
    // OnGetInitialDir may supply a folder for this item's scale.
    dialog.InitialDir = edFileName->text().trimmed().isEmpty() ? QString() : current.absolutePath();
    if (dialog.InitialDir.trimmed().isEmpty() && OnGetInitialDir)
        OnGetInitialDir(this, FItem->Scale(), dialog.InitialDir);
    dialog.Filter = Zuv::TBitmapCodecManager::GetFilterString();
    dialog.FileName = current.fileName();
    if (dialog.Execute()) FileOpen1Accept(dialog.FileName);
}

void TBitmapItemFrame::FileOpen1Accept(const QString& fileName)
{
    edFileName->setText(fileName);
    LoadBitmap();
    const QString dir = QFileInfo(fileName).absolutePath();
    // Reports the chosen folder together with the scale, the counterpart of the OnGetInitialDir
    // request. It happens whether or not the file turned out to be a readable picture.
    if (FItem && !dir.trimmed().isEmpty() && OnSetInitialDir) OnSetInitialDir(this, FItem->Scale(), dir);
}

// Finds the other rows by their common parent, so rows act as one group only while they are direct
// children of the same widget.
QList<TBitmapItemFrame*> TBitmapItemFrame::siblings() const
{
    QList<TBitmapItemFrame*> out;
    if (!parentWidget()) return out;
    for (QObject* o : parentWidget()->children())
        if (auto* row = dynamic_cast<TBitmapItemFrame*>(o); row && row != this) out << row;
    return out;
}

void TBitmapItemFrame::SetSelected(bool value)
{
    if (value == FSelected) return;
    if (value)
        for (TBitmapItemFrame* other : siblings()) {
            // The other row's handler is set aside while it is deselected, so one change of
            // selection is reported once, by the row that gained it. The nested call passes false
            // and therefore does not walk the siblings again.
            auto keep = std::move(other->OnSelChanged);
            other->OnSelChanged = nullptr;
            other->SetSelected(false);
            other->OnSelChanged = std::move(keep);
        }
    // Must be set before the focus moves: setFocus() comes back through eventFilter() into
    // SetSelected(true), which then returns at once.
    FSelected = value;
    if (value && window()->isVisible() && window()->isEnabled()) {
        if (meScale->isVisible() && meScale->isEnabled() && !meScale->isReadOnly()) meScale->setFocus();
        else if (edFileName->isVisible() && edFileName->isEnabled() && !edFileName->isReadOnly())
            edFileName->setFocus();
    }
    if (OnSelChanged) OnSelChanged(this);
    update();
}

void TBitmapItemFrame::SetPictureAreaWidth(int value)
{
    value = std::max(0, value);
    if (value == FPictureAreaWidth) return;
    FPictureAreaWidth = value;
    // The fields get what the picture and the bar leave over: 382 - 200 - 3 = 179 for a picture
    // area of 200.
    FInfoWidth = width() - value - Splitter1->width();
    layoutRow();
    // The other rows are written directly instead of through this setter, so they neither spread
    // the width again nor raise OnResizeArea. Each keeps its own total width but takes this row's
    // height.
    for (TBitmapItemFrame* other : siblings()) {
        other->FPictureAreaWidth = value;
        other->FInfoWidth = FInfoWidth;
        other->resize(other->width(), height());
        other->layoutRow();
    }
    if (OnResizeArea) OnResizeArea(this);
}

// Turns the FInfoWidth left by the drag back into a picture width and passes it to the setter,
// which spreads it to the other rows.
void TBitmapItemFrame::stopSizing() { SetPictureAreaWidth(width() - FInfoWidth - Splitter1->width()); }

void TBitmapItemFrame::resizeEvent(QResizeEvent* e)
{
    QFrame::resizeEvent(e);
    if (FInfoWidth < 50) FInfoWidth = std::max(width() - 50, 24);
    layoutRow();
}

void TBitmapItemFrame::layoutRow()
{
    const int w = width(), h = height();
    // The width is limited only for this layout; FInfoWidth is left alone. The 4 pixels held back
    // make room for the bar, which is 3 wide.
    const int infoWidth = std::clamp(FInfoWidth, 0, std::max(0, w - 4));
    pInfo->setGeometry(w - infoWidth, 2, infoWidth, h - 2);
    Splitter1->setGeometry(w - infoWidth - 3, 0, 3, h);
    pScale->setGeometry(0, 0, infoWidth, 21);
    lbScale->setGeometry(4, 3, 36, 16);
    meScale->setGeometry(42, 0, 50, 21);
    lbSize->setGeometry(98, 3, std::max(0, infoWidth - 100), 16);
    edFileName->setGeometry(0, 24, std::max(0, infoWidth - 4), 23);
    // Comes after the splitter is placed, because PictureArea() takes its right edge from the
    // splitter's position.
    computeBitmapRect();
    update();
}

QRect TBitmapItemFrame::PictureArea() const
{
    // QRect built from two points includes both corners. With the splitter at 200 and a height of
    // 56, the area runs from (0, 1) to (198, 51), that is 199 x 51.
    return QRect(QPoint(0, 1), QPoint(Splitter1->x() - 1 - 1, height() - 4 - 1));
}

void TBitmapItemFrame::computeBitmapRect()
{
    const QRect old = FBitmapRect;
    FBitmapRect = FEmpty ? QRect() : ThumbnailRect(PictureArea(), FRealSize);
    // Only a new size calls for new pixels. A thumbnail that merely moves is painted from the same
    // image at its new place.
    if (old.size() != FBitmapRect.size()) BitmapChanged = true;
}

void TBitmapItemFrame::renderThumbnail()
{
    // The preview is drawn from the image's own origin; paintEvent() moves it to the place in the
    // row. Rectangles of one pixel or less in either direction get no image.
    if (!FEmpty && FBitmapRect.width() > 1 && FBitmapRect.height() > 1 && FItem)
        ZuvLoomUtils::CreatePreview(FItem, FLoomBitmap, QRect(QPoint(0, 0), FBitmapRect.size()), sysColor("clBtnFace"),
                                    0x808080, FSquareSize, false);
    else FLoomBitmap = QImage();
}

// Renders on demand: setters just raise BitmapChanged, and however many changes come between two
// paints, the preview is built once.
const QImage& TBitmapItemFrame::Thumbnail()
{
    if (BitmapChanged) {
        renderThumbnail();
        BitmapChanged = false;
    }
    return FLoomBitmap;
}

void TBitmapItemFrame::paintEvent(QPaintEvent* e)
{
    QFrame::paintEvent(e);
    QPainter p(this);
    if (FSelected) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(0, 1, 0, -2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
    }
    if (!FEmpty) {
        p.setPen(ColorToScreen(sysColor("clWindowFrame")));
        p.setBrush(Qt::NoBrush);
        // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so this
        // frame lies just outside the thumbnail on all four sides.
        p.drawRect(FBitmapRect.adjusted(-1, -1, 0, 0));
        p.drawImage(FBitmapRect.topLeft(), Thumbnail());
    }
    p.setPen(ColorToScreen(sysColor("clBtnShadow")));
    p.drawLine(Splitter1->x() + 1, 0, Splitter1->x() + 1, height());
    p.drawLine(0, height() - 1, width(), height() - 1);
}
