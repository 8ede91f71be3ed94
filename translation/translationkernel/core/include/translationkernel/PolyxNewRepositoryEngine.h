// The translation repository: records of one text per language with a
// comment and a context, held as a TMX 1.4 document and mirrored by one
// sorted index per language; TMX and the older binary "FBMD" files are read,
// TMX is written.  The process's repository and the routines on it.
#pragma once

#include "translationkernel/Export.h"
#include "translationkernel/PolyxUtils.h"
#include "translationkernel/PolyxXMLUtils.h"

#include "rtl/Exceptions.h"
#include "rtl/Interfaces.h"
#include "rtl/SysUtils.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

struct IPolyxRepositoryRecord : IInterface {
    KX_INTERFACE(IPolyxRepositoryRecord, IInterface, "{FDAF7DAF-3BB2-4B07-A31B-1777AC2006B6}");
    virtual QString Get(const QString& lang) = 0;
    virtual QString GetComment(const QString& lang) = 0;
    virtual QString GetContext() = 0;
    virtual void Put(const QString& lang, const QString& value) = 0;
    virtual void SetComment(const QString& lang, const QString& value) = 0;
    virtual void SetContext(const QString& value) = 0;
};

struct IPolyxRepositoryIndex : IInterface {
    KX_INTERFACE(IPolyxRepositoryIndex, IInterface, "{B159C8D4-5BB9-4F1D-B193-8CB8164902C4}");
    virtual int GetCount() = 0;
    virtual IPtr<IPolyxRepositoryRecord> GetR(int index) = 0;
    virtual int IndexOfRecord(const IPtr<IPolyxRepositoryRecord>& rec) = 0;
    virtual void NotifyChanging(int index) = 0;
    virtual void MoveRecord(int curIndex, int newIndex) = 0;
};

struct IPolyxRepositoryLangList : IInterface {
    KX_INTERFACE(IPolyxRepositoryLangList, IInterface, "{1E053DF3-EFFC-4B9F-9C69-361F30401DB3}");
    virtual QString GetLang(int index) = 0;
    virtual QString GetLangName(int index) = 0;
    virtual int GetCount() = 0;
    virtual int IndexOfLang(const QString& lang) = 0;
};

struct IPolyxRepositoryIndexList : IInterface {
    KX_INTERFACE(IPolyxRepositoryIndexList, IInterface, "{849329C8-DD0A-4A42-B01F-4CA81921F2A7}");
    virtual int GetCount() = 0;
    virtual IPtr<IPolyxRepositoryIndex> GetI(int index) = 0;
    virtual int IndexOfIndex(const IPtr<IPolyxRepositoryIndex>& index) = 0;
};

struct IPolyxRepositoryNotifier : IInterface {
    KX_INTERFACE(IPolyxRepositoryNotifier, IInterface, "{4C476A5D-F491-4B74-A57A-414A2EC25429}");
    virtual void RecordAdded(const IPtr<IPolyxRepositoryRecord>& rec) = 0;
    virtual void RecordDeleted(const IPtr<IPolyxRepositoryRecord>& rec) = 0;
    virtual void RecordChanging(const IPtr<IPolyxRepositoryRecord>& rec) = 0;
    virtual void RecordChanged(const IPtr<IPolyxRepositoryRecord>& rec) = 0;
    virtual void LangAdded(const QString& lang) = 0;
    virtual void LangDeleted(const QString& lang) = 0;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
};

struct IPolyxRepository : IInterface {
    KX_INTERFACE(IPolyxRepository, IInterface, "{CBF5B6CF-AE2E-4C97-88FA-752D70B3CD56}");
    virtual int AddLang(const QString& lang) = 0;
    virtual void BeginUpdate() = 0;
    virtual void Clear() = 0;
    virtual void EndUpdate() = 0;
    virtual bool SearchText(const QString& text, const QString& lang, int& pos) = 0;
    virtual QString GetFileName() = 0;
    virtual int GetLangCount() = 0;
    virtual IPtr<IPolyxRepositoryLangList> GetLangs() = 0;
    virtual bool GetModified() = 0;
    virtual IPtr<IPolyxRepositoryNotifier> GetNotifier() = 0;
    virtual IPtr<IPolyxRepositoryRecord> GetRecord(int index) = 0;
    virtual int GetRecCount() = 0;
    virtual IPtr<IPolyxRepositoryIndex> GetIndex(int langIndex) = 0;
    virtual bool GetUpdating() = 0;
    virtual int GetVersion() = 0;
    virtual IPtr<IPolyxRepositoryRecord> AddRecord() = 0;
    virtual bool GetLoaded() = 0;
    virtual void Load(const QString& fileName) = 0;
    virtual bool FindRecordPos(const IPtr<IPolyxRepositoryRecord>& rec, const QString& lang, int& pos) = 0;
    virtual void DeleteLang(const QString& lang) = 0;
    virtual void DeleteRecord(int index) = 0;
    virtual void Save() = 0;
    virtual void SaveAs(const QString& fileName) = 0;
    virtual void SetFileName(const QString& fileName) = 0;
    virtual void SetModified(bool value) = 0;
    virtual void SetNotifier(const IPtr<IPolyxRepositoryNotifier>& notifier) = 0;
    virtual void SetVersion(int value) = 0;
};

class TRANSLATIONKERNEL_EXPORT EPolyxRepositoryError : public Exception {
public:
    explicit EPolyxRepositoryError(QString message) : Exception(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EPolyxRepositoryError"); }
};

// The version of TMX repositories; files of the binary form carry their own.
inline constexpr int PolyxTMXRepositoryVersion = 0x08000000;
inline constexpr int PolyxBinaryRepositoryVersion = 0x05000000;

class TPolyxRepository;
class TPolyxRepositoryIndexList;

// A record.  The repository holds one reference while the record belongs
// to it; a caller's reference keeps a record that was deleted, or whose
// repository went, safe to use: it then reads empty and takes no text.
class TRANSLATIONKERNEL_EXPORT TPolyxRepositoryRecord : public TInterfacedObject, public IPolyxRepositoryRecord {
public:
    KX_INTERFACES(IPolyxRepositoryRecord)
    // A new record with the repository's reference.
    static TPolyxRepositoryRecord* Create(TPolyxRepository* owner);
    // Drops the repository's reference; the record is dead from now on.
    void Retire();

    QString Get(const QString& lang) override;
    QString GetComment(const QString& lang) override;
    QString GetContext() override;
    void Put(const QString& lang, const QString& value) override;
    void SetComment(const QString& lang, const QString& value) override;
    void SetContext(const QString& value) override;

    // The tu element (null until first needed, and while the record is
    // read from a scanned file whose document is not built yet).
    Node TU() const { return FTU; }

    // What a record of a scanned file answers before the document is built:
    // the tu's tuid and, for the first tuv of each xml:lang, the text of its
    // first seg (as the document holds it) and of its first note.
    struct Texts {
        struct Tuv {
            QString Lang;
            QString Seg;
            QString Note;
        };
        // The tuv texts: the first few in place (a unit mostly holds a few
        // languages), any further ones beside them.
        class TuvList {
        public:
            std::size_t size() const { return FCount + FMore.size(); }
            Tuv& back() { return FMore.empty() ? FFirst[FCount - 1] : FMore.back(); }
            void push_back(Tuv t)
            {
                if (FCount < InPlace) FFirst[FCount++] = std::move(t);
                else FMore.push_back(std::move(t));
            }
            template <typename F>
            const Tuv* findIf(F match) const
            {
                for (std::size_t i = 0; i < FCount; ++i)
                    if (match(FFirst[i])) return &FFirst[i];
                for (const Tuv& t : FMore)
                    if (match(t)) return &t;
                return nullptr;
            }

        private:
            static constexpr std::size_t InPlace = 3;
            // The count before the texts: a lookup reads it and the first
            // tuvs from the same few cache lines.
            std::size_t FCount = 0;
            Tuv FFirst[InPlace];
            std::vector<Tuv> FMore;
        };
        TuvList Tuvs;
        QString Context;
        const Tuv* find(const QString& lang) const
        {
            // Languages are mostly one shared string: the same data is the
            // same text without reading it.
            return Tuvs.findIf([&lang](const Tuv& t) {
                return (t.Lang.constData() == lang.constData() && t.Lang.size() == lang.size()) || t.Lang == lang;
            });
        }
    };

private:
    friend class TPolyxRepository;
    friend class TPolyxRepositoryIndexList;
    explicit TPolyxRepositoryRecord(TPolyxRepository* owner) : FOwner(owner) {}
    Node findTuv(const QString& lang, bool create);
    // Builds the document of a scanned file before the record changes it.
    void needTU();
    Node FTU;
    std::unique_ptr<Texts> FTexts;
    TPolyxRepository* FOwner;
    // Deleted from the repository: reads empty, writes nothing.
    bool FDead = false;
};

// The records in the order of one language's texts; each entry keeps the
// key of the text it is sorted by.  An index taken out of its
// repository is empty and has no repository behind it.
class TRANSLATIONKERNEL_EXPORT TPolyxRepositoryIndex : public TInterfacedObject, public IPolyxRepositoryIndex {
public:
    struct Entry {
        TPolyxRepositoryRecord* Rec;
        // MakeKey of the record's text in the index's language.
        QByteArray Key;
    };
    TPolyxRepositoryIndex(TPolyxRepository* owner, const QString& lang);
    KX_INTERFACES(IPolyxRepositoryIndex)
    void Detach()
    {
        FOwner = nullptr;
        FRecords.clear();
        FPendingRecords.reset();
        FPendingTexts = std::vector<QString>();
        FKeyStores.clear();
    }

    int GetCount() override { return static_cast<int>(FRecords.size()); }
    IPtr<IPolyxRepositoryRecord> GetR(int index) override;
    int IndexOfRecord(const IPtr<IPolyxRepositoryRecord>& rec) override;
    void NotifyChanging(int index) override;
    void MoveRecord(int curIndex, int newIndex) override;

    // The order of texts: an empty text before every other, the rest
    // linguistically and case-sensitively in the language's locale, with
    // line breaks as LF.  Keys compare byte by byte in that order: empty for
    // an empty text, otherwise 1 and the text's collation key.
    static QByteArray MakeKey(std::uint32_t lcid, const QString& text);
    // The same key in `out`, which keeps its room for the next key.
    static void MakeKey(std::uint32_t lcid, const QString& text, QByteArray& out);
    static int Compare(std::uint32_t lcid, const QString& a, const QString& b);
    const QString& Lang() const { return FLang; }
    std::uint32_t LCID() const { return FLCID; }
    // The order of `records` (in file order) by `texts`, the text of each
    // in the index's language, as inserting them one after another at the
    // first place whose text is not below their own gives it: a later
    // record before an earlier one of an equal text.
    void Build(const std::vector<TPolyxRepositoryRecord*>& records, const std::vector<QString>& texts);
    // Build deferred until the index is first used: the records of a file
    // just read, and their texts.
    void BuildLater(std::shared_ptr<const std::vector<TPolyxRepositoryRecord*>> records, std::vector<QString> texts);
    bool Pending() const { return FPendingRecords != nullptr; }
    // Builds a deferred index.
    void EnsureBuilt();
    std::vector<Entry> FRecords;

private:
    TPolyxRepository* FOwner;
    QString FLang;
    std::uint32_t FLCID;
    std::shared_ptr<const std::vector<TPolyxRepositoryRecord*>> FPendingRecords;
    std::vector<QString> FPendingTexts;
    // The keys Build made, one block per piece made at once; entries point
    // into them (keys set later are strings of their own).
    std::vector<QByteArray> FKeyStores;
};

// The languages in the order they were added, each with its index; the
// first index is the master and owns the records.
class TRANSLATIONKERNEL_EXPORT TPolyxRepositoryIndexList {
public:
    TPolyxRepositoryIndexList() = default;
    TPolyxRepositoryIndexList(const TPolyxRepositoryIndexList&) = delete;
    TPolyxRepositoryIndexList& operator=(const TPolyxRepositoryIndexList&) = delete;
    ~TPolyxRepositoryIndexList() { Clear(); }
    void Clear();
    int Count() const { return static_cast<int>(FIndexes.size()); }
    int IndexOfLang(const QString& lang) const;
    TPolyxRepositoryIndex* Index(int i) const { return FIndexes[static_cast<std::size_t>(i)].get(); }
    TPolyxRepositoryIndex* Master() const { return FIndexes.empty() ? nullptr : FIndexes.front().get(); }
    void Add(TPolyxRepositoryIndex* index) { FIndexes.emplace_back(index); }
    // Takes the index out (its records stay).
    void Remove(int i);
    std::vector<IPtr<TPolyxRepositoryIndex>> FIndexes;
    // Records added while there is no language, newest first; the first
    // language's index takes them.
    std::vector<TPolyxRepositoryRecord*> FLoose;
};

// An update bracket that closes however the block is left.
class TRANSLATIONKERNEL_EXPORT TPolyxRepositoryUpdate {
public:
    explicit TPolyxRepositoryUpdate(IPolyxRepository* r) : r_(r) { r_->BeginUpdate(); }
    ~TPolyxRepositoryUpdate() { r_->EndUpdate(); }
    TPolyxRepositoryUpdate(const TPolyxRepositoryUpdate&) = delete;
    TPolyxRepositoryUpdate& operator=(const TPolyxRepositoryUpdate&) = delete;

private:
    IPolyxRepository* r_;
};

class TRANSLATIONKERNEL_EXPORT TPolyxRepository : public TInterfacedObject,
                                                  public IPolyxRepository,
                                                  public IPolyxRepositoryLangList,
                                                  public IPolyxRepositoryIndexList {
public:
    TPolyxRepository();
    ~TPolyxRepository() override;
    KX_INTERFACES(IPolyxRepository, IPolyxRepositoryLangList, IPolyxRepositoryIndexList)

    // IPolyxRepository
    int AddLang(const QString& lang) override;
    void BeginUpdate() override;
    void Clear() override;
    void EndUpdate() override;
    bool SearchText(const QString& text, const QString& lang, int& pos) override;
    QString GetFileName() override { return FFileName; }
    int GetLangCount() override { return FSIndex->Count(); }
    IPtr<IPolyxRepositoryLangList> GetLangs() override { return IPtr<IPolyxRepositoryLangList>(this); }
    bool GetModified() override { return FModified; }
    IPtr<IPolyxRepositoryNotifier> GetNotifier() override { return FNotifier; }
    IPtr<IPolyxRepositoryRecord> GetRecord(int index) override;
    int GetRecCount() override;
    IPtr<IPolyxRepositoryIndex> GetIndex(int langIndex) override;
    bool GetUpdating() override { return FUpdate > 0; }
    int GetVersion() override { return FVersion; }
    IPtr<IPolyxRepositoryRecord> AddRecord() override;
    bool GetLoaded() override { return FLoaded; }
    void Load(const QString& fileName) override;
    bool FindRecordPos(const IPtr<IPolyxRepositoryRecord>& rec, const QString& lang, int& pos) override;
    void DeleteLang(const QString& lang) override;
    void DeleteRecord(int index) override;
    void Save() override;
    void SaveAs(const QString& fileName) override;
    void SetFileName(const QString& fileName) override;
    void SetModified(bool value) override { FModified = value; }
    void SetNotifier(const IPtr<IPolyxRepositoryNotifier>& notifier) override { FNotifier = notifier; }
    void SetVersion(int value) override { FVersion = value; }

    // IPolyxRepositoryLangList and IPolyxRepositoryIndexList (one count).
    QString GetLang(int index) override;
    QString GetLangName(int index) override;
    int GetCount() override { return FSIndex->Count(); }
    int IndexOfLang(const QString& lang) override { return FSIndex->IndexOfLang(lang); }
    IPtr<IPolyxRepositoryIndex> GetI(int index) override { return GetIndex(index); }
    int IndexOfIndex(const IPtr<IPolyxRepositoryIndex>& index) override;

    // The index of a language (ignoring letter case), or null.
    TPolyxRepositoryIndex* IndexOf(const QString& lang) const { return indexOf(lang); }
    // SearchText with the key of the text already made.
    bool SearchKey(TPolyxRepositoryIndex* index, const QByteArray& key, int& pos)
    {
        bool found = false;
        pos = searchIndex(index, key, found);
        return found;
    }
    TDateTime DateCreated() const { return FDateCreated; }
    TDateTime DateModified() const { return FDateModified; }
    QString Author() const { return FAuthor; }
    // The document (created with its skeleton when there is none yet).
    Document GetDocument();
    bool DontAskUpgrade() const { return FDontAskUpgrade; }
    void SetDontAskUpgrade(bool value) { FDontAskUpgrade = value; }

private:
    friend class TPolyxRepositoryRecord;
    friend class TPolyxRepositoryIndex;
    Node root();
    Node header();
    Node body();
    void sendRecordAdded(TPolyxRepositoryRecord* rec);
    bool findPos(TPolyxRepositoryIndex* index, TPolyxRepositoryRecord* rec, const QString& text, int& pos);
    int searchIndex(TPolyxRepositoryIndex* index, const QByteArray& key, bool& found);
    TPolyxRepositoryIndex* indexOf(const QString& lang) const;
    // Builds every index whose build was deferred (before records or
    // their texts change).
    void ensureIndexes();
    void readTMX(const QByteArray& data);
    bool scanTMX(const QByteArray& data);
    // Builds the document of a scanned file and binds its records to their
    // tu elements.
    void ensureDocument();
    void readBinary(const QByteArray& data);
    void buildIndexes(const std::vector<TPolyxRepositoryRecord*>& records, const QStringList& langs,
                      std::vector<std::vector<QString>>& texts);
    void writeFile(const QString& fileName);
    bool upgradeName();
    void storeDontAskUpgrade();

    QString FFileName;
    int FVersion = PolyxTMXRepositoryVersion;
    TDateTime FDateCreated = 0;
    TDateTime FDateModified = 0;
    QString FAuthor;
    bool FModified = false;
    IPtr<IPolyxRepositoryNotifier> FNotifier;
    std::unique_ptr<TPolyxRepositoryIndexList> FSIndex;
    Document FDoc;
    Node FTMX;
    // A TMX file is read in one scan without a tree; its text and records
    // in file order wait here until the document is needed.
    QByteArray FSource;
    std::vector<TPolyxRepositoryRecord*> FScanned;
    int FUpdate = 0;
    bool FFormatted = false;
    bool FLoaded = false;
    bool FDontAskUpgrade = false;
};

// Whether repositories are written indented (initially false).
TRANSLATIONKERNEL_EXPORT extern bool PolyxRepositoryFormattedXML;

// TMX files of 1 MB or more are scanned in pieces side by side (cut before
// their units).  A size set here cuts every TMX file read from then on into
// pieces of at least that many bytes, small ones too (1: before every unit),
// for tests and fuzz harnesses; -1 reads every file in one piece; 0 goes
// back to the choice by size.
TRANSLATIONKERNEL_EXPORT void PolyxRepositorySetScanPieces(qsizetype minPiece);
// The number of pieces the last TMX scan read side by side (1: one piece).
TRANSLATIONKERNEL_EXPORT int PolyxRepositoryScanPieceCount();

// TMX 1.4 time stamps: YYYYMMDDThhmmssZ in UTC.
TRANSLATIONKERNEL_EXPORT QString PolyxTMXTimeStamp(const QDateTime& utc);

TRANSLATIONKERNEL_EXPORT bool PolyxRepositoryAddString(const QString& orig, std::uint32_t origLCID, const QString& xlat,
                                                       std::uint32_t xlatLCID, const QString& context);
TRANSLATIONKERNEL_EXPORT bool PolyxRepositoryGetString(const QString& orig, std::uint32_t origLCID,
                                                       const IPtr<IPolyxWideStrings>& list, std::uint32_t xlatLCID,
                                                       const QString& context);
TRANSLATIONKERNEL_EXPORT IPtr<IPolyxRepositoryRecord> SearchRecord(const QString& s, std::uint32_t lcid,
                                                                   const QString& context);
TRANSLATIONKERNEL_EXPORT bool PolyxRepositoryReplaceString(const QString& orig, std::uint32_t origLCID,
                                                           const QString& oldXlat, std::uint32_t xlatLCID,
                                                           const QString& newXlat, const QString& context);
TRANSLATIONKERNEL_EXPORT bool PolyxRepositoryForceAddString(const QString& orig, std::uint32_t origLCID,
                                                            const QString& xlat, std::uint32_t xlatLCID,
                                                            const QString& context);
TRANSLATIONKERNEL_EXPORT bool PolyxRepositoryModified();
TRANSLATIONKERNEL_EXPORT IPtr<IPolyxRepository> PolyxRepositoryGetRepository();
TRANSLATIONKERNEL_EXPORT QString PolyxRepositoryGetFileName();
TRANSLATIONKERNEL_EXPORT void PolyxRepositorySetFileName(const QString& fileName);
TRANSLATIONKERNEL_EXPORT void PolyxRepositoryOpen();
TRANSLATIONKERNEL_EXPORT void PolyxRepositorySave();
TRANSLATIONKERNEL_EXPORT void PolyxRepositorySaveAs(const QString& fileName);
TRANSLATIONKERNEL_EXPORT int PolyxRepositoryGetDefaultVersion();
TRANSLATIONKERNEL_EXPORT int PolyxRepositorySetDefaultVersion(int value);

namespace PolyxNewRepositoryEngine {
void initialization();
void finalization();
} // namespace PolyxNewRepositoryEngine
