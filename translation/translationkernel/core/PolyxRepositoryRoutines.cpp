// The process's repository and the routines the editors and the workspace
// call on it: adding, looking up, replacing and force-adding translations,
// and the file routines.
#include "translationkernel/PolyxNewRepositoryEngine.h"

#include "translationkernel/PolyxIntlUtils.h"
#include "translationkernel/PolyxStrs.h"

#include "hostcore/Settings.h"

#include <QFileInfo>

namespace polyxrepositoryroutines_detail {

// The counted reference that keeps the repository alive. It is held through a plain pointer, so it
// is released when finalization() deletes it and not by static destruction at exit.
IPtr<IPolyxRepository>* gRepository = nullptr;
int gDefaultVersion = PolyxTMXRepositoryVersion;

// The same object seen as its class, which gives access to SearchKey and IndexOf. It owns nothing
// and must be set and cleared together with gRepository.
TPolyxRepository* gRepositoryObject = nullptr;

TPolyxRepository* repo()
{
    // Only gRepository is tested and no lock is taken, so the first call must not race with
    // another. initialization() makes that call early.
    if (!gRepository) {
        gRepositoryObject = new TPolyxRepository;
        gRepository = new IPtr<IPolyxRepository>(gRepositoryObject);
    }
    return gRepositoryObject;
}

bool tags(std::uint32_t origLCID, std::uint32_t xlatLCID, QString& origLang, QString& xlatLang)
{
    return TryLCIDToLangTag(origLCID, origLang) && TryLCIDToLangTag(xlatLCID, xlatLang);
}

} // namespace polyxrepositoryroutines_detail

using namespace polyxrepositoryroutines_detail;

namespace PolyxNewRepositoryEngine {

void initialization() { repo(); }

void finalization()
{
    // This drops one reference; a caller still holding one from PolyxRepositoryGetRepository keeps
    // the object alive. A later repo() call would start a new, empty repository.
    delete gRepository;
    gRepository = nullptr;
    gRepositoryObject = nullptr;
}

} // namespace PolyxNewRepositoryEngine

bool PolyxRepositoryAddString(const QString& orig, std::uint32_t origLCID, const QString& xlat, std::uint32_t xlatLCID,
                              const QString& context)
{
    QString origLang, xlatLang;
    if (!tags(origLCID, xlatLCID, origLang, xlatLang)) return false;
    TPolyxRepository* r = repo();
    IPtr<IPolyxRepositoryRecord> fill;
    bool exists = false;
    int pos = 0;
    // The search gives the start of a run of records with the same original. The loop walks that
    // run and stops at the first different text; the entry at pos is taken as matched.
    if (r->SearchText(orig, origLang, pos)) {
        const IPtr<IPolyxRepositoryIndex> index = r->GetIndex(r->GetLangs()->IndexOfLang(origLang));
        for (int i = pos; i < index->GetCount(); ++i) {
            const IPtr<IPolyxRepositoryRecord> rec = index->GetR(i);
            if (i > pos && !PolyxWideSameText(origLCID, rec->Get(origLang), orig)) break;
            const QString target = rec->Get(xlatLang);
            if (SameText(target, xlat) && (context.isEmpty() || rec->GetContext() == context)) {
                exists = true;
                break;
            }
            // The first record lacking this translation is remembered, not filled at once, because
            // a later one may already hold the pair. With "Open" stored once untranslated and once
            // as "Ouvrir", adding "Ouvrir" changes nothing, while adding "Ouverture" fills the
            // untranslated record.
            if (!fill && target.isEmpty()) fill = rec;
        }
    }
    // A pair that is already stored counts as success.
    if (exists) return true;
    if (fill && (context.isEmpty() || fill->GetContext() == context)) {
        fill->Put(xlatLang, xlat);
        return true;
    }
    r->AddLang(origLang);
    const IPtr<IPolyxRepositoryRecord> rec = r->AddRecord();
    if (!context.isEmpty()) rec->SetContext(context);
    rec->Put(origLang, orig);
    rec->Put(xlatLang, xlat);
    return true;
}

bool PolyxRepositoryGetString(const QString& orig, std::uint32_t origLCID, const IPtr<IPolyxWideStrings>& list,
                              std::uint32_t xlatLCID, const QString& context)
{
    // Cleared before any check, so a false result leaves the list empty. The list may be null when
    // the caller only wants to know whether the original exists.
    if (list) list->Clear();
    QString origLang, xlatLang;
    if (orig.isEmpty() || !tags(origLCID, xlatLCID, origLang, xlatLang)) return false;
    TPolyxRepository* r = repo();
    TPolyxRepositoryIndex* index = r->IndexOf(origLang);
    // The translations are read from the records: the target language's
    // own index is not needed.
    if (!index || r->IndexOfLang(xlatLang) < 0) return false;
    // The records whose text equals the original stand together from the
    // place the search gives; under the index's own locale their keys are
    // the original's key, and no text needs to be read to find them.
    // The probe's key is made into a buffer kept from one lookup to the
    // next: no allocation per lookup.
    thread_local QByteArray probe;
    TPolyxRepositoryIndex::MakeKey(index->LCID(), orig, probe);
    // Refers to the thread's buffer, so it holds this key only until the next lookup on the same
    // thread.
    const QByteArray& key = probe;
    int pos = 0;
    if (!r->SearchKey(index, key, pos)) return false;
    const bool sameLocale = index->LCID() == origLCID;
    for (int i = pos; i < index->GetCount(); ++i) {
        const TPolyxRepositoryIndex::Entry& e = index->FRecords[static_cast<std::size_t>(i)];
        // Keys can be compared only when both sides were made under one locale; otherwise the
        // stored text is compared under the caller's locale, with its line breaks reduced to LF.
        if (sameLocale ? e.Key != key : !PolyxWideSameText(origLCID, CRLFtoLF(e.Rec->Get(origLang)), orig)) break;
        if (!context.isEmpty() && e.Rec->GetContext() != context) continue;
        const QString target = e.Rec->Get(xlatLang);
        if (!target.isEmpty() && list) list->Add(target);
    }
    // True means the original was found. The list can still be empty, when the context or missing
    // translations ruled out every record.
    return true;
}

IPtr<IPolyxRepositoryRecord> SearchRecord(const QString& s, std::uint32_t lcid, const QString& context)
{
    QString lang;
    if (s.isEmpty() || !TryLCIDToLangTag(lcid, lang)) return nullptr;
    TPolyxRepository* r = repo();
    int pos = 0;
    if (!r->SearchText(s, lang, pos)) return nullptr;
    // Only the record at the found position is considered, and a non-empty context must match that
    // one.
    const IPtr<IPolyxRepositoryRecord> rec = r->GetIndex(r->GetLangs()->IndexOfLang(lang))->GetR(pos);
    if (!rec || (!context.isEmpty() && rec->GetContext() != context)) return nullptr;
    return rec;
}

bool PolyxRepositoryReplaceString(const QString& orig, std::uint32_t origLCID, const QString& oldXlat,
                                  std::uint32_t xlatLCID, const QString& newXlat, const QString& context)
{
    QString origLang, xlatLang;
    if (!tags(origLCID, xlatLCID, origLang, xlatLang)) return false;
    TPolyxRepository* r = repo();
    int pos = 0;
    if (!r->SearchText(orig, origLang, pos)) return false;
    const IPtr<IPolyxRepositoryIndex> index = r->GetIndex(r->GetLangs()->IndexOfLang(origLang));
    for (int i = pos; i < index->GetCount(); ++i) {
        const IPtr<IPolyxRepositoryRecord> rec = index->GetR(i);
        if (i > pos && !PolyxWideSameText(origLCID, rec->Get(origLang), orig)) break;
        if (PolyxWideSameText(xlatLCID, rec->Get(xlatLang), oldXlat)
            && (context.isEmpty() || rec->GetContext() == context)) {
            // The first match is replaced and the walk ends; further records with the same old
            // translation keep it.
            rec->Put(xlatLang, newXlat);
            return true;
        }
    }
    return false;
}

bool PolyxRepositoryForceAddString(const QString& orig, std::uint32_t origLCID, const QString& xlat,
                                   std::uint32_t xlatLCID, const QString& context)
{
    QString origLang, xlatLang;
    if (!tags(origLCID, xlatLCID, origLang, xlatLang)) return false;
    TPolyxRepository* r = repo();
    r->AddLang(origLang);
    // The empty context turns the context test off, so the first record with this original is
    // reused and its context and translation are overwritten. Forcing "Save" with context "B" onto
    // a record with context "A" leaves one record, now "B". An empty original is never found and
    // gets a new record.
    IPtr<IPolyxRepositoryRecord> rec = SearchRecord(orig, origLCID, QString());
    if (!rec) {
        rec = r->AddRecord();
        rec->Put(origLang, orig);
    }
    if (!context.isEmpty()) rec->SetContext(context);
    rec->Put(xlatLang, xlat);
    return true;
}

bool PolyxRepositoryModified() { return repo()->GetModified(); }
// Wraps the raw pointer in a further counted reference beside gRepository's own.
IPtr<IPolyxRepository> PolyxRepositoryGetRepository() { return IPtr<IPolyxRepository>(repo()); }
QString PolyxRepositoryGetFileName() { return repo()->GetFileName(); }

void PolyxRepositorySetFileName(const QString& fileName)
{
    // Nothing is loaded here; PolyxRepositoryOpen does that. A name with no file behind it is not
    // stored, and the repository is cleared instead.
    if (QFileInfo::exists(fileName)) repo()->SetFileName(fileName);
    else repo()->Clear();
}

void PolyxRepositoryOpen()
{
    TPolyxRepository* r = repo();
    // A repository already loaded is not read again, so repeated calls keep unsaved changes.
    if (!r->GetLoaded() && !r->GetFileName().isEmpty()) r->Load(r->GetFileName());
}

void PolyxRepositorySave() { repo()->Save(); }

void PolyxRepositorySaveAs(const QString& fileName)
{
    TPolyxRepository* r = repo();
    // Must precede SaveAs, and the repository keeps this version afterwards. PolyxRepositorySave
    // leaves the version as it is.
    r->SetVersion(PolyxTMXRepositoryVersion);
    r->SaveAs(fileName);
}

int PolyxRepositoryGetDefaultVersion() { return gDefaultVersion; }

int PolyxRepositorySetDefaultVersion(int value)
{
    // The old value is returned so that a caller can put it back. The existing repository's own
    // version is not touched.
    const int old = gDefaultVersion;
    gDefaultVersion = value;
    return old;
}
