// The translator object of a format and the base of the file-type
// plug-ins: extensions, bitmaps, search settings, the form's services, bulk
// operations over files and the search in one file.
#include "translationkernel/PolyxTranslatorForm.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxGridColor.h"
#include "translationkernel/PolyxSearchResults.h"

#include "loom/Fonts.h"

#include <QFile>
#include <QFileInfo>
#include <QLayout>
#include <QListWidget>
#include <QLocale>

#include <memory>

TPolyxTranslator::TPolyxTranslator() = default;
TPolyxTranslator::~TPolyxTranslator() = default;

namespace polyxbasefiletype {

// Returns a null image when instance is empty or no usable file is found, which makeVariants
// accepts. The .png file is tried before the .bmp file, and the result has 32-bit pixels with
// alpha whatever the file held.
QImage loadPicture(const QString& instance, const QString& name)
{
    if (instance.isEmpty()) return {};
    for (const char* ext : {".png", ".bmp"}) {
        const QString path = instance + QLatin1Char('/') + name + QString::fromLatin1(ext);
        if (QFileInfo::exists(path)) {
            QImage image(path);
            // A file that exists but cannot be decoded does not end the search; the next extension
            // is still tried.
            if (!image.isNull()) return image.convertToFormat(QImage::Format_ARGB32);
        }
    }
    return {};
}

// Fills one picture set: 0 is the picture as loaded, 1 is coloured for untranslated and 2 for
// auto-translated items. The colours are read from the scheme at this moment, so a later scheme
// change does not reach bitmaps already made.
void makeVariants(TPolyxBitmap (&bitmaps)[3], const QImage& picture)
{
    bitmaps[0].Bitmap = picture;
    bitmaps[1].Bitmap = picture;
    bitmaps[2].Bitmap = picture;
    if (!picture.isNull()) {
        const QColor untranslated = ColorToQColor(PolyxSchemeColor(iclUntranslatedItemColor));
        const QColor autoTranslated = ColorToQColor(PolyxSchemeColor(iclAuto_TranslatedItemColor));
        ColorBitmap(bitmaps[1].Bitmap, untranslated.rgb());
        ColorBitmap(bitmaps[2].Bitmap, autoTranslated.rgb());
    }
    for (auto& b : bitmaps) b.Index = -1;
}

} // namespace polyxbasefiletype

using namespace polyxbasefiletype;

TPolyxBaseFileType::TPolyxBaseFileType(const QString& name, const QString& ext, const QString& text,
                                       TPolyxTranslator* translator, const QString& instance,
                                       const IPtr<IPolyxTranslatorUpdater>& updater)
    : FName(name), FDesc(text), FTranslator(translator), FUpdater(updater)
{
    const QLocale locale;
    // An ext of "rc;dlg" is stored as "RC" and "DLG". An empty ext still adds one empty entry,
    // because split keeps empty parts.
    for (const QString& part : ext.split(QLatin1Char(';'))) FExts.Add(locale.toUpper(part));
    makeVariants(FFileBitmap, loadPicture(instance, QStringLiteral("FILEBITMAP")));
    makeVariants(FKindBitmap, loadPicture(instance, QStringLiteral("KINDBITMAP")));
}

TPolyxBaseFileType::~TPolyxBaseFileType() = default;

// Null without a translator; the methods below that forward to the form then do nothing.
TPolyxTranslatorForm* TPolyxBaseFileType::GetForm() { return FTranslator ? FTranslator->GetForm() : nullptr; }

QString TPolyxBaseFileType::GetSubKey() { return FTranslator ? FTranslator->TranslatorSubKey() : QString(); }

// Valid indexes are 0 to 2, in the order makeVariants fills them. The pointer leads into this
// object's own array and must not be kept longer than the object.
PPolyxBitmap TPolyxBaseFileType::GetFileBitmap(int index)
{
    return index >= 0 && index < 3 ? &FFileBitmap[index] : nullptr;
}

PPolyxBitmap TPolyxBaseFileType::GetKindBitmap(int index)
{
    return index >= 0 && index < 3 ? &FKindBitmap[index] : nullptr;
}

std::int32_t TPolyxBaseFileType::GetTranslatorCount()
{
    if (!FUpdater) return 0;
    // Getter and setter share one updater call: the getter passes -1, the setter the new count.
    std::int32_t count = -1;
    return FUpdater->GetTranslatorCount(count);
}

void TPolyxBaseFileType::SetTranslatorCount(std::int32_t value)
{
    if (FUpdater) FUpdater->GetTranslatorCount(value);
}

void TPolyxBaseFileType::ChangeSize(void* sender)
{
    if (TPolyxTranslatorForm* form = GetForm()) form->ChangeSize(sender);
}

void TPolyxBaseFileType::Edit(const QString& fileName)
{
    TPolyxTranslatorForm* form = GetForm();
    if (!form) return;
    // The form is moved only when it sits under another parent, so editing a second file does not
    // add it to the panel's layout again.
    if (QWidget* panel = GlobalParentPanel(); panel && form->parentWidget() != panel) {
        form->setParent(panel);
        if (panel->layout()) panel->layout()->addWidget(form);
    }
    form->EditFile(fileName);
    form->FormShow();
}

QString TPolyxBaseFileType::FormatItem(const QString& text, void*) { return QStringLiteral("{%1}\r\n").arg(text); }

void TPolyxBaseFileType::Idle(void* sender, bool& done)
{
    if (TPolyxTranslatorForm* form = GetForm()) form->Idle(sender, done);
}

void TPolyxBaseFileType::LoadFile(const QString& fileName, int column, int row)
{
    if (TPolyxTranslatorForm* form = GetForm()) form->LoadFromFile(fileName, column, row);
}

void TPolyxBaseFileType::List(TListEventType eventType, const QStringList& files, PPolyxListRequestData data,
                              const TCallBackFunc& callBack)
{
    if (!FTranslator) return;
    TPolyxTranslatorMgrClass cls = FTranslator->GetMgrClass();
    for (const QString& file : files) {
        // Owns only a manager created here, which is destroyed at the end of the pass. One
        // returned by FindMgr is borrowed and must not be deleted.
        std::unique_ptr<TPolyxTranslatorMgr> owned;
        TPolyxTranslatorMgr* mgr = FindMgr(file);
        if (!mgr) {
            owned.reset(cls->Create(file, true));
            mgr = owned.get();
        }
        // Asked before the operation runs. A false answer ends the whole run: this file and the
        // rest stay untouched, while files already handled keep their changes.
        if (callBack && !callBack(file, data ? data->Data : nullptr)) return;
        // Untyped; what it must point to depends on eventType, as the casts below show. The
        // operations that need it are skipped when it is null.
        void* user = data ? data->UserData : nullptr;
        switch (eventType) {
        case lePurge: mgr->Purge(); break;
        case leEggBuild: mgr->EggBuild(); break;
        case leMakeDictionary: {
            if (!user) break;
            const QString dictionary = *static_cast<const QString*>(user);
            TStringList list;
            // The dictionary is loaded and saved once per file, so entries add up: the second file
            // starts from what the first one saved.
            if (QFileInfo::exists(dictionary)) list.LoadFromFile(dictionary);
            auto save = [&] { list.SaveToFile(dictionary); };
            // What was collected before an exception is still written to disk, and the exception
            // then goes on to the caller.
            try {
                mgr->MakeDictionary(list);
            } catch (...) {
                save();
                throw;
            }
            save();
            break;
        }
        case leAddToRepository:
            if (user) mgr->AddToRepository(*static_cast<const TPolyxAddToRepositoryData*>(user));
            break;
        case leGetFromRepository:
            if (user) mgr->GetFromRepository(*static_cast<const TPolyxGetFromRepositoryData*>(user));
            break;
        case leChangeStatus:
            if (user) mgr->ChangeStatus(*static_cast<const TPolyxChangeStatusData*>(user));
            break;
        case leRecreateXlat: mgr->RecreateXlat(); break;
        case leNone: break;
        }
    }
}

void TPolyxBaseFileType::Search(const TSearchInfo& info, const QString& text, bool caseSensitive, bool wholeWords,
                                bool ignorePickLetters, const TSearchFoundEvent& found)
{
    if (!FTranslator) return;
    TPolyxTranslatorMgrClass cls = FTranslator->GetMgrClass();
    const QString notes = cls->FileNameToNoteName(info.FileName);
    // A file without a notes file has nothing to search, so the call returns before a manager is
    // created.
    if (!QFileInfo::exists(notes)) return;
    std::unique_ptr<TPolyxTranslatorMgr> owned;
    TPolyxTranslatorMgr* mgr = FindMgr(info.FileName);
    // A found manager is used only if its file name matches exactly; otherwise a temporary one is
    // created and lives until the end of this call.
    if (!mgr || mgr->FileName() != info.FileName) {
        owned.reset(cls->Create(info.FileName, true));
        mgr = owned.get();
    }
    TPolyxSearchSettings& s = mgr->SearchSettings();
    s.Lines->Clear();
    s.Columns = TPolyxAllColIds();
    int entry = 0;
    const int entries = info.ListBox ? info.ListBox->count() : 0;
    // Walks ids and list entries together, so the entries must stand in ascending id order. If ids
    // 0, 1 and 2 have the captions A, B and C and the list shows A and C, id 0 takes entry 0, id 1
    // matches nothing and id 2 takes entry 1. An entry that matches no caption blocks those after
    // it.
    for (int id = 0; id <= 15 && entry < entries; ++id) {
        const TColInfo ci = GetColumnInfo(TPolyxAllColId(id));
        const QListWidgetItem* it = info.ListBox->item(entry);
        if (ci.Caption.compare(it->text(), Qt::CaseInsensitive) != 0) continue;
        if (it->checkState() == Qt::Checked) s.Columns.include(TPolyxAllColId(id));
        ++entry;
    }
    s.Pattern = text;
    s.CaseSensitive = caseSensitive;
    s.WholeWordsOnly = wholeWords;
    s.IgnorePickLetters = ignorePickLetters;
    s.PatternLCID = info.PatternLCID;
    mgr->InitSearchLocale();
    mgr->OnSearchFound = found;
    // Runs on success and on failure. A borrowed manager outlives this call, so the handler must
    // not stay set, and each BeginUpdate needs its EndUpdate.
    auto end = [&] {
        mgr->OnSearchFound = nullptr;
        if (frmPolyxSearchResults) frmPolyxSearchResults->EndUpdate();
    };
    if (frmPolyxSearchResults) frmPolyxSearchResults->BeginUpdate();
    try {
        mgr->Search();
    } catch (...) {
        end();
        throw;
    }
    end();
}
