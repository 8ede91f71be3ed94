// The host's Pascal source updater and the parsed view of a unit it works
// on.  The class manager reads a unit's text (from its open editor, else
// from disk), parses it and answers the class table, the uses table and
// the places edits go to.  The code updater queues inserts and deletes at
// offsets of that text (or at the end of a visibility section of a class)
// and commits them together as one edit: into the editor as one undoable
// step, else into the file (temporary file and rename).  Edits that
// overlap or fall outside the text are refused whole: nothing changes.
#pragma once

#include "ornithhostcore/Export.h"
#include "ornithhostcore/PascalEditQueue.h"
#include "ornithhostcore/PascalUnit.h"

#include "rtl/Exceptions.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A unit that does not parse: the parser's message and the place.
class ORNITHHOSTCORE_EXPORT EParseError : public Exception {
public:
    EParseError(QString Message, int Line, int Column) : Exception(std::move(Message)), FLine(Line), FColumn(Column) {}
    QString ClassName() const override { return QStringLiteral("EParseError"); }
    int Line() const { return FLine; }
    int Column() const { return FColumn; }

private:
    int FLine, FColumn;
};

// One visibility section of a class body.
struct TPasSectionPos {
    TPasVisibility Visibility = TPasVisibility::Default;
    qsizetype KeywordStart = -1; // -1 for the part before the first keyword
    qsizetype End = -1;          // just past its last token (the keyword's end when empty): where members are appended
};

// A name of a class's ancestor and interface list.
struct TPasListEntry {
    QString Name;
    qsizetype Offset = -1;
    qsizetype Length = 0;
};

// A method-resolution clause of a class ("function IFoo.Bar = MyBar;").
struct TPasResolution {
    bool IsFunction = false;
    QString Interface, Method, Target;
    qsizetype Start = -1; // the routine keyword
    qsizetype End = -1;   // just past its ";"
};

// The places of one class declaration.
struct ORNITHHOSTCORE_EXPORT TPasClassPos {
    const TPasType* Type = nullptr;
    qsizetype NameStart = -1;
    qsizetype ListClose = -1;  // the ")" of the ancestor and interface list; -1 without one
    QList<TPasListEntry> List; // the list's names in order (the ancestor first)
    QList<TPasResolution> Resolutions;
    qsizetype EndKeyword = -1; // the class's "end"
    QList<TPasSectionPos> Sections;
    // Where new method bodies of the class go: after its last implemented
    // method, else before "initialization", "finalization" or the unit's final "end".
    qsizetype ImplementationInsert = -1;
    // The last section of that visibility; nullptr when the class has none.
    const TPasSectionPos* Section(TPasVisibility V) const;
    // The class's own methods (not the resolution clauses), in order.
    QList<const TPasRoutine*> Methods() const;
    // The list entry of that name (without regard to case); nullptr when not listed.
    const TPasListEntry* ListEntry(const QString& Name) const;
};

class ORNITHHOSTCORE_EXPORT TPascalClassManager {
public:
    explicit TPascalClassManager(QString FileName);

    QString FileName() const { return FFileName; }
    // The current text and its parse (read again after Modified).
    const QString& Text();
    const TPasUnit& Unit();
    // The unit changed: read and parse it again on next use.
    void Modified() { FLoaded = false; }
    // A parse error: no unit header, a block or type that runs to the end
    // of the text, or no implementation section.  Message and place when
    // there is one.
    bool HasParseError(QString* Message = nullptr, TPasPos* Pos = nullptr);

    QStringList ClassNames();
    // Without regard to case; nullptr when the unit declares no such class.
    const TPasType* FindClass(const QString& Name);
    std::optional<TPasClassPos> ClassPos(const QString& Name);
    // The used unit of that name (either clause, without regard to case); nullptr when not used.
    const TPasUsedUnit* FindUsedUnit(const QString& Name);
    bool UsesUnit(const QString& Name) { return FindUsedUnit(Name) != nullptr; }
    // The ";" that ends the interface uses clause; -1 without one.
    qsizetype InterfaceUsesEnd();
    // Where the interface section's uses clause goes when there is none: just past "interface".
    qsizetype InterfaceStartEnd();

    // Replaces the text in one edit (the open editor's, else the file's).
    bool WriteText(const QString& NewText, QString* Error = nullptr);

private:
    void Load();
    QString FFileName;
    QString FText;
    TPasUnit FUnit;
    bool FLoaded = false;
};

class ORNITHHOSTCORE_EXPORT TPascalCodeUpdater {
public:
    explicit TPascalCodeUpdater(TPascalClassManager* ClassManager);
    virtual ~TPascalCodeUpdater();

    TPascalClassManager* ClassManager() const { return FClassManager; }

    // Mode: the insertion mode the caller gives (kept with the edit; edits
    // at one offset keep the order queued).
    void Add(qsizetype Offset, const QString& Text, int Mode = 2);
    // At the end of the class's section (made first by EnsureSection when
    // missing).  False when the class is not there.
    bool AddBySection(const QString& ClassName, TPasVisibility Section, const QString& Text, int Mode = 2);
    void Delete(qsizetype Start, qsizetype End);
    void DeleteLen(qsizetype Offset, qsizetype Length);
    // As Delete and DeleteLen, refused (false) unless the range lies in the class's section.
    bool DeleteBySection(const QString& ClassName, TPasVisibility Section, qsizetype Start, qsizetype End);
    bool DeleteLenBySection(const QString& ClassName, TPasVisibility Section, qsizetype Offset, qsizetype Length);
    // Queues the section keyword before the class's "end" when the class has
    // no such section (once per commit).  False when the class is not there.
    bool EnsureSection(const QString& ClassName, TPasVisibility Section);
    // Queues ", Name" at the end of the interface uses clause (or a new
    // clause) for each unit not used yet, once each.
    void EnsureUnitsUsed(const QStringList& Units);
    // Text as a "{ }" comment ("}" inside becomes ")").
    static QString MakeComment(const QString& Text);
    QString GetModuleName();
    // Raises EParseError when the unit does not parse.
    virtual void Validate();
    // Brings the unit's editor to the front (opened on the unit's text when
    // none is open), scrolls TopOffset's line to the top and puts the cursor
    // at CursorOffset.
    void ShowSource(qsizetype TopOffset, qsizetype CursorOffset);

    bool HasUpdates() const { return !FQueue.IsEmpty(); }
    int PendingCount() const { return FCount; }
    // Applies every queued edit as one edit and empties the queue.  When an
    // edit is refused nothing changes and the error is raised; the queue is emptied too.
    void CommitUpdates();
    // Drops every queued edit (a plan that failed half-way).
    void DiscardUpdates();

private:
    TPascalClassManager* FClassManager;
    TPasEditQueue FQueue;
    int FCount = 0;
    QList<QPair<QString, TPasVisibility>> FNewSections; // made by EnsureSection in this batch
    QStringList FAddedUnits;
};

// The keyword of a visibility ("private", "strict protected", ...); empty for Default.
ORNITHHOSTCORE_EXPORT QString VisibilityKeyword(TPasVisibility V);
