// Result lines the host keeps in step with edits (the host's line-buffer
// list), and opening a place of a file in the editor.
//
// A line registered with the list (AddLine, with its file name) starts at
// its own line; while the file is open in an editor, each edit of the
// buffer (its Changed event) moves the lines below the edit by the lines
// the edit added or took, and a line inside a deleted range goes to the
// edit's first line.  TrackPos answers the line as it stands now.  A buffer
// that was closed is let go: its lines keep their last place.
//
//     LineBufferList()->AddLine(line, "/src/Unit1.pas");   // line: an IFileEntryLine
//     auto [row, col] = line->GetFileEntry()->TrackPos(line);
//     ShowError("/src/Unit1.pas", row, col, QString());
//
// Everything runs on the main thread.
#pragma once

#include "rtl/Export.h"
#include "rtl/Interfaces.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

class TLineFileEntry;

// A line the host keeps in step (the result lines of the refactoring
// windows implement it).
struct IFileEntryLine : IInterface {
    KX_INTERFACE(IFileEntryLine, IInterface, "{4C2E9A17-6B3D-4F08-A5C1-D7E83B92F615}");
    virtual TLineFileEntry* GetFileEntry() = 0;
    virtual void SetFileEntry(TLineFileEntry* Entry) = 0;
    virtual int GetLine() = 0;
    virtual int GetColumn() = 0;
    virtual IInterface* GetIdentifier() = 0;
};

class TEditBuffer;

// One file's registered lines (the host's file entry of the line-buffer list;
// ornithhostcore has a TFileEntry of its own, for project files).
class HOSTDESIGN_EXPORT TLineFileEntry {
public:
    explicit TLineFileEntry(QString FileName);
    ~TLineFileEntry();
    TLineFileEntry(const TLineFileEntry&) = delete;
    TLineFileEntry& operator=(const TLineFileEntry&) = delete;
    QString FileName() const { return FFileName; }
    // The line's place now (line, column); the line's own place when it is
    // not registered here.
    QPair<int, int> TrackPos(IFileEntryLine* Line);
    int LineCount() const { return int(FLines.size()); }

private:
    friend class TLineBufferList;
    void add(IFileEntryLine* Line);
    void remove(IFileEntryLine* Line);
    // Follows the file's open buffer (once it is open); lets a closed one go.
    void attach(TEditBuffer* Buffer = nullptr);
    void detach();
    void changed(int FirstLine);

    QString FFileName;
    QHash<IFileEntryLine*, int> FLines; // the tracked line of each
    IPtr<TEditBuffer> FBuffer;
    int FCookie = 0;
    int FBufferLines = 0;
};

class HOSTDESIGN_EXPORT TLineBufferList {
public:
    TLineBufferList();
    ~TLineBufferList();
    // Registers the line under the file and gives it its file entry.
    void AddLine(IFileEntryLine* Line, const QString& FileName);
    // Unregisters it (its entry set to null); nothing for an unknown line.
    void RemoveLine(IFileEntryLine* Line);
    // Lines registered now.
    int Count() const;

private:
    QHash<QString, TLineFileEntry*> FEntries;
    int FOpened = 0, FClosing = 0;
};

// The host's list.
HOSTDESIGN_EXPORT TLineBufferList* LineBufferList();

// Opens the file in the editor (the open buffer of that file, else the
// file from disk) and puts the caret on the line (1-based); false when the
// file is neither open nor readable.
HOSTDESIGN_EXPORT bool ShowInEditor(const QString& FileName, int Line);
// Shows a place of a file in the editor: line and column (1-based), with
// the message on the status line.  False as ShowInEditor.
HOSTDESIGN_EXPORT bool ShowError(const QString& FileName, int Line, int Column, const QString& Message);

namespace kx {
// The places shown (ShowInEditor, ShowError) as "file:line:column", oldest
// first; for tests.
HOSTDESIGN_EXPORT QStringList shownEditorPlaces();
HOSTDESIGN_EXPORT void clearShownEditorPlaces();
} // namespace kx
