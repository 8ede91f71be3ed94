// Notes items with their history, the item list, the header statistics, and
// the notes-file base class that reads XLIFF notes and the older
// comment-marked text form and always writes XLIFF.
#pragma once

#include "translationkernel/Export.h"
#include "translationkernel/PolyxIntf.h"
#include "translationkernel/PolyxXMLUtils.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <memory>
#include <mutex>
#include <vector>

namespace polyxnotesscan {
struct Notes;
struct Layout;
struct File;
struct Run;
struct Unit;
} // namespace polyxnotesscan

// The separator and the escape characters of the old text form.
inline constexpr char PolyxSeparator = '\x04';

// Whether notes documents are written indented (initially true).
TRANSLATIONKERNEL_EXPORT extern bool PolyxNotesFormattedXML;
// XLIFF notes files from about a megabyte on are read in chunks side by side,
// with the same result.  Above 0, every XLIFF file is read in chunks of at
// least `bytes` bytes, however small (tests and fuzzing); 0, the default,
// goes by the file's size.
TRANSLATIONKERNEL_EXPORT void PolyxSetNotesChunkSize(qsizetype bytes);

// Escaping of the old text form: CR LF and a lone LF become the characters
// 1 and 2, the separator (4) becomes 3; back, 1 2 becomes CR LF and 3 is 4.
TRANSLATIONKERNEL_EXPORT QString StrToPolyx(const QString& s);
TRANSLATIONKERNEL_EXPORT QString PolyxToStr(const QString& s);
// The text between the first occurrence of Key and the next separator.
TRANSLATIONKERNEL_EXPORT QString GetOldNotesValue(const QString& itemText, const QString& key);
// True when the file begins with Opener followed by "Polyx: ".
TRANSLATIONKERNEL_EXPORT bool IsOldNotesFile(const QString& fileName, const QByteArray& opener);

// One history entry.
struct TPolyxStringPair {
    QString FOrigText;
    QString FXlatText;
    QString FTagName;
    TDateTime FModified = 0;
};

// One translation item; entry 0 of the history is the newest, and there is
// always at least one entry.
class TRANSLATIONKERNEL_EXPORT TPolyxNotesItem : public TInterfacedObject, public IPolyxNotesItem {
public:
    TPolyxNotesItem(std::int32_t origCodePage, std::int32_t xlatCodePage);
    ~TPolyxNotesItem() override;
    KX_INTERFACES(IPolyxNotesItem)

    QByteArray GetText(std::int32_t origCodePage, std::int32_t xlatCodePage, bool withTranslation) override;
    void SetText(std::int32_t origCodePage, std::int32_t xlatCodePage, const QByteArray& text) override;
    void AddPrev(const QString& prevOrig, const QString& prevXlat, const QString& tagName) override;
    void DelPrev(int index) override;
    void MoveCurrentToHistory(const QString& tagName) override;
    void Assign(const IPtr<IPolyxNotesItem>& source) override;
    QString GetID() override { return FID; }
    QString GetResName() override { return FResName.isEmpty() ? FID : FResName; }
    TDateTime GetCreated() override { return FCreated; }
    QString GetOrigText() override { return FOrigText; }
    QByteArray GetOrigTextCP() override;
    QString GetXlatText() override { return FXlatText; }
    QByteArray GetXlatTextCP() override;
    QString GetXlatEscapedText() override;
    TDateTime GetModified() override { return FModified == 0 ? FCreated : FModified; }
    int GetPrevCount() override { return static_cast<int>(FList.size()); }
    QString GetPrevOrigText(int index) override { return entry(index).FOrigText; }
    QString GetPrevXlatText(int index) override { return entry(index).FXlatText; }
    QString GetPrevTagName(int index) override { return entry(index).FTagName; }
    TDateTime GetPrevModified(int index) override { return entry(index).FModified; }
    TResStatus GetStatus() override { return FStatus; }
    QString GetComment() override { return FComment; }
    void SetID(const QString& value) override { FID = value; }
    void SetResName(const QString& value) override { FResName = value; }
    void SetCreated(TDateTime value) override { FCreated = value; }
    void SetOrigText(const QString& value) override { FOrigText = value; }
    void SetOrigTextCP(const QByteArray& value) override;
    void SetXlatText(const QString& value) override { FXlatText = value; }
    void SetXlatTextCP(const QByteArray& value) override;
    void SetXlatEscapedText(const QString& value) override;
    void SetModified(TDateTime value) override { FModified = value; }
    void SetPrevOrigText(int index, const QString& value) override { entry(index).FOrigText = value; }
    void SetPrevXlatText(int index, const QString& value) override { entry(index).FXlatText = value; }
    void SetPrevTagName(int index, const QString& value) override { entry(index).FTagName = value; }
    void SetPrevModified(int index, TDateTime value) override { entry(index).FModified = value; }
    void SetStatus(TResStatus value) override { FStatus = value; }
    void SetComment(const QString& value) override { FComment = value; }

    // The stored modification time (0 when never modified).
    TDateTime StoredModified() const { return FModified; }

protected:
    // The notes file's save reads the fields of the base's own items in place.
    friend class TPolyxCustomNotesFile;
    TPolyxStringPair& entry(int index);

    std::vector<TPolyxStringPair> FList;
    QString FID;
    QString FResName;
    TDateTime FCreated = 0;
    QString FOrigText;
    QString FXlatText;
    TDateTime FModified = 0;
    TResStatus FStatus = rsUnTranslated;
    QString FComment;
    std::int32_t FXlatCP = 0;
    std::int32_t FOrigCP = 0;
};

// The item list of a notes file; Lock and Unlock serialise access.
class TRANSLATIONKERNEL_EXPORT TPolyxNotesItems : public TInterfacedObject, public IPolyxNotesItems {
public:
    TPolyxNotesItems();
    ~TPolyxNotesItems() override;
    KX_INTERFACES(IPolyxNotesItems)

    IPtr<IInterface> Get(int index) override;
    int GetCapacity() override;
    int GetCount() override;
    void Put(int index, const IPtr<IInterface>& item) override;
    void SetCapacity(int capacity) override;
    void SetCount(int count) override;
    void Clear() override;
    void Delete(int index) override;
    void Exchange(int index1, int index2) override;
    IPtr<IInterface> First() override;
    int IndexOf(const IPtr<IInterface>& item) override;
    int Add(const IPtr<IInterface>& item) override;
    void Insert(int index, const IPtr<IInterface>& item) override;
    IPtr<IInterface> Last() override;
    int Remove(const IPtr<IInterface>& item) override;
    void Lock() override;
    void Unlock() override;
    IPtr<IPolyxNotesItem> GetI(int index) override;
    void PutI(int index, const IPtr<IPolyxNotesItem>& item) override;

private:
    // The notes file's save reads the list in place, under the lock.
    friend class TPolyxCustomNotesFile;
    void check(int index) const;
    std::vector<IPtr<IInterface>> list_;
    std::recursive_mutex lock_;
};

// The header statistics of a notes file.
class TRANSLATIONKERNEL_EXPORT TPolyxNotesStats : public TInterfacedObject, public IPolyxNotesStats {
public:
    TPolyxNotesStats();
    ~TPolyxNotesStats() override;
    KX_INTERFACES(IPolyxNotesStats)

    TFileStats GetFileStats() override;
    void SetFileStats(const TFileStats& stats) override;
    // The header line of the old text form (without the comment markers).
    QByteArray GetText() override;
    void SetText(const QByteArray& text) override;
    QString GetVersion() override { return FVersion; }
    TDateTime GetSelfDateTime() override { return FSelfDateTime; }
    TDateTime GetOrigDateTime() override { return FOrigDateTime; }
    TDateTime GetXlatDateTime() override { return FXlatDateTime; }
    std::int32_t GetTranslated() override { return FTranslated; }
    std::int32_t GetUnTranslated() override { return FUnTranslated; }
    std::uint32_t GetOrigLCID() override { return FOrigLCID; }
    std::uint32_t GetXlatLCID() override { return FXlatLCID; }
    QString GetOrigFileName() override { return FOrigFileName; }
    void SetVersion(const QString& value) override { FVersion = value; }
    void SetSelfDateTime(TDateTime value) override { FSelfDateTime = value; }
    void SetOrigDateTime(TDateTime value) override { FOrigDateTime = value; }
    void SetXlatDateTime(TDateTime value) override { FXlatDateTime = value; }
    void SetTranslated(std::int32_t value) override { FTranslated = value; }
    void SetUnTranslated(std::int32_t value) override { FUnTranslated = value; }
    void SetOrigLCID(std::uint32_t value) override { FOrigLCID = value; }
    void SetXlatLCID(std::uint32_t value) override { FXlatLCID = value; }
    void SetOrigFileName(const QString& value) override { FOrigFileName = value; }

private:
    QString FVersion;
    TDateTime FSelfDateTime = 0;
    TDateTime FOrigDateTime = 0;
    TDateTime FXlatDateTime = 0;
    std::int32_t FTranslated = 0;
    std::int32_t FUnTranslated = 0;
    std::uint32_t FOrigLCID = 0;
    std::uint32_t FXlatLCID = 0;
    QString FOrigFileName;
};

// One prop element of a prop-group: ReadProp gives its text or Default;
// WriteProp with an empty value writes nothing.
TRANSLATIONKERNEL_EXPORT QString ReadProp(const Node& group, const QString& name, const QString& defaultValue);
TRANSLATIONKERNEL_EXPORT void WriteProp(const Node& group, const QString& name, const QString& value, bool formatted);

// The notes-file base: opens either storage form (the header only; the items
// load on first access) and saves XLIFF through a temporary file and a
// rename.
class TRANSLATIONKERNEL_EXPORT TPolyxCustomNotesFile : public TPolyxBaseNotesFile, public IPolyxNotesFile {
public:
    TPolyxCustomNotesFile();
    ~TPolyxCustomNotesFile() override;
    KX_INTERFACES(IPolyxNotesFile)

    // The extensions the class serves, e.g. ".rc;.orc".
    virtual QString GetExts() const = 0;
    IPtr<IPolyxNotesItem> CreateNotesItem() override;
    QString GetType() override = 0;
    // Called with each unit's field group as a load reads it.  The base
    // reads nothing; once a load reaches it, that load stops handing groups
    // over, so an override that reads properties does not call it.
    virtual void ReadCustomProp(const Node& group, const IPtr<IPolyxNotesItem>& item);
    // Whether ReadCustomProp is an override that reads (the scan then keeps
    // each unit's field group for it).
    bool ReadsCustomProps();
    virtual void WriteCustomProp(const Node& group, const IPtr<IPolyxNotesItem>& item);
    virtual void LoadOldNotes(QIODevice& stream);
    virtual void LoadNewNotes(QIODevice& stream);
    virtual void SaveOldNotes(QIODevice& stream);
    virtual void SaveNewNotes(QIODevice& stream);
    virtual QString ConvertFromRaw(const QString& text);
    virtual QString ConvertToRaw(const QString& text);
    virtual QByteArray GetCommentBegin();
    virtual QByteArray GetCommentEnd();

    void Open(const QString& fileName) override;
    void Save() override;
    void SaveAs(const QString& fileName) override;
    void SaveAsNewVersion(const QString& fileName, const QString& version) override;
    QString GetFileName() override { return FFileName; }
    IPtr<IPolyxNotesStats> GetStats() override { return FStats; }
    IPtr<IPolyxNotesItems> GetItems() override;
    void ReCalcStats();
    // Header and notice lines of the old text form.
    QByteArray GetOldHeaderString();
    // The document as it stands (null before an XLIFF open or the first save).
    Document GetDocument() const;

protected:
    void LoadOldNotesHeader(QIODevice& stream);
    void LoadNewNotesHeader(QIODevice& stream);
    void LoadBody();
    void UpdateDocument(const QString& origTag, const QString& xlatTag);
    void WriteUnit(Node unit, const IPtr<IPolyxNotesItem>& item, const QString& origTag);
    // Builds FDoc and FXLIFF from the text of a scanned open.
    void EnsureDocument();
    // The document of a notes file that was never read: the skeleton that
    // UpdateDocument fills.
    void CreateNewNotesDocument();
    // The layout of a notes file that was never read nor built, from which
    // the streamed save writes what UpdateDocument makes of the skeleton.
    std::shared_ptr<polyxnotesscan::Layout> NewNotesLayout(const QString& origTag, const QString& xlatTag);
    // The items of a scanned open, as LoadNewNotes makes them from the tree.
    void LoadScannedNotes(const polyxnotesscan::Notes& notes);
    void MakeScannedItems(const polyxnotesscan::Notes& notes, const Document& scratch);

    QString FFileName;
    // An XLIFF open reads the file in one scan and builds no tree: FDoc and
    // FXLIFF stay null until GetDocument or a save builds them from FSource.
    Node FXLIFF;
    Document FDoc;
    QByteArray FSource;
    // What the scan read, until the items are made from it.
    std::shared_ptr<polyxnotesscan::Notes> FScanned;
    // The shape of the document FSource holds, while it is plain enough to
    // be saved without building the tree.
    std::shared_ptr<polyxnotesscan::Layout> FLayout;
    // Writes to `stream` what UpdateDocument and the indenting writer would
    // make of FSource, straight from the items and FLayout (a file being
    // saved gets it block by block as it is made), and gives it in `out`;
    // false (nothing written) where the document needs its tree.  A text
    // XML cannot carry throws, as CheckXmlCharacters.
    bool SaveStreamed(QIODevice& stream, QByteArray& out, const QString& origTag,
                      std::shared_ptr<polyxnotesscan::Layout>& next);
    // The base WriteCustomProp was reached.
    bool FCustomPropsUnwritten = false;
    // The base ReadCustomProp was reached during the load under way.
    bool FCustomPropsUnread = false;
    // alt-trans elements without a source that the scanned load gave one:
    // file, unit and alt-trans number, and the text; the document gets them
    // when it is built.
    struct TAltSource {
        int File, Unit, Alt;
        QString Text;
    };
    std::vector<TAltSource> FAltSources;
    void ApplyAltSources();
    // A unit's item from what the scan read (`scratch` null: the hook is
    // not called), the alt-trans sources it gives added to `altSources`.
    void FillScannedItem(const IPtr<IPolyxNotesItem>& item, const polyxnotesscan::Run& run,
                         const polyxnotesscan::Unit& unit, int fileNo, int unitNo, const Document* scratch,
                         std::vector<TAltSource>& altSources);
    // The items of the file's units from unit `at` of run `run` on,
    // numbered from `unitNo`, side by side in blocks of `block` where that
    // is safe.
    void MakeItemsSideBySide(const polyxnotesscan::File& file, std::size_t run, std::size_t at, int fileNo, int unitNo,
                             std::size_t block);
    // While a scanned load makes its items: the code pages of the two
    // languages, looked up once for all of them.
    struct TCodePages {
        bool Set = false;
        std::uint32_t OrigLCID = 0, XlatLCID = 0;
        std::int32_t Orig = 0, Xlat = 0;
    } FLoadCodePages;
    IPtr<IPolyxNotesStats> FStats;
    IPtr<IPolyxNotesItems> FItems;
    bool FFormatted = true;
    bool FBodyNotLoaded = false;
    // The format the first bytes chose at Open.
    bool FOldFormat = false;
    // The document is written with the XLIFF document type declaration.
    bool FDoctype = false;
};
