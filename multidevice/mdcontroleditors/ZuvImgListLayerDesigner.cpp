// The layers of the image-list editor: the layer rows (TFrameLayer) with
// their picture, source name and rectangle edits, tile stepping, the
// window's layer actions and the embedded bitmap editor kept in step with
// the current layer.
#include "DesignHandlers.h"
#include "mdcontroleditors/ZuvImageListDesigner.h"
#include "mdcontroleditors/ZuvImageListTexts.h"

#include "mdformdesigner/ZuvLoomUtils.h"

#include "loom/Controls.h"
#include "loom/ExtCtrls.h"
#include "rtl/Format.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace mdce {

using namespace Zuv;

namespace illayers {

qint64 systemColor(const char* ident)
{
    qint64 c = 0;
    IdentToColor(QByteArrayView(ident), c);
    return c;
}

// Layers keep a floating-point rectangle, while the tile stepping and the bitmap editor work in
// whole pixels. Position and size are rounded separately, halves away from zero, so 2.5 becomes 3.
QRect rounded(const TLayer& layer)
{
    const TRectF r = layer.Rect();
    return QRect(int(std::lround(r.left())), int(std::lround(r.top())), int(std::lround(r.width())),
                 int(std::lround(r.height())));
}

// The picture box of a row.
class TPictureBox : public QWidget {
public:
    // Leaves the drawing to the callback given here, so the row can paint into the box without a
    // widget class of its own. The callback must be set, since paintEvent calls it unchecked; the
    // double-click and resize callbacks are optional.
    explicit TPictureBox(std::function<void()> paint, QWidget* parent) : QWidget(parent), paint_(std::move(paint))
    {
        setMinimumWidth(32);
    }
    std::function<void()> onDoubleClick;
    std::function<void()> onResize;

protected:
    void paintEvent(QPaintEvent*) override { paint_(); }
    void resizeEvent(QResizeEvent*) override
    {
        if (onResize) onResize();
    }
    void mouseDoubleClickEvent(QMouseEvent*) override
    {
        if (onDoubleClick) onDoubleClick();
    }

private:
    std::function<void()> paint_;
};

} // namespace illayers
using namespace illayers;

// Reads an integer from the edit. An empty field gets the default, which is also written into it
// so that the user sees what was used. Anything that does not convert throws EComponentError, with
// the edit focused and the text from the first offending character on selected.
int NewEditValue(QLineEdit* edit, int defaultValue)
{
    QString text = edit->text().trimmed();
    if (text.isEmpty()) {
        text = QString::number(defaultValue);
        edit->setText(text);
    }
    bool ok = false;
    const int value = text.toInt(&ok);
    if (ok) return value;
    // Skips a sign and the digits after it, so "12a4" gives p = 2 and "a4" is selected.
    int p = 0;
    if (p < text.size() && (text[p] == u'-' || text[p] == u'+')) ++p;
    while (p < text.size() && text[p].isDigit()) ++p;
    // p counts from 0 here: the offending character and what follows.
    edit->setFocus();
    edit->setSelection(p, int(edit->text().size()) - p);
    throw EComponentError(Format(QStringLiteral("'%s' is not a valid integer value"), {text}));
}

// Adds a lower limit to the version above. A default put into an empty field is checked as well,
// so it must not be below min.
int NewEditValue(QLineEdit* edit, int defaultValue, int min)
{
    const int value = NewEditValue(edit, defaultValue);
    if (value < min) {
        edit->setFocus();
        edit->selectAll();
        throw EComponentError(QStringLiteral("Invalid argument"));
    }
    return value;
}

// ---- a layer row --------------------------------------------------------------------------------------

TFrameLayer::TFrameLayer(TImageListDesignerForm* owner, QWidget* parent) : QWidget(parent), FForm(owner)
{
    setFixedHeight(73);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    auto* picture = new TPictureBox([this] { paintPicture(); }, this);
    picture->onDoubleClick = [this] {
        if (FForm) mdcontroleditors::guarded([&] { FForm->ShowLayerEditor(); });
    };
    PaintBoxLayer = picture;
    PaintBoxLayer->setObjectName(QStringLiteral("PaintBoxLayer"));
    row->addWidget(PaintBoxLayer, 1);
    ActnPrevious = new QAction(QStringLiteral("<"), this);
    ActnNext = new QAction(QStringLiteral(">"), this);
    // Both step buttons are children of the picture box and lie on top of the picture. No layout
    // manages them, so the right one is moved to the edge on each resize.
    auto* prev = new QToolButton(PaintBoxLayer);
    prev->setDefaultAction(ActnPrevious);
    FNextButton = new QToolButton(PaintBoxLayer);
    FNextButton->setDefaultAction(ActnNext);
    picture->onResize = [this] {
        FNextButton->move(PaintBoxLayer->width() - FNextButton->width(), 0);
        // The picture is fitted to the box and has to be drawn again when the box changes.
        if (Layer()) renderPicture();
    };
    connect(ActnPrevious, &QAction::triggered, this, [this] {
        mdcontroleditors::guarded([&] {
            // Stores what is typed in the edits first, so the step starts from the rectangle the
            // user sees. If a value is not valid this throws, and the step does not take place.
            UpdateLayer();
            MoveSourceRectHorz(false, false);
        });
    });
    connect(ActnNext, &QAction::triggered, this, [this] {
        mdcontroleditors::guarded([&] {
            UpdateLayer();
            MoveSourceRectHorz(true, false);
        });
    });
    auto* main = new QWidget(this);
    main->setFixedWidth(165);
    auto* column = new QVBoxLayout(main);
    column->setContentsMargins(4, 4, 4, 2);
    ComboBoxName = new QComboBox(main);
    ComboBoxName->setObjectName(QStringLiteral("ComboBoxName"));
    ComboBoxName->setEditable(true);
    column->addWidget(ComboBoxName);
    GridPanelSize = new QWidget(main);
    auto* grid = new QGridLayout(GridPanelSize);
    grid->setContentsMargins(0, 0, 0, 0);
    const auto edit = [&](const char* label, const char* name, int r, int c) {
        auto* box = new QWidget(GridPanelSize);
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(new QLabel(QString::fromLatin1(label), box));
        auto* e = new QLineEdit(box);
        e->setObjectName(QString::fromLatin1(name));
        e->setFixedWidth(32);
        // The row itself handles the keys and focus changes of its edits, in eventFilter.
        e->installEventFilter(this);
        h->addWidget(e);
        grid->addWidget(box, r, c);
        return e;
    };
    EditLeft = edit("Left:", "EditLeft", 0, 0);
    EditTop = edit("Top:", "EditTop", 0, 1);
    EditWidth = edit("Width:", "EditWidth", 1, 0);
    EditHeight = edit("Height:", "EditHeight", 1, 1);
    column->addWidget(GridPanelSize);
    row->addWidget(main);
    ComboBoxName->installEventFilter(this);
    // In an editable combo box the inner line edit gets the typing and the focus, so it needs the
    // filter as well as the box.
    ComboBoxName->lineEdit()->installEventFilter(this);
    // The activated signal comes only from a choice by the user, so filling the box in
    // UpdateControls does not end up in NameChosen.
    connect(ComboBoxName, &QComboBox::activated, this,
            [this](int i) { mdcontroleditors::guarded([&] { NameChosen(ComboBoxName->itemText(i)); }); });
}

TFrameLayer::~TFrameLayer() = default;

void TFrameLayer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    update();
}

TCustomImageList* TFrameLayer::Images() const { return FForm ? FForm->WorkingCopy() : nullptr; }

int TFrameLayer::ImageIndex() const { return FForm ? FForm->ImageIndex() : -1; }

// Finds the layer anew from the current image and this row's index. No pointer is kept, so a row
// whose layer or image has gone gets null and not a dangling pointer; callers must check for it.
TLayer* TFrameLayer::Layer() const
{
    TCustomImageList* list = Images();
    const int i = ImageIndex();
    if (!list || i < 0 || i >= list->Count()) return nullptr;
    TLayers& layers = list->Destination().Items(i)->Layers();
    return FIndex >= 0 && FIndex < layers.Count() ? layers.Items(FIndex) : nullptr;
}

void TFrameLayer::SetIndex(int index)
{
    FIndex = index;
    UpdateControls();
    update();
}

// Setting the same value again does nothing, which keeps repeated focus events from running the
// callback. The callback comes last, when the row already shows its new state.
void TFrameLayer::SetSelected(bool value)
{
    if (value == FSelected) return;
    FSelected = value;
    renderPicture();
    update();
    if (onSelectedChanged) onSelectedChanged(this);
}

bool TFrameLayer::IsFocused() const
{
    // The inner line edit is listed apart from the combo box, because either of them can report
    // the focus.
    for (QWidget* w : std::initializer_list<QWidget*>{ComboBoxName, ComboBoxName->lineEdit(), EditLeft, EditTop,
                                                      EditWidth, EditHeight})
        if (w->hasFocus()) return true;
    return false;
}

// Leaves the focus alone if it is already in one of this row's fields, so that a user typing in an
// edit is not thrown out of it.
void TFrameLayer::SelectComboBox()
{
    if (ComboBoxName->isEnabled() && !IsFocused()) ComboBoxName->setFocus();
}

// Fills the controls from the layer, or empties and disables them when there is none. While
// FUpdating is set, NameChosen, UpdateLayer and the name edit's commit do nothing, so half-filled
// controls are not written back to the layer.
void TFrameLayer::UpdateControls()
{
    if (FUpdating) return;
    FUpdating = true;
    // Lowers the flag on both returns and on an exception; a flag left up would block the row for
    // good.
    struct End {
        bool& f;
        ~End() { f = false; }
    } end{FUpdating};
    TLayer* layer = Layer();
    const bool on = layer != nullptr;
    for (QWidget* w : std::initializer_list<QWidget*>{ComboBoxName, EditLeft, EditTop, EditWidth, EditHeight})
        w->setEnabled(on);
    ComboBoxName->clear();
    renderPicture();
    if (!layer) {
        for (QLineEdit* e : {EditLeft, EditTop, EditWidth, EditHeight}) e->clear();
        return;
    }
    TCustomImageList* list = Images();
    for (int s = 0; s < list->Source().Count(); ++s) ComboBoxName->addItem(list->Source().Items(s)->Name());
    // Shows the layer's name even if no source in the list has it.
    ComboBoxName->setEditText(layer->Name());
    const TRectF r = layer->Rect();
    EditLeft->setText(QString::number(r.left()));
    EditTop->setText(QString::number(r.top()));
    EditWidth->setText(QString::number(r.width()));
    EditHeight->setText(QString::number(r.height()));
}

QString TFrameLayer::SizeHint() const { return GridPanelSize->toolTip(); }

// Prepares the picture that paintPicture draws, and the tool tip that SizeHint returns. FBitmap
// stays null when the layer's source is missing or has no bitmap, and nothing is painted then.
void TFrameLayer::renderPicture()
{
    FBitmap = QImage();
    TLayer* layer = Layer();
    TCustomImageList* list = Images();
    if (layer && list) {
        const qint64 border = systemColor(FSelected ? "clBtnShadow" : "clBtnFace");
        const qint64 background = systemColor(FSelected ? "clWindow" : "clBtnFace");
        TCustomBitmapItem* item = nullptr;
        QSize size;
        if (!list->BitmapItemByName(layer->Name(), item, size) || !item || item->IsEmpty()) {
            // Both cases fail the lookup above; the tool tip tells a missing source from one
            // without bitmaps.
            const bool missing = list->Source().IndexOf(layer->Name()) < 0;
            GridPanelSize->setToolTip(Format(missing ? QStringLiteral("There is no source \"%s\"")
                                                     : QStringLiteral("The source \"%s\" does not contain bitmaps"),
                                             {layer->Name()}));
        } else {
            const TRectF layerRect = layer->Rect();
            // Leaves a pixel on each side for the frame that paintPicture draws around the
            // picture.
            const QSize box = PaintBoxLayer->size() - QSize(2, 2);
            const TRectF fitted = RectOfBitmap(layerRect.size(), TRectF(0, 0, box.width(), box.height()));
            // Only the fitted size is used, because paintPicture centres the result in the box
            // itself.
            const TRectF target(0, 0, fitted.width(), fitted.height());
            // The layer's rectangle is given for scale 1, while the bitmap found may have another.
            // At scale 2 the rectangle at (16, 0) of 16 by 16 reads the pixels at (32, 0) of 32 by
            // 32.
            const TRectF source(layerRect.topLeft() * item->Scale(), layerRect.size() * item->Scale());
            QStringList scales;
            for (double s : item->MultiResBitmap()->ScaleArray()) scales << QString::number(s, 'f', 3);
            GridPanelSize->setToolTip(
                item->MultiResBitmap()->Count() == 0
                    ? QString()
                    : Format(
                        QStringLiteral("The source \"%s\" contains bitmaps with scales: %s\r\nThe bitmap is shown for "
                                       "scale %s\r\nThe coordinates are given for the scale %s"),
                        {layer->Name(), scales.join(QStringLiteral(", ")), QString::number(item->Scale(), 'f', 3),
                         QStringLiteral("1")}));
            const QRect t = target.toRect();
            // With a collapsed box or an empty rectangle there is nothing to draw, and FBitmap
            // stays null.
            if (!t.isEmpty() && !source.isEmpty()) {
                TBitmap part(t.width(), t.height());
                part.Clear(TAlphaColors::Null);
                TCustomImageList::DrawBitmapToCanvas(part.Canvas(), item->Bitmap(), source, target, 1, true);
                ZuvLoomUtils::CreatePreview(&part, FBitmap, t, border, background, 8, true);
            }
        }
    }
    PaintBoxLayer->update();
}

void TFrameLayer::paintPicture()
{
    QPainter p(PaintBoxLayer);
    if (FBitmap.isNull()) return;
    const QPoint at((PaintBoxLayer->width() - FBitmap.width()) / 2, (PaintBoxLayer->height() - FBitmap.height()) / 2);
    p.drawImage(at, FBitmap);
    const bool focused = FSelected && IsFocused();
    p.setPen(focused ? ColorToScreen(systemColor("clHighlight")).darker(150)
                     : ColorToScreen(systemColor(FSelected ? "clBtnShadow" : "clBtnFace")));
    // A rectangle drawn with a one-pixel pen covers one pixel more than its width. For a picture
    // 32 wide at 10 it starts at 9 with width 33, so its lines fall on 9 and 42, just outside the
    // picture's 10 to 41.
    p.drawRect(QRect(at - QPoint(1, 1), FBitmap.size() + QSize(1, 1)));
}

// Gives the layer the chosen source. The embedded editor is refreshed only if this row is the
// current layer, as it does not show the others.
void TFrameLayer::NameChosen(const QString& name)
{
    TLayer* layer = Layer();
    if (!layer || FUpdating) return;
    layer->SetName(name);
    if (FForm && FForm->LayerIndex() == FIndex && FForm->MultiresVisible())
        FForm->UpdateControls(Part(TChangePart::MultiresEdit));
    renderPicture();
}

// Writes the four edits to the layer. All of them are read before SetRect, so a bad value throws
// while the layer is still unchanged. An empty field takes the layer's present value, rounded.
void TFrameLayer::UpdateLayer()
{
    TLayer* layer = Layer();
    if (!layer || FUpdating) return;
    const QRect r = rounded(*layer);
    const int left = NewEditValue(EditLeft, r.left());
    const int top = NewEditValue(EditTop, r.top());
    const int width = NewEditValue(EditWidth, r.width());
    const int height = NewEditValue(EditHeight, r.height());
    layer->SetRect(TRectF(left, top, width, height));
    const QRect now(left, top, width, height);
    // Only the current layer's rectangle is passed on to the embedded editor, and only if it
    // differs from the one shown there.
    if (FForm && FForm->LayerIndex() == FIndex && FForm->MultiresRectangle() != now) {
        FForm->SetMultiresRectangle(now);
        if (FForm->MultiresEditor()) FForm->MultiresEditor()->CenterPreview(now);
    }
}

// Moves the layer's rectangle by its own width to the next or previous tile of the source, going
// on in the neighbouring row at the end of one. The result is false if there is no further tile or
// no bitmap to step through. With checkOnly it just tells whether a step is possible.
bool TFrameLayer::MoveSourceRectHorz(bool next, bool checkOnly)
{
    TLayer* layer = Layer();
    TCustomImageList* list = Images();
    if (!layer || !list) return false;
    TCustomBitmapItem* item = nullptr;
    QSize size;
    if (!list->BitmapItemByName(layer->Name(), item, size)) return false;
    QRect r = rounded(*layer);
    const QRect old = r;
    if (next) {
        // With a source of 64 by 32 and tiles of 16, the tile at (48, 0) has no room on its right,
        // as 48 + 16 + 16 = 80, so it goes to (0, 16). From (48, 16) there is no row below either,
        // and the rectangle stays.
        if (r.left() + r.width() + r.width() > size.width()) {
            if (r.top() + r.height() + r.height() <= size.height()) r.moveTo(0, r.top() + r.height());
        } else {
            r.moveLeft(r.left() + r.width());
        }
    } else {
        // Going back from (0, 16) in the same source, 0 - 16 is negative, so the step goes up a
        // row and flush with the right edge, to (48, 0).
        if (r.left() - r.width() < 0) {
            if (r.top() - r.height() >= 0) r.moveTo(size.width() - r.width(), r.top() - r.height());
        } else {
            r.moveLeft(r.left() - r.width());
        }
    }
    const bool moved = r != old;
    if (moved && !checkOnly) {
        layer->SetRect(TRectF(r));
        // The edits must show the new place at once, because the next step begins by reading them
        // back through UpdateLayer.
        UpdateControls();
        if (FForm && FForm->LayerIndex() == FIndex) {
            FForm->SetMultiresRectangle(r);
            if (FForm->MultiresEditor()) FForm->MultiresEditor()->CenterPreview(r);
        }
    }
    return moved;
}

// Handles the row's fields in one place: gaining the focus selects the row, Enter or leaving a
// field stores it, and Escape brings back the layer's values. Returning true swallows the key, so
// Enter and Escape do not go on to the window.
bool TFrameLayer::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    const bool rectEdit = edit == EditLeft || edit == EditTop || edit == EditWidth || edit == EditHeight;
    if (event->type() == QEvent::FocusIn
        && (rectEdit || watched == ComboBoxName || watched == ComboBoxName->lineEdit())) {
        update();
        // Runs onSelectedChanged, through which the form makes this row's layer the current one.
        SetSelected(true);
    }
    if (watched == ComboBoxName->lineEdit()) {
        if (event->type() == QEvent::FocusOut && Layer() && !FUpdating) {
            Layer()->SetName(ComboBoxName->currentText());
            update();
        } else if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && Layer() && !FUpdating) {
                Layer()->SetName(ComboBoxName->currentText());
                return true;
            }
            if (k->key() == Qt::Key_Escape) {
                // Fills the fields from the layer again, so the commit on leaving the name edit
                // finds the old name there.
                UpdateControls();
                return true;
            }
        }
    }
    if (!rectEdit) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            mdcontroleditors::guarded([&] { UpdateLayer(); });
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            UpdateControls();
            return true;
        }
        const QString t = k->text();
        // Lets through shortcuts, keys without text such as the arrows, and single digits, so a
        // sign or a letter cannot be typed. Pasting with Ctrl+V does pass, which is why
        // NewEditValue still has to check the whole text.
        const bool passes = (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) || t.isEmpty()
                            || k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Tab
                            || (t.size() == 1 && t[0].isDigit());
        if (!passes) {
            kx::MessageBeep();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // Storing can throw on a bad value, and an exception must not leave a Qt event handler,
        // hence guarded.
        mdcontroleditors::guarded([&] { UpdateLayer(); });
        update();
    }
    return QWidget::eventFilter(watched, event);
}

// ---- the window's layers ------------------------------------------------------------------------------

TCustomDestinationItem* TImageListDesignerForm::DestinationItem() const
{
    const int i = ImageIndex();
    return i >= 0 && i < FImages->Count() ? FImages->Destination().Items(i) : nullptr;
}

TLayer* TImageListDesignerForm::Layer() const
{
    TCustomDestinationItem* d = DestinationItem();
    return d && FLayerIndex >= 0 && FLayerIndex < d->Layers().Count() ? d->Layers().Items(FLayerIndex) : nullptr;
}

// Makes another layer current and marks its row. The rows' callbacks are taken off first, because
// they would change FLayerIndex while the rows are being switched; UpdateLayers puts them on
// again.
void TImageListDesignerForm::SetLayerIndex(int index)
{
    if (index == FLayerIndex) return;
    for (TFrameLayer* f : FLayers) {
        f->onSelectedChanged = nullptr;
        f->SetSelected(f->Index() == index);
    }
    FLayerIndex = index;
    RunUpdates(Part(TChangePart::Layers));
    // Comes after the update, when the row for this index can already exist.
    for (TFrameLayer* f : FLayers)
        if (f->Index() == index) f->SelectComboBox();
    UpdateControls(Part(TChangePart::MultiresEdit));
}

// Brings the rows into line with the layers of the current image: spare rows are removed from the
// end and missing ones added, so row k shows layer k. Then each row gets its callback and is
// filled from its layer.
void TImageListDesignerForm::UpdateLayers()
{
    TCustomDestinationItem* d = DestinationItem();
    const int count = d ? d->Layers().Count() : 0;
    while (FLayers.size() > count) {
        TFrameLayer* f = FLayers.takeLast();
        // If the current layer's row goes, the form must not keep an index that no longer has one.
        if (f->Index() == FLayerIndex) {
            FLayerIndex = -1;
            UpdateControls(Part(TChangePart::MultiresEdit));
        }
        delete f;
    }
    while (FLayers.size() < count) {
        const int k = int(FLayers.size());
        auto* f = new TFrameLayer(this, ScrollBoxLayer->widget());
        f->setObjectName(QStringLiteral("FrameLayer_%1").arg(k));
        // The highest layer index on top.
        FLayerBox->insertWidget(0, f);
        FLayers.append(f);
        f->SetIndex(k);
        // The new row has no callback yet, so marking it does not run the selection handler.
        f->SetSelected(k == FLayerIndex);
    }
    for (TFrameLayer* f : FLayers) {
        f->onSelectedChanged = [this](TFrameLayer* row) {
            if (row->Selected()) {
                TLayer* l = row->Layer();
                FLayerIndex = l ? l->Index() : -1;
                for (TFrameLayer* other : FLayers)
                    if (other != row) {
                        // Without its callback the other row is deselected quietly, and this
                        // handler does not run again for each of them.
                        other->onSelectedChanged = nullptr;
                        other->SetSelected(false);
                    }
                RunUpdates(0);
            } else if (row->Index() == FLayerIndex) {
                FLayerIndex = -1;
            }
            UpdateControls(Part(TChangePart::MultiresEdit));
        };
        f->UpdateControls();
    }
    PaintBoxDestination->update();
}

// Proposes the name and rectangle for a new layer or image. The current layer comes first, unless
// the sources column is active; then the selected source with the full size of its bitmap; failing
// both, an empty name with the default tile size.
void TImageListDesignerForm::CurrentNameAndRect(QString& name, QRect& rect) const
{
    name.clear();
    rect = QRect(0, 0, FDefaultWidth, FDefaultHeight);
    TLayer* layer = Layer();
    bool inRows = false;
    for (TFrameLayer* f : FLayers) inRows |= f->Index() == FLayerIndex;
    TCustomSourceItem* source = SelectedSource();
    if (layer && !layer->Name().isEmpty() && inRows && !FSourcesActive) {
        name = layer->Name();
        rect = rounded(*layer);
    } else if (source) {
        name = source->Name();
        TCustomBitmapItem* item = nullptr;
        QSize size;
        if (FImages->BitmapItemByName(name, item, size)) rect = QRect(QPoint(0, 0), size);
    }
    // The tile defaults may be 0, as applyTileEdits allows it, and then 16 is used so that the
    // rectangle is not empty.
    if (rect.width() <= 0) rect.setWidth(16);
    if (rect.height() <= 0) rect.setHeight(16);
}

// Puts the new layer directly behind the current one in index order: with layer 0 of 3 current it
// becomes layer 1. If the last layer is current, or none is, it is added at the end.
void TImageListDesignerForm::NewLayer()
{
    TCustomDestinationItem* d = DestinationItem();
    if (!d) return;
    QString name;
    QRect rect;
    CurrentNameAndRect(name, rect);
    TLayer* layer;
    if (Layer() && FLayerIndex < d->Layers().Count() - 1) layer = d->Layers().Insert(FLayerIndex + 1);
    else layer = d->Layers().Add();
    layer->SetName(name);
    layer->SetRect(TRectF(rect));
    SetLayerIndex(layer->Index());
    // SetLayerIndex returns early when the index stays the same, so the rows are refreshed here in
    // any case.
    RunUpdates(Part(TChangePart::Layers));
}

void TImageListDesignerForm::DeleteLayer()
{
    TCustomDestinationItem* d = DestinationItem();
    if (!d || !Layer()) return;
    d->Layers().Delete(FLayerIndex);
    // The following layer moves up into the index and becomes the current one. After deleting the
    // last layer the one before it is taken, and -1 means that none is left.
    FLayerIndex = std::min(FLayerIndex, d->Layers().Count() - 1);
    SetMultiresVisible(false);
    UpdateControls(Part(TChangePart::Layers));
}

void TImageListDesignerForm::MoveLayer(int delta)
{
    TCustomDestinationItem* d = DestinationItem();
    if (!d || !Layer()) return;
    const int to = FLayerIndex + delta;
    if (to < 0 || to >= d->Layers().Count()) return;
    d->Layers().Move(FLayerIndex, to);
    FImages->Change();
    // The moved layer stays the current one.
    FLayerIndex = to;
    RunUpdates(Part(TChangePart::Layers));
}

void TImageListDesignerForm::NewDestination()
{
    QString name;
    QRect rect;
    // Has to come before the new image is created and selected, since it reads the current image
    // and layer.
    CurrentNameAndRect(name, rect);
    TDestinationCollection& images = FImages->Destination();
    TCustomDestinationItem* d;
    const int i = ImageIndex();
    if (i < 0 || i >= images.Count() || i == images.Count() - 1) d = images.Add();
    else d = images.Insert(i + 1);
    TLayer* layer = d->Layers().Add();
    // Set directly and not through SetLayerIndex, because the old image is still the current one
    // here. When SetImageIndex switches over, the index already fits the new image's only layer.
    FLayerIndex = layer->Index();
    SetImageIndex(d->Index());
    layer->SetName(name);
    layer->SetRect(TRectF(rect));
    RunUpdates(Part(TChangePart::Layers) | Part(TChangePart::MultiresEdit));
}

// ---- the embedded editor ------------------------------------------------------------------------------

bool TImageListDesignerForm::MultiresVisible() const { return FMultiresEditor && FMultiresEditor->Visible(); }

// Hiding closes the editor and discards it, so the next showing builds a new one. The factory may
// return null, hence the second check; MultiresVisible then stays false and the calls that depend
// on it do nothing.
void TImageListDesignerForm::SetMultiresVisible(bool visible)
{
    if (!visible) {
        if (FMultiresEditor) FMultiresEditor->Close();
        FMultiresEditor.reset();
        return;
    }
    if (!FMultiresEditor) FMultiresEditor = MakeImageListBitmapEditor(*this);
    if (FMultiresEditor) FMultiresEditor->Show();
}

QRect TImageListDesignerForm::MultiresRectangle() const
{
    // An empty rectangle stands for no visible editor.
    return MultiresVisible() ? FMultiresEditor->SourceRect() : QRect();
}

void TImageListDesignerForm::SetMultiresRectangle(const QRect& rect)
{
    if (MultiresVisible()) FMultiresEditor->SetSourceRect(rect);
}

void TImageListDesignerForm::GotoSourceRect()
{
    if (FMultiresEditor) FMultiresEditor->GotoSourceRect();
}

void TImageListDesignerForm::EditorSourceRectChanged(const QRect& rect)
{
    // During a refresh the rectangle comes from the form itself, so it must not be written back to
    // the layer.
    if (FUpdatingParts & Part(TChangePart::MultiresEdit)) return;
    if (TLayer* layer = Layer()) layer->SetRect(TRectF(rect));
}

void TImageListDesignerForm::EditorModified() { UpdateControls(Part(TChangePart::Source)); }

void TImageListDesignerForm::ShowSourceEditor()
{
    if (!SelectedSource()) return;
    // Must be set before the refresh, as UpdateMultiresEdit reads it to choose between the source
    // and the layer; ShowLayerEditor clears it for the same reason.
    FSourcesActive = true;
    SetMultiresVisible(true);
    RunUpdates(Part(TChangePart::MultiresEdit));
}

void TImageListDesignerForm::ShowLayerEditor()
{
    if (!Layer()) return;
    FSourcesActive = false;
    SetMultiresVisible(true);
    RunUpdates(Part(TChangePart::MultiresEdit));
}

// Points the editor at what is current: the selected source without a rectangle, the layer's
// bitmaps with its rectangle, or, if the layer has no bitmap, just its source's collection. It
// does nothing while the editor is hidden.
void TImageListDesignerForm::UpdateMultiresEdit()
{
    if (!MultiresVisible()) return;
    IImageListBitmapEditor& e = *FMultiresEditor;
    TLayer* layer = nullptr;
    for (TFrameLayer* f : FLayers)
        if (f->Index() == FLayerIndex) layer = f->Layer();
    TCustomSourceItem* source = SelectedSource();
    // If the selected source is the very one the current layer uses, the layer's view is taken
    // even with the sources column active, so its rectangle stays visible.
    const bool sourceMode =
        FSourcesActive && (!source || !layer || source->Name().compare(layer->Name(), Qt::CaseInsensitive) != 0);
    // Read before SetCollection changes the contents, so that Refresh can be given the scale the
    // user had selected.
    const double scale = e.LastSelectedScale();
    TCustomBitmapItem* item = nullptr;
    QSize size;
    if (sourceMode) {
        if (source && FImages->BitmapItemByName(source->Name(), item, size))
            e.SetCollection(&source->MultiResBitmap(), source->Name());
        else e.SetCollection(nullptr, QString());
        e.SetSourceRectVisible(false);
        e.Refresh(scale);
    } else if (layer && FImages->BitmapItemByName(layer->Name(), item, size)) {
        e.SetCollection(item->MultiResBitmap(), layer->Name());
        e.Refresh(scale);
        e.SetSourceRect(rounded(*layer));
        e.SetSourceRectVisible(true);
        e.CenterPreview(rounded(*layer));
    } else {
        // A source that exists but has no bitmap is still handed to the editor. Only a missing
        // layer or source leaves it without a collection. There is no picture for the rectangle to
        // lie on, so it is hidden.
        const int s = layer ? FImages->Source().IndexOf(layer->Name()) : -1;
        if (s >= 0) e.SetCollection(&FImages->Source().Items(s)->MultiResBitmap(), FImages->Source().Items(s)->Name());
        else e.SetCollection(nullptr, QString());
        e.Refresh(scale);
        e.SetSourceRectVisible(false);
    }
}

} // namespace mdce
