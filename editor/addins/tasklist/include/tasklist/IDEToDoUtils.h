// To-do comments: comments whose first word is TODO or DONE (any letter
// case), optionally followed by a priority number and the options "-o"
// (owner) and "-c" (category), then a colon and the item's text:
//
//     { TODO 2 -oAnn -cUI : check the layout }
//
// The comment scanner tokenizes a comment's UTF-8 bytes; ParseToDoComment
// finds the parts of a to-do comment as byte ranges into it; the getters cut
// them out.  Positions count bytes from 1.
#pragma once

#include "tasklist/Export.h"

#include "ornithhostcore/Scanner.h"

#include <QByteArrayView>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// A part of a comment: 1-based byte indexes into its text, EndPos
// exclusive; an absent part has StartPos 0.
struct TToDoSymbol {
    int32_t StartPos = 0;
    int32_t EndPos = 0;
};

// The comment scanner: token kinds 0 end of text, 2 word, 3 number, 4 colon,
// 5 dash.  A colon makes the next byte start a word, blanks included.
class TASKLIST_EXPORT TCommentScanner : public TScanner {
public:
    enum : int { tkEnd = 0, tkWord = 2, tkNumber = 3, tkColon = 4, tkDash = 5 };
    void NextToken() override;
    // The word hash of Word (13540 for "TODO", 13734 for "DONE"), the same
    // for every letter case.
    static uint16_t GetHashCode(QByteArrayView Word);

protected:
    void ScannerStarted() override { NextToken(); }
};

// The parts of one to-do comment.
struct TToDoParts {
    TToDoSymbol ToDo, Text, Category, Owner, Priority;
    // The comment's place in its file: 1-based position of its first byte
    // and the position just past its last byte.
    int32_t CommentStartPos = 0;
    int32_t CommentEndPos = 0;
};

// The parts of Comment (its UTF-8 bytes, delimiters included, found at the
// 1-based file position Position), or nothing when it is no to-do comment:
// another opener, no keyword as first word, or no colon.
TASKLIST_EXPORT std::optional<TToDoParts> ParseToDoComment(QByteArrayView Comment, int32_t Position);

// The getters: the bytes of each part as text.
TASKLIST_EXPORT QString ToDoText(QByteArrayView Comment, const TToDoParts& Parts);
TASKLIST_EXPORT QString ToDoOwner(QByteArrayView Comment, const TToDoParts& Parts);
TASKLIST_EXPORT QString ToDoCategory(QByteArrayView Comment, const TToDoParts& Parts);
// 0 when absent, not a number, or outside 0 to 5.
TASKLIST_EXPORT int ToDoPriority(QByteArrayView Comment, const TToDoParts& Parts);
// The keyword is DONE, in any letter case.
TASKLIST_EXPORT bool ToDoChecked(QByteArrayView Comment, const TToDoParts& Parts);

// The display form of a to-do text: CR LF becomes a blank, leading and
// trailing blanks and control characters go, tabs are deleted, then it is
// trimmed again.  The stored text stays as it is.
TASKLIST_EXPORT QString TrimText(const QString& Text);

// A Pascal comment around a to-do body: "{" + body + "}" and CR LF, every
// line break of the body made CR LF.
TASKLIST_EXPORT QString MakePascalComment(const QString& Body);

// A filter table of the to-do list (owners, categories or kinds): one entry
// per value, compared exactly.  An entry's count is -1 while the value is
// hidden; otherwise it counts the listed items that carry the value.
class TASKLIST_EXPORT TToDoFilterList {
public:
    bool Contains(const QString& Name) const { return FEntries.contains(Name); }
    // The entry's count; 0 when there is none.
    int RefCount(const QString& Name) const { return FEntries.value(Name, 0); }
    bool IsHidden(const QString& Name) const { return FEntries.value(Name, 0) == -1; }
    // Enters the value with Count, or sets the count of its entry.
    void Set(const QString& Name, int Count) { FEntries.insert(Name, Count); }
    // Counts a listed item of the value up (a hidden entry stays hidden).
    void CountUp(const QString& Name);
    void SetHidden(const QString& Name, bool Hidden);
    // Every entry that is not hidden gets 0.
    void Reset();
    void Clear() { FEntries.clear(); }
    // The values of the entries that are hidden (Removed), that have 0
    // (Zero), and of every entry with a count above 0.
    QStringList ListValues(bool Removed, bool Zero) const;
    QStringList Names() const { return FEntries.keys(); }

private:
    QMap<QString, int> FEntries;
};
