// The image-list editor's sources column (inserting, naming, renaming in
// place with the layers following, deleting, moving, clearing design-time
// data, the tile-size edits) and its import and export actions.
#include "DesignHandlers.h"
#include "mdcontroleditors/ZuvImageListDesigner.h"
#include "mdcontroleditors/ZuvImageListTexts.h"

#include "mdformdesigner/ZuvLoomUtils.h"

#include "loom/Dialogs.h"
#include "loom/ExtCtrls.h"
#include "loom/Menus.h"
#include "rtl/Format.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>

namespace mdce {

using Zuv::EArgumentException;
using Zuv::TBitmapCodecManager;
using Zuv::TCustomBitmapItem;
using Zuv::TCustomImageList;
using Zuv::TCustomMultiResBitmap;
using Zuv::TCustomSourceItem;
using Zuv::TLayers;
using Zuv::TSizeKind;
namespace TTransparentColors = Zuv::TTransparentColors;

// ---- sources ------------------------------------------------------------------------------------------

void TImageListDesignerForm::SetDefaultWidth(int value)
{
    FDefaultWidth = value;
    EditWidth->setText(QString::number(value));
}

void TImageListDesignerForm::SetDefaultHeight(int value)
{
    FDefaultHeight = value;
    EditHeight->setText(QString::number(value));
}

// Takes both tile edits over through NewEditValue with default 0 and minimum 0. An empty field
// becomes 0 and is written back as such; text that is not an integer, or a negative one, throws
// EComponentError with the field focused. The width is stored before the height is read, so a bad
// height leaves the new width in force.
void TImageListDesignerForm::applyTileEdits()
{
    FDefaultWidth = NewEditValue(EditWidth, 0, 0);
    FDefaultHeight = NewEditValue(EditHeight, 0, 0);
}

// Looks the source up by the row's text, not by its row number. The result is null when the
// current row is not highlighted or when its text is no longer the name of a source, so callers
// must check it.
TCustomSourceItem* TImageListDesignerForm::SelectedSource() const
{
    QListWidgetItem* item = ListSource->currentItem();
    if (!item || !item->isSelected()) return nullptr;
    const int s = FImages->Source().IndexOf(item->text());
    return s < 0 ? nullptr : FImages->Source().Items(s);
}

// Rebuilds the rows in source order, which SourceCaptionEdited and RenameSource rely on when they
// use a row number as a source index. The selection is restored by name without regard to case;
// after a rename or a deletion the old text is not found, so the caller has to select a row
// itself.
void TImageListDesignerForm::fillSourceList()
{
    const QString selected = ListSource->currentItem() ? ListSource->currentItem()->text() : QString();
    // Marks the item changes that follow as made by code. SourceCaptionEdited raises the same flag
    // around its own setText calls.
    FFillingSources = true;
    ListSource->clear();
    ::TImageList icons;
    icons.Width = icons.Height = 19;
    // Row s takes Image(s) below, so the icons have to come out in source order.
    ZuvLoomUtils::ZUVImageListToLoomImageList(FImages.get(), &icons, true, -1);
    for (int s = 0; s < FImages->Source().Count(); ++s) {
        auto* item = new QListWidgetItem(icons.Image(s), FImages->Source().Items(s)->Name(), ListSource);
        // List widget items are not editable by default; in-place renaming needs this flag.
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        if (!selected.isEmpty() && item->text().compare(selected, Qt::CaseInsensitive) == 0) {
            ListSource->setCurrentItem(item);
            item->setSelected(true);
        }
    }
    FFillingSources = false;
}

// The tile edits are read first, and since that can throw, a bad number leaves the list as it was.
void TImageListDesignerForm::UpdateSource()
{
    applyTileEdits();
    fillSourceList();
    FImages->SetDormant(true);
}

// Adds a source behind the selected one, or at the end when none is selected: with source 2
// selected the new one gets index 3. It takes over the selected source's transparent colour, size
// kind and size, but none of its bitmaps. The result is null while the Source part is being
// updated, and the new source is left selected in the list.
TCustomSourceItem* TImageListDesignerForm::InsertSource()
{
    if (FUpdatingParts & Part(TChangePart::Source)) return nullptr;
    FImages->BeginUpdate();
    // Runs on return and on an exception alike, so BeginUpdate is always paired. The controls are
    // refreshed after EndUpdate, once the list is out of its update block.
    struct End {
        TImageListDesignerForm* f;
        ~End()
        {
            f->FImages->EndUpdate();
            f->RunUpdates(Part(TChangePart::Source) | Part(TChangePart::Layers));
        }
    } end{this};
    GroupSource->setVisible(true);
    TCustomSourceItem* selected = SelectedSource();
    TCustomSourceItem* source = nullptr;
    try {
        if (!selected) {
            source = FImages->Source().Add();
        } else {
            source = FImages->Source().Insert(selected->Index() + 1);
            const TCustomMultiResBitmap& from = selected->MultiResBitmap();
            TCustomMultiResBitmap& to = source->MultiResBitmap();
            to.TransparentColor = from.TransparentColor;
            to.SizeKind = from.SizeKind;
            to.Width = from.Width;
            to.Height = from.Height;
        }
        // Makes sure the new source has at least one bitmap entry, at scale 1.
        if (source->MultiResBitmap().ScaleArray().isEmpty()) source->MultiResBitmap().Add()->SetScale(1);
    } catch (...) {
        // A source that could not be completed is taken out again before the exception goes on, so
        // a failure leaves the collection as it was.
        if (source) FImages->Source().Delete(source->Index());
        throw;
    }
    // While this bit is set, InsertSource, NewSource, DeleteSource and SourceCaptionEdited return
    // at once, so nothing set off by filling and selecting can change the sources. fillSourceList
    // brings the former selection back, hence the separate search for the new name.
    FUpdatingParts |= Part(TChangePart::Source);
    fillSourceList();
    for (int r = 0; r < ListSource->count(); ++r)
        if (ListSource->item(r)->text() == source->Name()) {
            ListSource->setCurrentRow(r);
            ListSource->item(r)->setSelected(true);
        }
    FUpdatingParts &= ~Part(TChangePart::Source);
    return source;
}

// Asks for a name until one is accepted or the user gives up. Cancel or a blank name ends the loop
// with false, "@" and "_" beep and ask again, and a name refused by SetName offers Retry. The
// source keeps its former name when the result is false; removing it then is up to the caller, as
// NewSource does.
bool TImageListDesignerForm::RenameSource(TCustomSourceItem* source)
{
    bool named = false;
    // Lives outside the loop, so that a retry proposes the text just typed and not the source's
    // present name.
    QString name = source->Name();
    for (;;) {
        if (!InputQuery(windowTitle(), StrNewSourceItemName, name) || name.trimmed().isEmpty()) break;
        name = name.trimmed();
        if (name == QLatin1String("@") || name == QLatin1String("_")) {
            kx::MessageBeep();
            continue;
        }
        try {
            source->SetName(name);
        } catch (const EArgumentException& e) {
            if (MessageDlg(e.Message(), mtError, mbRetry | mbCancel) == mrRetry) continue;
            break;
        }
        named = true;
        break;
    }
    int shown = -1;
    for (int r = 0; r < ListSource->count(); ++r)
        if (ListSource->item(r)->text().compare(source->Name(), Qt::CaseInsensitive) == 0) shown = r;
    // The rows still show the old name at this point, so the search above can miss the source. The
    // list is refilled and searched again for the exact new name.
    if (named) {
        fillSourceList();
        for (int r = 0; r < ListSource->count(); ++r)
            if (ListSource->item(r)->text() == source->Name()) shown = r;
    }
    if (named && shown >= 0) {
        ListSource->setCurrentRow(shown);
        ListSource->item(shown)->setSelected(true);
        UpdateControls(Part(TChangePart::Layers));
    } else {
        // Without a new name the row is chosen by the source's index, and the sources column is
        // refreshed as well.
        ListSource->setCurrentRow(source->Index());
        UpdateControls(Part(TChangePart::Source) | Part(TChangePart::Layers));
    }
    return named;
}

// Inserts a source and keeps it only if the user names it and the list finds a bitmap entry under
// that name; otherwise it is deleted again. The update block opened here encloses the one
// InsertSource opens for itself, so both steps fall into one outer block.
void TImageListDesignerForm::NewSource()
{
    if (FUpdatingParts & Part(TChangePart::Source)) return;
    FImages->BeginUpdate();
    struct End {
        TCustomImageList& l;
        ~End() { l.EndUpdate(); }
    } end{*FImages};
    TCustomSourceItem* source = InsertSource();
    if (!source) return;
    try {
        // Set before the name is asked for, so that the refreshes which follow take the selected
        // source and not the current layer.
        FSourcesActive = true;
        TCustomBitmapItem* item = nullptr;
        QSize size;
        if (RenameSource(source) && FImages->BitmapItemByName(source->Name(), item, size)) {
            SetMultiresVisible(true);
            RunUpdates(Part(TChangePart::MultiresEdit));
            return;
        }
        FImages->Source().Delete(source->Index());
        UpdateControls(Part(TChangePart::Source) | Part(TChangePart::Layers) | Part(TChangePart::MultiresEdit));
    } catch (...) {
        FImages->Source().Delete(source->Index());
        throw;
    }
}

// Deletes the selected source after a confirmation. Layers that use its name are left alone; their
// rows then report that there is no such source.
void TImageListDesignerForm::DeleteSource()
{
    if (FUpdatingParts & Part(TChangePart::Source)) return;
    TCustomSourceItem* source = SelectedSource();
    if (!source) return;
    if (MessageDlg(Format(StrYouSureYouWantTo, {source->Name()}), mtConfirmation, mbYesNo) != mrYes) return;
    const int row = ListSource->currentRow();
    // The editor may hold a pointer to this source's bitmap collection, handed over through
    // SetCollection, so it is closed before the source goes.
    SetMultiresVisible(false);
    FImages->Source().Delete(source->Index());
    fillSourceList();
    // Keeps the row number, so the following source becomes the selected one. Deleting row 1 of 4
    // selects row 1 again; deleting row 3 of 4 leaves three rows and gives min(3, 2) = 2. An
    // emptied list gives -1 and no selection.
    const int keep = std::min(row, ListSource->count() - 1);
    if (keep >= 0) {
        ListSource->setCurrentRow(keep);
        ListSource->item(keep)->setSelected(true);
    }
    ListSource->setFocus();
}

// Shifts the selected source by delta places; a target before the first or behind the last source
// is ignored.
void TImageListDesignerForm::MoveSource(int delta)
{
    TCustomSourceItem* source = SelectedSource();
    if (!source) return;
    const int to = source->Index() + delta;
    if (to < 0 || to >= FImages->Source().Count()) return;
    FImages->Source().Move(source->Index(), to);
    FImages->Change();
    RunUpdates(Part(TChangePart::Source));
}

// True as soon as one source has a setting that differs from its default or one bitmap entry
// remembers a file name. The defaults tested here are the values ClearUserInfo writes; the two
// must stay in step, or clearing would not bring this back to false.
bool TImageListDesignerForm::HasDesignInfo() const
{
    for (int s = 0; s < FImages->Source().Count(); ++s) {
        const TCustomMultiResBitmap& m = FImages->Source().Items(s)->MultiResBitmap();
        if (m.TransparentColor != TTransparentColors::None || m.SizeKind != TSizeKind::Custom || m.Width != 0
            || m.Height != 0)
            return true;
        for (int i = 0; i < m.Count(); ++i)
            if (!m.Items(i)->FileName.isEmpty()) return true;
    }
    return false;
}

// Resets the file names, transparent colour, size kind and size of each source, and leaves the
// bitmaps themselves in place. Nothing is asked when there is nothing to clear.
void TImageListDesignerForm::ClearUserInfo()
{
    if (!HasDesignInfo()) return;
    if (MessageDlg(SClearDesignInfo, mtConfirmation, mbYesNo) != mrYes) return;
    FImages->BeginUpdate();
    for (int s = FImages->Source().Count() - 1; s >= 0; --s) {
        TCustomMultiResBitmap& m = FImages->Source().Items(s)->MultiResBitmap();
        for (int i = 0; i < m.Count(); ++i) m.Items(i)->FileName.clear();
        m.TransparentColor = TTransparentColors::None;
        m.SizeKind = TSizeKind::Custom;
        m.Width = m.Height = 0;
    }
    FImages->Change();
    FImages->EndUpdate();
    FEditState = TEditState::Changed;
    UpdateControls(Part(TChangePart::MultiresEdit));
}

// Layers refer to a source only by its name, so they have to follow when it changes, or they would
// point at no source. Names are compared without regard to case, so a layer "icon" also follows a
// source "Icon".
void TImageListDesignerForm::renameLayers(const QString& from, const QString& to)
{
    FImages->BeginUpdate();
    for (int d = 0; d < FImages->Destination().Count(); ++d) {
        TLayers& layers = FImages->Destination().Items(d)->Layers();
        for (int l = 0; l < layers.Count(); ++l)
            if (layers.Items(l)->Name().compare(from, Qt::CaseInsensitive) == 0) layers.Items(l)->SetName(to);
    }
    FImages->EndUpdate();
}

// Takes over a caption typed into the list; the row number serves as the source index. A refused
// name puts the old caption back and returns false. Only after SetName has accepted the name are
// the layers and the embedded editor brought into line.
bool TImageListDesignerForm::SourceCaptionEdited(int row, const QString& text)
{
    if ((FUpdatingParts & Part(TChangePart::Source)) || row < 0 || row >= FImages->Source().Count()) return false;
    TCustomSourceItem* source = FImages->Source().Items(row);
    const QString old = source->Name();
    const auto restore = [&] {
        FFillingSources = true;
        ListSource->item(row)->setText(old);
        FFillingSources = false;
    };
    const QString name = text.trimmed();
    if (name.isEmpty() || name == QLatin1String("@") || name == QLatin1String("_")) {
        restore();
        kx::MessageBeep();
        return false;
    }
    try {
        source->SetName(name);
    } catch (const Exception& e) {
        restore();
        MessageDlg(e.Message(), mtError, mbOK);
        return false;
    }
    // Shows the name the source now really has, which differs from the typed text when that had
    // blanks around it.
    FFillingSources = true;
    ListSource->item(row)->setText(source->Name());
    FFillingSources = false;
    renameLayers(old, source->Name());
    // The editor is given the name along with the bitmaps, so it is handed both again to show the
    // new one.
    if (MultiresVisible()) FMultiresEditor->SetCollection(&source->MultiResBitmap(), source->Name());
    return true;
}

// ---- import and export --------------------------------------------------------------------------------

void TImageListDesignerForm::AddFiles(const QStringList& files)
{
    // Several files go through the batch import, which asks no questions here. A single file is
    // appended behind the last image with the questions of AddImages, and its folder becomes the
    // starting folder for the next Add dialog.
    if (files.size() > 1) {
        AddListOfFiles(files);
    } else if (files.size() == 1) {
        FDefaultDir = QFileInfo(files[0]).absolutePath() + QLatin1Char('/');
        AddImages(files[0], FImages->Count());
    }
}

// Imports one file at the given image position and answers the importer's questions with dialogs.
// The result is the index of the last image added, which is then selected, or a negative value,
// after which only the controls are refreshed.
int TImageListDesignerForm::AddImages(const QString& fileName, int index)
{
    TImportQuestions q;
    // The list argument can be ignored: InsertSource works on FImages, the same list that is
    // passed to AddImageFile below.
    q.InsertSource = [this](TCustomImageList&) { return InsertSource(); };
    q.AskName = [this](TCustomSourceItem& source) {
        ListSource->setFocus();
        FSourcesActive = true;
        return RenameSource(&source);
    };
    q.AskDivide = [](const QString& file, int n) {
        return MessageDlg(Format(SImageListDivide, {file, n}), mtConfirmation, mbYesNo) == mrYes;
    };
    q.AskScale = [](int w, int h, float s) {
        // The scale is shown with three decimals, so 1.5 reads 1.500.
        return MessageDlg(Format(SScaleQuestion, {QStringLiteral("%1 × %2").arg(w).arg(h), QString::number(s, 'f', 3)}),
                          mtConfirmation, mbYesNo)
               == mrYes;
    };
    const int last = AddImageFile(*FImages, fileName, index, Tile(), q);
    if (last < 0) {
        UpdateControls(Part(TChangePart::Source) | Part(TChangePart::Layers) | Part(TChangePart::MultiresEdit));
        return last;
    }
    RunUpdates(Part(TChangePart::Source));
    SetImageIndex(last);
    UpdateControls(Part(TChangePart::MultiresEdit));
    return last;
}

TImportCounters TImageListDesignerForm::AddListOfFiles(QStringList files)
{
    if (files.isEmpty()) return {};
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Takes the wait cursor off again on each way out, an exception from the import included.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    const TImportCounters c = ImportFiles(*FImages, files, Tile());
    UpdateControls(Part(TChangePart::Source));
    MessageDlg(ImportReport(c), mtInformation, mbOK);
    return c;
}

void TImageListDesignerForm::LoadFromFolder(const QString& folder)
{
    // Remembered even if the folder holds no images; AddListOfFiles then returns at once without a
    // report.
    FSourceFolder = folder;
    AddListOfFiles(ImageFilesOfFolder(folder));
}

void TImageListDesignerForm::ExportTo(const QString& fileName)
{
    FDefaultExportDir = QFileInfo(fileName).absolutePath();
    ExportImages(*FImages, Tile(), fileName);
}

void TImageListDesignerForm::ExecuteAdd()
{
    ::TOpenDialog dialog;
    dialog.Title = SAddImagesTitle;
    dialog.InitialDir = QDir(FDefaultDir).exists() ? FDefaultDir : PicturesFolder();
    dialog.Filter = TBitmapCodecManager::GetFilterString();
    dialog.AllowMultiSelect = true;
    if (dialog.Execute()) {
        // Falls back to the single file name when the dialog fills no list, so AddFiles gets at
        // least one entry.
        AddFiles(dialog.Files.isEmpty() ? QStringList{dialog.FileName} : dialog.Files);
    } else if (MultiresVisible()) {
        if (!Layer()) ListSource->setFocus();
        UpdateControls(Part(TChangePart::MultiresEdit));
    }
}

void TImageListDesignerForm::ExecuteExport()
{
    // The state of the save action decides whether there is something to export, so a call from
    // elsewhere obeys the same condition.
    if (!FileSaveAs1->isEnabled()) return;
    ::TSaveDialog dialog;
    dialog.Title = SExportImagesTitle;
    dialog.InitialDir = QDir(FDefaultExportDir).exists() ? FDefaultExportDir : PicturesFolder();
    dialog.Filter = TBitmapCodecManager::GetFilterString();
    dialog.DefaultExt = QStringLiteral("png");
    if (dialog.Execute()) ExportTo(dialog.FileName);
}

void TImageListDesignerForm::ExecuteLoadFromFolder()
{
    // Goes in as the folder to start from and comes back as the one chosen.
    QString folder = QDir(FSourceFolder).exists() ? FSourceFolder : PicturesFolder();
    if (SelectDirectory(QStringLiteral("Select a folder containing image files. File names should be like "
                                       "\"File_Name_16.png\""),
                        QString(), folder))
        LoadFromFolder(folder);
}

} // namespace mdce
