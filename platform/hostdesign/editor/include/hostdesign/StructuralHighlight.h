// The editor's structural-highlighting framework: a controller that watches
// the source editors and asks a language for a notifier per editor, the
// notifier that makes a highlighter per edit view, and the highlighter base
// that records the first changed line, keeps the blocks (a pool of block
// records under a root) and the special marks (flow-control words) and asks
// its language for a reparse when the text changes or the view scrolls past
// what was parsed.  A language supplies the three factories and the reparse.
//
// Block records: lines 1-based, columns 1-based as the edit view counts
// them, positions 0-based character offsets.  The pool hands blocks out in
// the order they are made (a parent before its children) and keeps them
// between reparses; an incremental reparse prunes a block and every block
// made after it, then parses again from that block's start.
#pragma once

#include "hostdesign/EditorAPI.h"

#include <QList>
#include <QMultiHash>
#include <QString>

#include <deque>
#include <memory>
#include <vector>

struct TVerdaneStructureBlock {
    int StartCol = 0;
    int StartLine = -1;
    qsizetype StartPos = 0;
    int EndCol = 0;
    int EndLine = -1;
    qsizetype EndPos = 0;
    int Level = 0;
    TVerdaneStructureBlock* Parent = nullptr;
    int ChildCount = 0; // kept for the root: its direct children
    int PoolIndex = -1; // the order it was made in; -1 for the root
};
using PVerdaneStructureBlock = TVerdaneStructureBlock*;

class HOSTDESIGN_EXPORT TVerdaneBlockPool {
public:
    explicit TVerdaneBlockPool(PVerdaneStructureBlock Root) : root_(Root) {}
    // A fresh block, the next in order (storage is reused).
    PVerdaneStructureBlock NewBlock();
    // Records a finished block (its end is set).
    void Cache(PVerdaneStructureBlock Block);
    // The outermost block among the root's children whose lines hold Line;
    // null when none does.
    PVerdaneStructureBlock FindOutermost(int Line) const;
    // Drops Block and every block made after it; the root's child count
    // follows.
    void PruneFrom(PVerdaneStructureBlock Block);
    // Drops the root's children that start on Line or below (and all made
    // after the first of them).
    void PruneFromLine(int Line);
    void Reset();
    int Count() const { return used_; }
    PVerdaneStructureBlock Block(int Index) const
    {
        return Index >= 0 && Index < used_ ? blocks_[size_t(Index)].get() : nullptr;
    }
    PVerdaneStructureBlock Root() const { return root_; }

private:
    PVerdaneStructureBlock root_;
    std::vector<std::unique_ptr<TVerdaneStructureBlock>> blocks_;
    int used_ = 0;
};

// A flow-control mark: the word at its line and column and a kind number.
struct TVerdaneSpecialMark {
    int Line = 0;
    int Col = 0;
    QString Word;
    int Kind = 0;
    bool operator==(const TVerdaneSpecialMark&) const = default;
};

class HOSTDESIGN_EXPORT TVerdaneSpecialHashTable {
public:
    void Add(int Line, int Col, const QString& Word, int Kind);
    void Clear() { marks_.clear(); }
    // Drops the marks at or after Line and column Col.
    void ClearFrom(int Line, int Col = 0);
    QList<TVerdaneSpecialMark> MarksOn(int Line) const { return marks_.values(Line); }
    // Every mark, by line and column.
    QList<TVerdaneSpecialMark> Marks() const;
    int Count() const { return int(marks_.size()); }

private:
    QMultiHash<int, TVerdaneSpecialMark> marks_;
};

class HOSTDESIGN_EXPORT TStructuralHighlighter {
public:
    explicit TStructuralHighlighter(const IPtr<IOTAEditView>& View);
    virtual ~TStructuralHighlighter();
    TStructuralHighlighter(const TStructuralHighlighter&) = delete;
    TStructuralHighlighter& operator=(const TStructuralHighlighter&) = delete;

    // The language's parse of the view's text (the first virtual).
    virtual void Reparse() = 0;

    // The framework: records a change from Line on; Refresh reparses when
    // a change is pending or the view shows lines below what was parsed.
    void Invalidate(int Line);
    bool NeedsReparse();
    // Answers whether it reparsed.
    bool Refresh();

    IPtr<IOTAEditView> View() const { return view_; }
    PVerdaneStructureBlock RootBlock() { return &root_; }
    TVerdaneSpecialHashTable* SpecialTable() { return &special_; }
    TVerdaneBlockPool* BlockPool() { return &pool_; }
    // The first line changed since the last reparse (1 before the first).
    int FirstChangedLine() const { return firstChanged_; }
    int LowestParsedLine() const { return lowestParsed_; }
    void SetLowestParsedLine(int Line) { lowestParsed_ = Line; }
    int ReparseCount() const { return reparses_; }
    // The blocks as they stand, in the order they were made.
    QList<const TVerdaneStructureBlock*> Blocks() const;

private:
    IPtr<IOTAEditView> view_;
    TVerdaneStructureBlock root_;
    TVerdaneBlockPool pool_{&root_};
    TVerdaneSpecialHashTable special_;
    int firstChanged_ = 1;
    bool pending_ = true;
    int lowestParsed_ = 0;
    int reparses_ = 0;
};

class HOSTDESIGN_EXPORT TStructuralEditorNotifier {
public:
    explicit TStructuralEditorNotifier(const IPtr<TEditBuffer>& Editor);
    virtual ~TStructuralEditorNotifier();
    TStructuralEditorNotifier(const TStructuralEditorNotifier&) = delete;
    TStructuralEditorNotifier& operator=(const TStructuralEditorNotifier&) = delete;

    // The highlighter factory: one per edit view; null to leave a view out.
    virtual TStructuralHighlighter* CreateHighlighter(const IPtr<IOTAEditView>& View) = 0;

    // The framework: makes highlighters for the editor's views and follows
    // its changes.
    void Attach();
    void ViewCreated(TEditView* View);
    IPtr<TEditBuffer> Editor() const { return editor_; }
    int HighlighterCount() const { return int(highlighters_.size()); }
    TStructuralHighlighter* Highlighter(int Index) const;
    // Reparses what waits; answers how many reparsed.
    int RefreshAll();

private:
    IPtr<TEditBuffer> editor_;
    std::vector<std::unique_ptr<TStructuralHighlighter>> highlighters_;
    int changedCookie_ = 0;
};

class HOSTDESIGN_EXPORT TStructuralHighlightingController {
public:
    TStructuralHighlightingController();
    virtual ~TStructuralHighlightingController();
    TStructuralHighlightingController(const TStructuralHighlightingController&) = delete;
    TStructuralHighlightingController& operator=(const TStructuralHighlightingController&) = delete;

    // The notifier factory: a notifier for an editor that takes part, null
    // for any other.
    virtual TStructuralEditorNotifier* CreateNotifier(const IPtr<TEditBuffer>& Editor) = 0;

    // Starts watching: notifiers for the open editors and every editor
    // opened later; idle time reparses.  The language's constructor calls
    // it once its factory can run.
    void Start();
    int NotifierCount() const { return int(notifiers_.size()); }
    // The notifier of an editor; null when it takes no part.
    TStructuralEditorNotifier* NotifierFor(const IOTAEditBuffer* Editor) const;
    // Reparses what waits in every editor; answers how many reparsed.
    int RefreshAll();

private:
    void editorOpened(TEditBuffer* Editor);
    std::vector<std::unique_ptr<TStructuralEditorNotifier>> notifiers_;
    int openedCookie_ = 0, closingCookie_ = 0, viewCookie_ = 0, idleCookie_ = 0;
    bool started_ = false;
};
