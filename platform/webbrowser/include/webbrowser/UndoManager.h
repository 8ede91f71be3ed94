// Undo units over a document's change journal: every change through the
// tree or the markup services lands in the open unit; a unit opened inside
// another counts as part of it.  Changes made with no unit open gather in
// one unit until the next unit opens or an undo or redo runs.
#pragma once

#include "webbrowser/HTMLDom.h"

#include <vector>

class WEBBROWSER_EXPORT TUndoManager {
public:
    struct TUnit {
        QString Title;
        std::vector<THTMLChange> Changes;
    };

    TUndoManager() = default;
    ~TUndoManager();
    TUndoManager(const TUndoManager&) = delete;
    TUndoManager& operator=(const TUndoManager&) = delete;

    // Records the document's changes from now on, forgetting the units of
    // any document before.
    void Attach(const THTMLDocument::Ptr& doc);
    void Clear();

    HRESULT BeginUndoUnit(const QString& title);
    // E_UNEXPECTED without a unit open.
    HRESULT EndUndoUnit();
    int OpenUnits() const { return depth_; }
    // The changes in the open unit so far: a command that fails part way
    // takes its own changes back to that mark, so nothing half-made stays.
    int OpenChangeCount() const { return depth_ > 0 ? int(open_.Changes.size()) : 0; }
    HRESULT RevertOpenTo(int mark);

    bool CanUndo() const { return !undo_.empty() || !pending_.Changes.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    // Takes back the newest unit; E_UNEXPECTED while a unit is open, S_FALSE
    // when there is nothing to undo.
    HRESULT Undo();
    HRESULT Redo();
    QString UndoTitle() const;
    int UndoCount() const { return int(undo_.size()) + (pending_.Changes.empty() ? 0 : 1); }

private:
    void add(THTMLChange&& c);
    void closePending();
    std::weak_ptr<THTMLDocument> doc_;
    std::vector<TUnit> undo_, redo_;
    TUnit pending_; // the changes made with no unit open
    TUnit open_;    // the unit open now
    int depth_ = 0;
};
