// The host's code updater base: edits of one source file given at byte
// offsets of its UTF-8 text, queued and committed together as one edit.
// The text is the file's open editor's when there is one (or the buffer of
// the file's document module that the host keeps without an editor), else
// the file's own bytes; a commit goes into that buffer as one undoable
// step, else into the file (temporary file and rename), and leaves every
// byte outside the edited ranges as it was, also in a file that is no
// valid UTF-8.  A module without an editor is written at once after the
// commit: nobody sees it to save it, and its buffer is the one copy of
// the file's text.
//
//     TCodeUpdater u("/src/Main.pas");
//     u.DeleteBySection(1, 10, 14);        // bytes 10 to 13 (0-based)
//     u.AddBySection(1, 10, "DONE");
//     u.CommitUpdates();
//
// Sections are the host's source-section values; the updater knows only
// the whole source (1), and every section reads as it.
#pragma once

#include "ornithhostcore/Export.h"
#include "ornithhostcore/PascalEditQueue.h"

#include "hostdesign/EditorAPI.h"

#include <QByteArray>
#include <QList>
#include <QString>

class ORNITHHOSTCORE_EXPORT TCodeUpdater {
public:
    explicit TCodeUpdater(QString FileName);
    virtual ~TCodeUpdater();

    QString FileName() const { return FFileName; }
    // The open editor of the file (exact name), or null.
    IPtr<TEditBuffer> Editor() const { return FindEditor(FFileName); }
    // The open editor of a file (exact name), else the buffer of its
    // document module kept without an editor, or null.
    static IPtr<TEditBuffer> FindEditor(const QString& FileName);
    // The current text as UTF-8: the editor's, else the file's bytes (empty
    // when the file cannot be read).
    QByteArray SourceBytes() const;
    // The editor is read-only.
    bool GetReadOnly() const;

    // Queues Text before the byte at the 0-based Offset; an offset below 0
    // or past the text adds it at the end.  Kind: the caller's insertion
    // mode (inserts at one offset keep the order queued).
    void AddBySection(int Section, qsizetype Offset, const QString& Text, int Kind = 2);
    // Queues the deletion of the bytes from Start up to End (0-based).
    void DeleteBySection(int Section, qsizetype Start, qsizetype End);
    bool HasUpdates() const { return !FEdits.isEmpty(); }
    // Applies the queued edits and empties the queue.  Edits that overlap
    // or fall outside the text, a read-only editor or a file that cannot be
    // read or written raise Exception and change nothing (a module without
    // an editor that cannot be written keeps its text).  Kind: the
    // caller's commit mode.
    void CommitUpdates(int Kind = 0);
    void DiscardUpdates() { FEdits.clear(); }

private:
    struct Edit {
        qsizetype Offset;
        qsizetype Count;
        QString Text;
    };
    QString FFileName;
    QList<Edit> FEdits;
};
