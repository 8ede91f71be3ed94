// The multi-resolution bitmap editor's commands: add, delete, fill all
// from one file, apply, finish, fixed; the size bar; dropped files.
#include "mdcontroleditors/ZuvMultiResBitmapEdit.h"

#include "loom/Dialogs.h"
#include "loom/ExceptionHandler.h"
#include "rtl/SysUtils.h"

#include <QAction>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

// Qt keeps override cursors on a stack, so each instance must undo exactly its own push. Tying
// that to scope restores the pointer even when a load throws, as in actRefreshExecute.
struct WaitCursor {
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

// The size of a picture file from its header; empty for a file that is
// no picture or one larger than the codec manager reads.
QSize headerSize(const QString& file)
{
    const Zuv::TSizeF s = Zuv::TBitmapCodecManager::GetImageSize(file);
    const int w = int(s.width()), h = int(s.height());
    // The fractional size is cut to whole pixels first, so a side below one pixel counts as zero.
    // Callers need just one test: an empty result means the file is not to be used.
    if (w <= 0 || h <= 0 || w > Zuv::TBitmapCodecManager::MaxImageSide || h > Zuv::TBitmapCodecManager::MaxImageSide)
        return {};
    return QSize(w, h);
}

} // namespace

namespace ZuvMultiResBitmapEdit {

// Each pair holds an index into the given list and a scale relative to the smallest accepted
// picture, in rising order of scale. Sizes 100x50, 200x100 and 50x25 first get 1, 2 and 0.5, and
// come back as (2, 1), (0, 2), (1, 4). Skipped sizes leave the other indexes unchanged, so callers
// can look up the file names with them.
QList<QPair<int, double>> DropScales(const QList<QSize>& sizes)
{
    QList<QPair<int, double>> out;
    QSize base;
    for (int i = 0; i < sizes.size(); ++i) {
        const QSize s = sizes[i];
        if (s.width() <= 0 || s.height() <= 0) continue;
        // The first usable size becomes the yardstick for the rest. Which size that is depends on
        // the order of the list, and the later pass removes the dependence from the scales.
        if (!base.isValid() || base.isEmpty()) {
            base = s;
            out.append({i, 1.0});
            continue;
        }
        const double scale = double(s.width()) / base.width();
        // A picture is accepted only if its sides grow by the same factor. Against a 100x100 base,
        // 150x150 gives 1.5 twice and stays, while 150x151 gives 1.5 and 1.51 and is left out.
        if (std::abs(double(s.height()) / base.height() - scale) <= 0.0001) out.append({i, scale});
    }
    const auto byScale = [](const QPair<int, double>& a, const QPair<int, double>& b) { return a.second < b.second; };
    std::stable_sort(out.begin(), out.end(), byScale);
    if (!out.isEmpty() && std::abs(out.first().second - 1) > 0.0001) {
        const double smallest = out.first().second;
        // Dividing by the smallest makes the lowest scale exactly 1. Rounding to three decimals
        // removes division noise: 30x30 followed by 20x20 gives 1 and 0.6667, which become 1.5 and
        // 1.
        for (auto& e : out) e.second = std::round(e.second / smallest * 1000) / 1000;
        std::stable_sort(out.begin(), out.end(), byScale);
    }
    return out;
}

} // namespace ZuvMultiResBitmapEdit

using namespace ZuvMultiResBitmapEdit;

void TMultiResBitmapForm::UpdateActions()
{
    const bool has = FCollection != nullptr;
    actAdd->setEnabled(has && !FCollection->Fixed());
    // Delete stays available for a fixed collection, because there actDeleteExecute empties the
    // item instead of removing it.
    actDelete->setEnabled(has && ItemIndex() >= 0);
    FileOpen1->setEnabled(has);
    bool named = false;
    // One row with a file name that is not blank is enough to enable Apply, since applying loads
    // pictures from the named files.
    for (TBitmapItemFrame* row : FFrames)
        if (Zuv::TCustomBitmapItem* item = ItemByFrame(row); item && !item->FileName.trimmed().isEmpty()) named = true;
    actRefresh->setEnabled(named);
    actApplyAndClose->setEnabled(has);
    actLock->setEnabled(has && FCollection->Component());
    // The check mark is taken from the collection and not from the click, so it is right again
    // after a toggle that did not go through.
    actLock->setChecked(has && FCollection->Fixed());
    actPreview->setChecked(paneShown());
}

void TMultiResBitmapForm::actAddExecute()
{
    if (!FCollection || FCollection->Fixed()) return;
    Zuv::TCustomBitmapItem* item = FCollection->Add();
    // The row must exist before it can be selected, so the rebuild runs at once here instead of
    // through the timer.
    CollectionChanged();
    Modified();
    if (TBitmapItemFrame* row = FrameByItem(item)) {
        row->SetSelected(true);
        // Both boxes are offered the focus in turn and the last usable one keeps it. That is the
        // scale box if it can be edited, otherwise the file name box.
        for (TMaskEdit* box : {row->edFileName, row->meScale})
            if (box->isVisible() && box->isEnabled() && !box->isReadOnly()) box->setFocus();
    }
    MultiresModified();
}

void TMultiResBitmapForm::actDeleteExecute()
{
    Zuv::TCustomBitmapItem* item = selectedItem();
    if (!FCollection || !item) return;
    // A fixed collection keeps its set of items, so the picture and file name are emptied and the
    // item itself remains.
    if (FCollection->Fixed()) {
        item->SetBitmap(Zuv::TBitmap(0, 0));
        item->FileName.clear();
    } else {
        TBitmapItemFrame* row = FrameByItem(item);
        const int i = int(FFrames.indexOf(row));
        // The neighbour is picked before the item goes: the following row, or the previous one for
        // the last row. With three rows, deleting index 1 selects index 2, and deleting index 2
        // selects index 1. The order is that of FFrames, which can differ from the order by scale
        // on screen.
        TBitmapItemFrame* next = i + 1 < FFrames.size() ? FFrames[i + 1] : (i > 0 ? FFrames[i - 1] : nullptr);
        FCollection->Delete(item->Index());
        // The row lets go of the deleted item, which marks it as spare for the CollectionChanged
        // call below. That call also restores the selection made on the next line.
        row->SetItem(nullptr);
        if (next) next->SetSelected(true);
    }
    // With the last item gone there is no row left to select, so the designer is pointed at the
    // collection itself and does not keep a selection of the deleted item.
    if (FCollection->Count() == 0 && Designer()) {
        const IPtr<IDesignerSelections> list = CreateSelectionList();
        list->Add(FCollection);
        Designer()->SetSelections(list);
    }
    Modified();
    CollectionChanged();
    // The cached image is dropped and the box repainted, so nothing of the deleted picture stays
    // on screen.
    FLoomBitmap = QImage();
    PreviewPaintBox->update();
    MultiresModified();
}

void TMultiResBitmapForm::actLockExecute()
{
    if (!FCollection || !FCollection->Component()) return;
    FCollection->SetFixed(!FCollection->Fixed());
    CollectionChanged();
    Modified();
}

// Applies each row in turn, then fits the source rectangle to the new picture size and rebuilds
// the rows. DropFiles ends here as well, after it has entered the file names.
void TMultiResBitmapForm::actRefreshExecute()
{
    // Taking the focus away lets a box with a pending entry finish its exit handling before the
    // rows are applied.
    if (QWidget* f = focusWidget()) f->clearFocus();
    WaitCursor wait;
    // These are the width and height ratios of the new picture to the old one. The value -1 means
    // that no row with a picture has been measured yet.
    double p = -1, q = -1;
    // Shared by the normal and the failing path, so rows applied before an error are still shown
    // and reported to the designer.
    const auto finish = [&] {
        // The rectangle follows the picture when its size changes. Going from 100x50 to 200x100
        // gives 2 and 2, so a rectangle at (10, 5) of 20x10 moves to (20, 10) with 40x20. If the
        // picture vanished, both ratios are 0 and the rectangle stays as it is.
        if ((p > 0 && std::abs(p - 1) > 0.0001) || (q > 0 && std::abs(q - 1) > 0.0001)) {
            const QRect r = FSourceRect;
            SetSourceRect(QRect(int(std::lround(r.left() * p)), int(std::lround(r.top() * q)),
                                int(std::lround(r.width() * p)), int(std::lround(r.height() * q))));
        }
        CollectionChanged();
        Modified();
    };
    try {
        // The loop walks a copy of the list, because applying a row can call back into the form
        // while the loop is running.
        for (TBitmapItemFrame* row : QList<TBitmapItemFrame*>(FFrames)) {
            Zuv::TCustomBitmapItem* item = ItemByFrame(row);
            const QSize before = item ? QSize(item->Width(), item->Height()) : QSize();
            row->Apply();
            const QSize after = item ? QSize(item->Width(), item->Height()) : QSize();
            // Only the first row that had a picture before is measured, and its ratios stand for
            // the whole set.
            if (p < 0 && before.width() > 0 && before.height() > 0) {
                p = double(after.width()) / before.width();
                q = double(after.height()) / before.height();
            }
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    MultiresModified();
}

void TMultiResBitmapForm::FileOpen1BeforeExecute()
{
    if (QWidget* f = focusWidget()) f->clearFocus();
    if (!FCollection) return;
    // The largest scale is the one the chosen file will match pixel for pixel, so FileOpen1Accept
    // needs it to work out the logical size.
    FMaxScale = 0;
    for (int i = 0; i < FCollection->Count(); ++i) FMaxScale = std::max(FMaxScale, FCollection->Items(i)->Scale());
    // An empty collection gets one item, so that the file has something to fill, and its row is
    // built right away.
    if (FCollection->Count() == 0) {
        FMaxScale = FCollection->Add()->Scale();
        RefreshImmediately();
    }
}

void TMultiResBitmapForm::FileOpen1Execute()
{
    if (!FCollection) return;
    FileOpen1BeforeExecute();
    // Key 0 holds the folder of the last fill of the whole set, while the rows use their own scale
    // as key. If it is unset, the folder comes from the item with the largest scale, then from the
    // first item that has a file name.
    QString dir = FInitialDirs.value(0);
    if (dir.isEmpty())
        if (Zuv::TCustomBitmapItem* item = FCollection->ItemByScale(FMaxScale, true, true);
            item && !item->FileName.isEmpty())
            dir = QFileInfo(item->FileName).absolutePath();
    for (int i = 0; dir.isEmpty() && i < FCollection->Count(); ++i)
        if (!FCollection->Items(i)->FileName.isEmpty()) dir = QFileInfo(FCollection->Items(i)->FileName).absolutePath();
    TOpenDialog dialog;
    if (!dir.isEmpty()) dialog.InitialDir = dir;
    dialog.Filter = Zuv::TBitmapCodecManager::GetFilterString();
    if (dialog.Execute()) FileOpen1Accept(dialog.FileName);
}

void TMultiResBitmapForm::FileOpen1Accept(const QString& fileName)
{
    // FMaxScale is a divisor below, so FileOpen1BeforeExecute has to run first and find a positive
    // scale.
    if (!FCollection || FMaxScale <= 0) return;
    const QSize size = headerSize(fileName);
    // A file without a usable size is refused before anything in the collection has changed.
    if (size.isEmpty()) return;
    FInitialDirs.insert(0, QFileInfo(fileName).absolutePath());
    // The logical size is the pixel size divided by the largest scale. A 300x150 file with a
    // largest scale of 3 gives 100x50.
    FCollection->Width = qint16(std::lround(size.width() / FMaxScale));
    FCollection->Height = qint16(std::lround(size.height() / FMaxScale));
    const Zuv::TSizeKind kind = FCollection->SizeKind;
    {
        WaitCursor wait;
        // A kind other than Default is switched to Custom for the fill, so that the size just
        // stored is the one in force. The saved kind is put back after the rows are rebuilt.
        if (kind != Zuv::TSizeKind::Default) FCollection->SizeKind = Zuv::TSizeKind::Custom;
        for (int i = 0; i < FCollection->Count(); ++i) {
            Zuv::TCustomBitmapItem* item = FCollection->Items(i);
            const QString keep = item->FileName;
            // The name has to be set first, because CreateBitmapFromFile takes no argument and
            // works from the item.
            item->FileName = fileName;
            std::unique_ptr<Zuv::TBitmap> bitmap;
            try {
                bitmap = item->CreateBitmapFromFile();
            } catch (const Exception&) {
                // A failed load is treated like a missing bitmap: this item ends up empty and
                // without a file name, and the loop goes on to the next one.
                bitmap.reset();
            }
            if (bitmap) {
                item->SetBitmap(*bitmap);
            } else {
                item->SetBitmap(Zuv::TBitmap(0, 0));
                item->FileName.clear();
            }
        }
        CollectionChanged();
        Modified();
    }
    FCollection->SizeKind = kind;
    // The rebuild above ran while the temporary kind could still be set, so the size bar is filled
    // again from the restored one.
    UpdateControls();
    MultiresModified();
}

void TMultiResBitmapForm::actApplyAndCloseExecute()
{
    const TModalResult answer = MessageDlg(SClearDesignInfo, mtConfirmation, mbYesNoCancel);
    // No closes the window without clearing anything, while Cancel or dismissing the question
    // leaves the editor open.
    if (answer != mrYes && answer != mrNo) return;
    if (answer == mrYes && FCollection) {
        // The file names go but the bitmaps stay, so the pictures no longer depend on the files
        // they came from.
        for (int i = 0; i < FCollection->Count(); ++i) FCollection->Items(i)->FileName.clear();
        FCollection->TransparentColor = Zuv::TTransparentColors::None;
        FCollection->SizeKind = Zuv::TSizeKind::Custom;
        FCollection->Width = 0;
        FCollection->Height = 0;
    }
    // The selection moves from the collection's items to the component that owns them. A failure
    // here is shown to the user and does not keep the window from closing.
    if (FComponent && Designer()) try {
            const IPtr<IDesignerSelections> list = CreateSelectionList();
            list->Add(FComponent.data());
            Designer()->SetSelections(list);
            Designer()->Modified();
        } catch (const std::exception& e) {
            kx::HandleException(e);
        }
    close();
}

// ---- the size bar -------------------------------------------------------------------------------------------

void TMultiResBitmapForm::applySizeText(TMaskEdit* box, bool width)
{
    QString text = box->text().trimmed();
    // UpdateControls disables the boxes unless the kind is Custom, so a default size that is
    // merely displayed is never written into Width or Height. An empty entry brings back the
    // stored value.
    if (text.isEmpty() || !FCollection || box->isReadOnly() || !box->isEnabled()) {
        UpdateControls();
        return;
    }
    // Spaces between digits are accepted, so "1 024" is read as 1024.
    text.remove(QLatin1Char(' '));
    int value = 0;
    try {
        value = qint16(StrToInt(text));
    } catch (const Exception& e) {
        // The stored value is back in the box before the error is raised, so the bad text does not
        // linger and fail again on the next exit.
        UpdateControls();
        throw EComponentError(e.Message());
    }
    int& field = width ? FCollection->Width : FCollection->Height;
    // Leaving a box without changing its number must not mark the design as modified.
    if (field != value) {
        field = value;
        Modified();
    }
    UpdateControls();
}

void TMultiResBitmapForm::UpdateWidth() { applySizeText(meWidth, true); }
void TMultiResBitmapForm::UpdateHeight() { applySizeText(meHeight, false); }

void TMultiResBitmapForm::SizeKindChange()
{
    // The combo box index doubles as the value of TSizeKind, so the entries added in buildForm
    // must keep the order of that type.
    if (!FCollection || cbSizeKind->currentIndex() == int(FCollection->SizeKind)) return;
    FCollection->SizeKind = Zuv::TSizeKind(cbSizeKind->currentIndex());
    UpdateControls();
    Modified();
}

void TMultiResBitmapForm::ColorChange()
{
    // The comparison also ends the round trip when UpdateControls writes the collection's own
    // colour back into the box.
    if (!FCollection || cbColor->Selected() == FCollection->TransparentColor) return;
    FCollection->TransparentColor = cbColor->Selected();
    Modified();
    UpdateControls();
}

// Shares out the room that the labels and size boxes leave. With a width of 560, margins of 4 and
// 4, spacing 6 and 300 taken, 252 remain: the kind box gets 252 / 2 - 6 = 120, and the colour box
// gets 252 - 126 - 6 = 120. Neither box goes below 64.
void TMultiResBitmapForm::UpdatecbColor()
{
    const int spacing = pSize->layout() ? pSize->layout()->spacing() : 0;
    FColorWidth = 0;
    // isHidden asks whether a widget was hidden itself, so the sum is also right while the window
    // is not yet on screen.
    for (QWidget* w : std::initializer_list<QWidget*>{lColor, lWidth, meWidth, lHeight, meHeight})
        if (!w->isHidden()) FColorWidth += w->sizeHint().width() + spacing;
    if (FColorWidth < 1) return;
    const QMargins m = pSize->layout() ? pSize->layout()->contentsMargins() : QMargins();
    int rest = pSize->width() - m.left() - m.right() - FColorWidth;
    const int kind = std::max(64, std::min(160, rest / 2 - spacing));
    cbSizeKind->setFixedWidth(kind);
    rest -= kind + spacing;
    cbColor->setFixedWidth(std::max(64, std::min(200, rest - spacing)));
}

// ---- dropped files ------------------------------------------------------------------------------------------

void TMultiResBitmapForm::dragEnterEvent(QDragEnterEvent* e)
{
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void TMultiResBitmapForm::dropEvent(QDropEvent* e)
{
    QStringList files;
    for (const QUrl& url : e->mimeData()->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    // Errors are shown here because exceptions must not pass through Qt's event dispatch.
    try {
        DropFiles(files, e->position().toPoint());
    } catch (const std::exception& error) {
        kx::HandleException(error);
    }
    e->acceptProposedAction();
}

void TMultiResBitmapForm::DropFiles(const QStringList& files, const QPoint& position)
{
    if (!FCollection || FCollection->Fixed()) return;
    QList<QSize> sizes;
    for (const QString& f : files) sizes << headerSize(f);
    const QList<QPair<int, double>> accepted = DropScales(sizes);
    // A single usable picture is meant for the row under the pointer, whatever its scale. If it
    // lands beside the rows, nothing happens. In an editor without rows it falls through and
    // creates an item of scale 1.
    if (accepted.size() == 1 && FrameCount() > 0) {
        // childAt returns the innermost widget, such as an edit box, so the parents are climbed
        // until a row is reached.
        QWidget* w = childAt(position);
        while (w && !dynamic_cast<TBitmapItemFrame*>(w)) w = w->parentWidget();
        if (auto* row = dynamic_cast<TBitmapItemFrame*>(w)) {
            row->edFileName->setText(files[accepted.first().first]);
            row->Apply();
        }
        return;
    }
    for (const auto& [index, scale] : accepted) {
        Zuv::TCustomBitmapItem* item = FCollection->ItemByScale(scale, true, true);
        if (!item) {
            item = FCollection->Add();
            try {
                item->SetScale(scale);
            } catch (const Exception&) {
                // If the collection refuses the scale, the item just added is taken out again and
                // the file is skipped.
                FCollection->Delete(item->Index());
                continue;
            }
        }
        item->FileName = files[index];
    }
    // actRefreshExecute works on rows, so the rows for newly added items have to be built before
    // it loads the files.
    CollectionChanged();
    actRefreshExecute();
}
