/*
 * A dialog for editing bitmap links in place: for each scale, a source rectangle and cap insets
 * laid over a picture. FCurrentScaleIdx selects the link that the scale list, picture, selection
 * frame and grab handles work on. A new image, scale or zoom goes through UpdateSourceImage, which
 * loads the picture, clips the rectangle and calls UpdateSelection to lay out the frame and
 * handles. Dragging a handle goes the other way: it writes into the link and then calls
 * UpdateSelection. Stored values are in picture pixels, widget positions in picture pixels times
 * the zoom.
 */
#include "mdstyleeditor/ZuvBitmapLinksEdit.h"

#include "mdstyleeditor/ZuvContainer.h"
#include "mdstyleeditor/ZuvLoomHelper.h"

#include "loom/Dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

QString SInvalidBitmapLinks() { return QStringLiteral("BitmapLinks is nil"); }
QString SInvalidScaleValue() { return QStringLiteral("Invalid scale value"); }
QString SLinkAlreadyExists() { return QStringLiteral("BitmapLink already exists for specicifed scale"); }
QString STypeNewScale() { return QStringLiteral("Type new scale"); }

namespace {

// A static inside a function is created on first use, so the editor can be set at any point of
// program start.
TMultiResBitmapEditorCall& editorCall()
{
    static TMultiResBitmapEditorCall call;
    return call;
}

// A widget painted by its owner.
class TPaintBox final : public QWidget {
public:
    // The callable gets a painter already opened on this widget. Whatever it captures has to live
    // as long as the widget can be painted.
    TPaintBox(QWidget* parent, std::function<void(QPainter&)> paint) : QWidget(parent), paint_(std::move(paint)) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        paint_(p);
    }

private:
    std::function<void(QPainter&)> paint_;
};

QString boundsText(const Zuv::TBounds& b)
{
    return QStringLiteral("(%1,%2,%3,%4)").arg(b.Left).arg(b.Top).arg(b.Right).arg(b.Bottom);
}

} // namespace

// A later call replaces the earlier one. With an empty one, EditSourceImage does nothing.
void SetMultiResBitmapEditor(TMultiResBitmapEditorCall call) { editorCall() = std::move(call); }

QString ScaleFileName(const QString& fileName, double scale)
{
    if (scale == 1) return fileName;
    const QFileInfo info(fileName);
    const QString suffix = info.suffix();
    if (suffix.isEmpty()) return {};
    const double whole = std::trunc(scale);
    // A fraction below 0.1 is dropped, so 2.05 still gives @2x.
    const QString tag = scale - whole < 0.1 ? QStringLiteral("@%1x").arg(qint64(whole))
                                            : QStringLiteral("@%1x").arg(QLocale().toString(scale, 'f', 1));
    return QDir(info.path()).filePath(info.completeBaseName() + tag + QLatin1Char('.') + suffix);
}

void LoadScaleFiles(Zuv::TCustomMultiResBitmap& bitmap, const QString& fileName, Zuv::TBitmapLinks* links)
{
    for (int i = 0; i < bitmap.Count(); ++i) {
        Zuv::TCustomBitmapItem* item = bitmap.Items(i);
        const QString file = ScaleFileName(fileName, item->Scale());
        Zuv::TBitmap picture;
        if (!file.isEmpty() && QFileInfo::exists(file)) picture.LoadFromFile(file);
        // Also done when no file was found: the item then gets an empty bitmap in place of its old
        // picture.
        item->SetBitmap(picture);
        // Links are matched to bitmap items by index, not by scale, so both lists must be in the
        // same order. Items beyond the last link only get their picture.
        if (links && i < links->Count()) {
            Zuv::TBitmapLink* link = links->Links(i);
            // The rectangle starts over as the whole new picture, since the old one belonged to
            // another image.
            link->SourceRect = {};
            link->SourceRect.Right = picture.Width();
            link->SourceRect.Bottom = picture.Height();
        }
    }
}

TBitmapLinksEditForm::TBitmapLinksEditForm(QWidget* parent)
    : QDialog(parent), FSourceBitmap(std::make_unique<::TBitmap>()), FEmptyBitmap(std::make_unique<Zuv::TBitmap>())
{
    setObjectName(QStringLiteral("BitmapLinksEditForm"));
    setWindowTitle(QStringLiteral("BitmapLinks Editor"));
    resize(855, 718);

    auto* left = new QVBoxLayout;
    buildStylePart(left);
    left->addWidget(new QLabel(QStringLiteral("Resolutions:"), this));
    auto* scaleBar = new QHBoxLayout;
    for (const char* name : {"AddScale", "DeleteScale"}) {
        auto* b = new QPushButton(QString::fromLatin1(name), this);
        b->setObjectName(QString::fromLatin1(name));
        FActions.insert(QString::fromLatin1(name), b);
        // Capturing the bare pointer is enough, because name points to a string literal that lives
        // as long as the program.
        connect(b, &QPushButton::clicked, this, [this, name] { RunAction(QString::fromLatin1(name)); });
        scaleBar->addWidget(b);
    }
    left->addLayout(scaleBar);
    FScalesBox = new QListWidget(this);
    FScalesBox->setObjectName(QStringLiteral("ScalesBox"));
    connect(FScalesBox, &QListWidget::currentRowChanged, this, [this](int row) { ChangeCurrentScale(row); });
    left->addWidget(FScalesBox);
    left->addWidget(FPreview, 1);

    auto* top = new QHBoxLayout;
    const auto action = [this](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        b->setObjectName(QString::fromLatin1(name));
        FActions.insert(QString::fromLatin1(name), b);
        connect(b, &QPushButton::clicked, this, [this, name] { RunAction(QString::fromLatin1(name)); });
        return b;
    };
    auto* zoomIn = action("ZoomIn", "Zoom In");
    FZoomLabel = new QLabel(this);
    FZoomLabel->setObjectName(QStringLiteral("ZoomLabel"));
    auto* zoomOut = action("ZoomOut", "Zoom Out");
    auto* close = action("CloseAction", "Close");
    FStatus = new QLabel(this);
    FStatus->setObjectName(QStringLiteral("StatusCaption"));
    for (QWidget* w : {static_cast<QWidget*>(zoomIn), static_cast<QWidget*>(FZoomLabel), static_cast<QWidget*>(zoomOut),
                       static_cast<QWidget*>(close), static_cast<QWidget*>(FStatus)})
        top->addWidget(w);

    FImageBox = new QScrollArea(this);
    FImageBox->setObjectName(QStringLiteral("ImageBox"));
    FWorkPanel = new TPaintBox(nullptr, [](QPainter& p) {
        // The chessboard under the picture.
        const int tile = 8;
        for (int y = 0; y < p.device()->height(); y += tile)
            for (int x = 0; x < p.device()->width(); x += tile)
                p.fillRect(x, y, tile, tile, ((x + y) / tile) % 2 ? QColor(0xCC, 0xCC, 0xCC) : QColor(Qt::white));
    });
    FWorkPanel->setObjectName(QStringLiteral("WorkPanel"));
    // The scroll area takes ownership of the panel, which is why the panel was created without a
    // parent.
    FImageBox->setWidget(FWorkPanel);
    FSourceImageBox = new TPaintBox(FWorkPanel, [this](QPainter& p) {
        // The picture is stretched to the size of the widget. UpdateImageScale sets that size to
        // the picture size times the zoom, so zooming never touches the bitmap itself.
        if (!FSourceBitmap->Empty())
            p.drawImage(QRect(QPoint(0, 0),
                              p.device()->width() > 0 ? QSize(p.device()->width(), p.device()->height()) : QSize()),
                        FSourceBitmap->Image());
    });
    FSourceImageBox->setObjectName(QStringLiteral("SourceImage"));
    // Created after the picture box and before the handles, so it is stacked above the one and
    // below the others.
    FSelection = new TPaintBox(FWorkPanel, [this](QPainter& p) {
        const Zuv::TBitmapLink* link = FBitmapLinks && FCurrentScaleIdx < FBitmapLinks->Count() && FCurrentScaleIdx >= 0
                                           ? FBitmapLinks->Links(FCurrentScaleIdx)
                                           : nullptr;
        const QRect r(0, 0, p.device()->width() - 1, p.device()->height() - 1);
        // Two passes, black dots over a solid white line, keep the frame visible on both dark and
        // light pictures.
        for (Qt::PenStyle style : {Qt::SolidLine, Qt::DotLine}) {
            p.setPen(QPen(style == Qt::SolidLine ? Qt::white : Qt::black, 1, style));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
            if (!link) continue;
            // Insets count inwards from the edges: a left inset of 4 at zoom 3 draws a vertical
            // line at 12, and the right one is taken off the far edge.
            const Zuv::TBounds& ci = link->CapInsets;
            const int z = FImageScale;
            p.drawLine(int(ci.Left * z), 0, int(ci.Left * z), r.bottom());
            p.drawLine(r.right() - int(ci.Right * z), 0, r.right() - int(ci.Right * z), r.bottom());
            p.drawLine(0, int(ci.Top * z), r.right(), int(ci.Top * z));
            p.drawLine(0, r.bottom() - int(ci.Bottom * z), r.right(), r.bottom() - int(ci.Bottom * z));
        }
    });
    FSelection->setObjectName(QStringLiteral("Selection"));
    // Without this the frame would catch the mouse events meant for the widgets below it.
    FSelection->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* right = new QVBoxLayout;
    right->addLayout(top);
    right->addWidget(FImageBox);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right, 4);

    FScrollTimer = new QTimer(this);
    FScrollTimer->setObjectName(QStringLiteral("ScrollTimer"));
    FScrollTimer->setInterval(100);
    connect(FScrollTimer, &QTimer::timeout, this, [this] { ScrollTick(); });

    // These calls come last because they use the panel, the picture box, the selection and the
    // zoom label created above.
    CreateGrabHandles();
    UpdateImageScale();
    UpdateActions();
}

// The target is in work panel coordinates. Each call replaces the previous target and starts the
// timer interval anew.
void TBitmapLinksEditForm::ScrollTo(int x, int y)
{
    FScrollTo = {x, y};
    FScrollTimer->start();
}

bool TBitmapLinksEditForm::Scrolling() const { return FScrollTimer->isActive(); }

// Moves the view by up to 20 pixels in each direction per tick. The target moves along with it:
// with the right edge at 299 and a target of 310, the next tick sees 319 and 330, still 11
// outside. Scrolling thus goes on until a scroll bar reaches its end or ScrollTo sets a target
// inside the view.
void TBitmapLinksEditForm::ScrollTick()
{
    QScrollBar* h = FImageBox->horizontalScrollBar();
    QScrollBar* v = FImageBox->verticalScrollBar();
    const QRect visible(h->value(), v->value(), FImageBox->viewport()->width(), FImageBox->viewport()->height());
    const int oldH = h->value(), oldV = v->value();
    auto step = [](QScrollBar* bar, int& target, int low, int high) {
        if (target > high) {
            bar->setValue(bar->value() + 20);
            target += 20;
        } else if (target < low) {
            bar->setValue(bar->value() - 20);
            target -= 20;
        }
    };
    step(h, FScrollTo.rx(), visible.left(), visible.right());
    step(v, FScrollTo.ry(), visible.top(), visible.bottom());
    // A tick that moved nothing ends the scrolling, also at the scroll
    // box's end, where the target could run on for ever.
    if (h->value() == oldH && v->value() == oldV) FScrollTimer->stop();
}

TBitmapLinksEditForm::~TBitmapLinksEditForm() = default;

void TBitmapLinksEditForm::SetBitmapLinks(Zuv::TBitmapLinks* links)
{
    // Compares the pointer only, so links changed inside the same object refresh nothing here.
    if (links == FBitmapLinks) return;
    FBitmapLinks = links;
    UpdateScales();
    FScalesBox->setCurrentRow(FCurrentScaleIdx);
}

void TBitmapLinksEditForm::SetSourceImage(Zuv::TCustomMultiResBitmap* image)
{
    FSourceImage = image;
    UpdateSourceImage();
}

// A style object takes precedence: if it has no image the result is null, even when SetSourceImage
// was given one.
Zuv::TCustomMultiResBitmap* TBitmapLinksEditForm::SourceImage() const
{
    if (!FStyleObject) return FSourceImage;
    Zuv::TImage* image = FStyleObject->SourceImage();
    return image ? &image->MultiResBitmap : nullptr;
}

// Returns the shared empty bitmap when there is nothing to show, so callers test IsEmpty and not
// for null. Throws when no links are set.
Zuv::TBitmap& TBitmapLinksEditForm::CurrentScaleBitmap(Zuv::TCustomMultiResBitmap* image)
{
    if (!FBitmapLinks) throw EBitmapLinksEditorException(SInvalidBitmapLinks());
    // The count is checked before GetCurrentLink, which would otherwise add a link to an empty
    // list.
    if (!image || FCurrentScaleIdx < 0 || FBitmapLinks->Count() == 0) return *FEmptyBitmap;
    const Zuv::TBitmapLink* link = GetCurrentLink();
    Zuv::TCustomBitmapItem* item = image->ItemByScale(link->Scale, true, true);
    return item ? item->Bitmap() : *FEmptyBitmap;
}

// More than a getter: it corrects the index and may add a link. With two links and an index of 3
// it appends a third of scale 1 and selects index 2. Code that only wants to look, such as the
// painting, checks the index itself and reads Links directly.
Zuv::TBitmapLink* TBitmapLinksEditForm::GetCurrentLink()
{
    if (!FBitmapLinks) throw EBitmapLinksEditorException(SInvalidBitmapLinks());
    if (FCurrentScaleIdx < 0) FCurrentScaleIdx = 0;
    if (FCurrentScaleIdx >= FBitmapLinks->Count()) {
        FBitmapLinks->Add()->Scale = 1.0;
        UpdateScales();
        FCurrentScaleIdx = FBitmapLinks->Count() - 1;
    }
    return FBitmapLinks->Links(FCurrentScaleIdx);
}

void TBitmapLinksEditForm::UpdateScales()
{
    // Clearing and refilling the list changes its current row, which would call ChangeCurrentScale
    // in the middle of the rebuild.
    const QSignalBlocker block(FScalesBox);
    FScalesBox->clear();
    if (!FBitmapLinks) return;
    for (int i = 0; i < FBitmapLinks->Count(); ++i)
        FScalesBox->addItem(QStringLiteral("Scale %1x").arg(QLocale().toString(FBitmapLinks->Links(i)->Scale, 'f', 2)));
    FScalesBox->setCurrentRow(FCurrentScaleIdx);
}

void TBitmapLinksEditForm::ChangeCurrentScale(int index)
{
    // An unchanged index returns early. AddScale and DeleteScale therefore set FCurrentScaleIdx to
    // -1 first to force the refresh.
    if (index == FCurrentScaleIdx || index < 0 || !FBitmapLinks || index >= FBitmapLinks->Count()) return;
    FCurrentScaleIdx = index;
    const QSignalBlocker block(FScalesBox);
    FScalesBox->setCurrentRow(index);
    UpdateSourceImage();
    UpdatePreview();
}

void TBitmapLinksEditForm::ChangeImageScale(int scale)
{
    // Zoom runs in whole steps from 100% to 1000%. Anything else is ignored and the old zoom
    // stays.
    if (scale < 1 || scale > 10) return;
    FImageScale = scale;
    UpdateSourceImage();
}

void TBitmapLinksEditForm::AddScale()
{
    if (!FBitmapLinks) throw EBitmapLinksEditorException(SInvalidBitmapLinks());
    QString text = QStringLiteral("2");
    if (!InputQuery(windowTitle(), STypeNewScale(), text)) return;
    bool ok = false;
    // Tried in the user's locale first, then in the C form, so where the decimal sign is a comma
    // both 1,5 and 1.5 can be entered.
    double scale = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok) scale = text.trimmed().toDouble(&ok);
    // Zero, negative and non-finite scales name no display.
    if (!ok || !std::isfinite(scale) || scale <= 0) {
        ShowMessage(SInvalidScaleValue());
        return;
    }
    if (FBitmapLinks->LinkByScale(scale)) {
        ShowMessage(SLinkAlreadyExists());
        return;
    }
    FBitmapLinks->Add()->Scale = scale;
    // In a list that was empty the new link has index 0, which may already be the current index.
    // Resetting it makes the call below take effect.
    FCurrentScaleIdx = -1;
    UpdateScales();
    ChangeCurrentScale(FBitmapLinks->Count() - 1);
}

// The last remaining link cannot be deleted.
bool TBitmapLinksEditForm::DeleteScaleEnabled() const { return FBitmapLinks && FBitmapLinks->Count() > 1; }

void TBitmapLinksEditForm::DeleteScale()
{
    if (!DeleteScaleEnabled() || FCurrentScaleIdx < 0) return;
    const int old = FCurrentScaleIdx;
    FBitmapLinks->Delete(old);
    // After deleting the first link the new index is 0 again. Without the reset ChangeCurrentScale
    // would see no change and keep showing the deleted link's data.
    FCurrentScaleIdx = -1;
    UpdateScales();
    // Selects the link before the deleted one: deleting index 2 selects 1, deleting index 0
    // selects the new first.
    ChangeCurrentScale(std::max(0, old - 1));
}

void TBitmapLinksEditForm::EditSourceImage(Zuv::TCustomMultiResBitmap* image)
{
    if (image && editorCall()) editorCall()(FDesigner, *image);
}

void TBitmapLinksEditForm::UpdateSourceImage()
{
    if (!FBitmapLinks) return;
    Zuv::TBitmap& picture = CurrentScaleBitmap(SourceImage());
    if (picture.IsEmpty()) FSourceBitmap->SetSize32(0, 0);
    else BitmapToLoomBitmap(picture, FSourceBitmap);
    // Without a picture there is nothing to keep the rectangle in: it stays
    // as it is rather than collapsing to nothing.
    if (FBitmapLinks->Count() > 0 && imageWidth() > 0 && imageHeight() > 0) {
        Zuv::TBitmapLink* link = GetCurrentLink();
        const QRectF area(0, 0, imageWidth(), imageHeight());
        Zuv::TBounds& sr = link->SourceRect;
        const QRectF r(QPointF(sr.Left, sr.Top), QPointF(sr.Right, sr.Bottom));
        // Keeps the rectangle inside the picture. For a picture of 100 by 50, (80,10,120,40)
        // becomes (80,10,100,40), while a rectangle with no overlap, such as an empty one, becomes
        // the whole picture.
        const QRectF clipped = r.intersects(area) ? r & area : area;
        sr.Left = clipped.left();
        sr.Top = clipped.top();
        sr.Right = clipped.right();
        sr.Bottom = clipped.bottom();
    }
    // Comes after the clipping, so that the frame, handles and status text show the corrected
    // rectangle.
    UpdateSelection();
    UpdateImageScale();
}

void TBitmapLinksEditForm::UpdateImageScale()
{
    const int z = FImageScale;
    const QSize image(imageWidth() * z, imageHeight() * z);
    FSourceImageBox->setGeometry(QRect(QPoint(0, 0), image));
    QRect selection;
    if (FBitmapLinks && FCurrentScaleIdx >= 0 && FCurrentScaleIdx < FBitmapLinks->Count()) {
        const Zuv::TBounds& sr = FBitmapLinks->Links(FCurrentScaleIdx)->SourceRect;
        // Rounds to whole picture pixels before zooming, so the frame lies on pixel borders: 10.4
        // at zoom 3 gives 30, not 31.
        selection = QRect(QPoint(int(std::lround(sr.Left)) * z, int(std::lround(sr.Top)) * z),
                          QSize(int(std::lround(sr.Right - sr.Left)) * z, int(std::lround(sr.Bottom - sr.Top)) * z));
    }
    FSelection->setGeometry(selection);
    // QRect::right is the last column inside, hence the 1. The handle size leaves room for a
    // handle at the outer edge, which the panel would otherwise cut off.
    FWorkPanel->resize(std::max(image.width(), selection.right() + 1 + TGrabHandle::kSize),
                       std::max(image.height(), selection.bottom() + 1 + TGrabHandle::kSize));
    FZoomLabel->setText(QStringLiteral("%1%").arg(z * 100));
}

void TBitmapLinksEditForm::UpdateSelection()
{
    UpdateImageScale();
    // Each handle asks its OnInit for a position, so the handles follow the link and not the other
    // way round.
    for (TGrabHandle* h : FGrabHandles)
        if (h) h->Init();
    FSourceImageBox->update();
    FSelection->update();
    if (FBitmapLinks && FCurrentScaleIdx >= 0 && FCurrentScaleIdx < FBitmapLinks->Count()) {
        const Zuv::TBitmapLink* link = FBitmapLinks->Links(FCurrentScaleIdx);
        FStatus->setText(boundsText(link->SourceRect) + QLatin1Char(' ') + boundsText(link->CapInsets));
    }
    // While the timer scrolls towards a dragged handle, bringing the selection into view would
    // pull against it.
    if (!FScrollTimer || !FScrollTimer->isActive()) FImageBox->ensureWidgetVisible(FSelection, 0, 0);
}

void TBitmapLinksEditForm::CreateGrabHandles()
{
    // Looks up the link at each use, so the handles keep working after the scale changes.
    // GetCurrentLink may add a link, which is why the callbacks below check Count first.
    auto sr = [this]() -> Zuv::TBounds& { return GetCurrentLink()->SourceRect; };
    auto ci = [this]() -> Zuv::TBounds& { return GetCurrentLink()->CapInsets; };
    // Converts panel to picture pixels, rounded: at zoom 3, 31 gives 10 and 32 gives 11.
    auto img = [this](int X) { return int(std::lround(double(X) / FImageScale)); };
    auto at = [this](double x, double y) { return QPoint(int(x * FImageScale), int(y * FImageScale)); };
    auto make = [&](TGrabHandleKind kind, Qt::CursorShape cursor, std::function<QPoint()> init,
                    std::function<bool(int, int)> valid, std::function<void(int, int)> change) {
        // As children of the work panel the handles share the picture's coordinates and are
        // deleted with the panel.
        auto* h = new TGrabHandle(FWorkPanel);
        h->setCursor(cursor);
        // The handle's callbacks run long after this method has returned, so the helper lambdas
        // are captured by copy.
        h->OnInit = [this, init](TGrabHandle& handle) {
            if (FBitmapLinks && FBitmapLinks->Count() > 0) handle.SetPosition(init());
        };
        h->OnValidatePosition = [this, valid, img](int& X, int& Y) {
            return FBitmapLinks && FBitmapLinks->Count() > 0 && valid(img(X), img(Y));
        };
        // The cap inset handles cannot leave the source rectangle, so dragging them does not
        // scroll.
        const bool scrolls = kind != ghCapInsetsTopLeft && kind != ghCapInsetsRottonRight;
        h->OnPositionChanged = [this, change, img, scrolls](int X, int Y) {
            // Has to come before UpdateSelection, which leaves the view alone only if the timer is
            // already running.
            if (scrolls) ScrollTo(X, Y);
            change(img(X), img(Y));
            // Also snaps the dragged handle to the stored value: dropped at 31 with zoom 3, it is
            // stored as 10 and placed at 30.
            UpdateSelection();
            UpdatePreview();
        };
        FGrabHandles[kind] = h;
    };
    // In the order the window makes them.
    make(
        ghTopLeft, Qt::SizeFDiagCursor, [=] { return at(sr().Left, sr().Top); },
        [=](int x, int y) { return x < sr().Right && y < sr().Bottom && x >= 0 && y >= 0; },
        [=](int x, int y) {
            sr().Left = x;
            sr().Top = y;
        });
    make(
        ghTopRight, Qt::SizeBDiagCursor, [=] { return at(sr().Right, sr().Top); },
        [=](int x, int y) { return x > sr().Left && y < sr().Bottom && x >= 0 && y >= 0; },
        [=, this](int x, int y) {
            // The check above limits x only against the left edge and zero, so the picture's width
            // is applied here.
            sr().Right = std::min<double>(imageWidth(), x);
            sr().Top = y;
        });
    make(
        ghBottomLeft, Qt::SizeBDiagCursor, [=] { return at(sr().Left, sr().Bottom); },
        [=](int x, int y) { return x < sr().Right && y > sr().Top && x >= 0 && y >= 0; },
        [=, this](int x, int y) {
            sr().Left = x;
            sr().Bottom = std::min<double>(imageHeight(), y);
        });
    make(
        ghMove, Qt::SizeAllCursor, [=] { return at((sr().Left + sr().Right) / 2, (sr().Top + sr().Bottom) / 2); },
        [](int, int) { return true; },
        [=, this](int x, int y) {
            Zuv::TBounds& r = sr();
            // The handle sits at the centre, so the shift is measured from there. Rounding it
            // keeps whole-numbered edges whole even when the centre falls on a half.
            const double dx = std::round(x - (r.Left + r.Right) / 2);
            const double dy = std::round(y - (r.Top + r.Bottom) / 2);
            r.Left += dx, r.Right += dx, r.Top += dy, r.Bottom += dy;
            // Pushes a rectangle that left the picture back in without changing its size. Edges -4
            // and 16 become 0 and 20, so the right edge must be corrected before the left is
            // cleared.
            if (r.Left < 0) r.Right -= r.Left, r.Left = 0;
            if (r.Top < 0) r.Bottom -= r.Top, r.Top = 0;
            // With a width of 100, edges 85 and 105 become 80 and 100.
            if (r.Right >= imageWidth()) r.Left -= r.Right - imageWidth(), r.Right = imageWidth();
            if (r.Bottom >= imageHeight()) r.Top -= r.Bottom - imageHeight(), r.Bottom = imageHeight();
        });
    FGrabHandles[ghMove]->SetFillColor(Qt::green);
    make(
        ghBottomRight, Qt::SizeFDiagCursor, [=] { return at(sr().Right, sr().Bottom); },
        [=](int x, int y) { return x > sr().Left && y > sr().Top && x >= 0 && y >= 0; },
        [=, this](int x, int y) {
            sr().Right = std::min<double>(imageWidth(), x);
            sr().Bottom = std::min<double>(imageHeight(), y);
        });
    make(
        ghCapInsetsTopLeft, Qt::ArrowCursor, [=] { return at(sr().Left + ci().Left, sr().Top + ci().Top); },
        [=](int x, int y) { return sr().Left <= x && x <= sr().Right && sr().Top <= y && y <= sr().Bottom; },
        [=](int x, int y) {
            // Stored relative to the rectangle's corner, so the insets move along with it: a left
            // edge of 10 and x of 14 give 4.
            ci().Left = x - sr().Left;
            ci().Top = y - sr().Top;
        });
    make(
        ghCapInsetsRottonRight, Qt::ArrowCursor, [=] { return at(sr().Right - ci().Right, sr().Bottom - ci().Bottom); },
        [=](int x, int y) { return sr().Left <= x && x <= sr().Right && sr().Top <= y && y <= sr().Bottom; },
        [=](int x, int y) {
            // Measured inwards from the far corner: a right edge of 50 and x of 44 give 6.
            ci().Right = sr().Right - x;
            ci().Bottom = sr().Bottom - y;
        });
    FGrabHandles[ghCapInsetsTopLeft]->SetFillColor(Qt::cyan);
    FGrabHandles[ghCapInsetsRottonRight]->SetFillColor(Qt::cyan);
}
