// The structural-highlighting framework (see StructuralHighlight.h).
#include "hostdesign/StructuralHighlight.h"

#include "hostcore/HostEvents.h"

#include <algorithm>

// ---- block pool -----------------------------------------------------------------

PVerdaneStructureBlock TVerdaneBlockPool::NewBlock()
{
    // Allocates only when every slot is in use. With 10 slots and used_ pruned back to 3, the next
    // block reuses slot 3. Holding blocks by pointer keeps their addresses when the vector grows.
    if (size_t(used_) == blocks_.size()) blocks_.push_back(std::make_unique<TVerdaneStructureBlock>());
    PVerdaneStructureBlock b = blocks_[size_t(used_)].get();
    *b = TVerdaneStructureBlock();
    // Set after the assignment above, which would otherwise wipe it.
    b->PoolIndex = used_++;
    return b;
}

void TVerdaneBlockPool::Cache(PVerdaneStructureBlock Block)
{
    // Parent must be set before this call, since only direct children of the root are counted.
    // PruneFrom takes the same count back.
    if (Block && Block->Parent == root_) ++root_->ChildCount;
}

PVerdaneStructureBlock TVerdaneBlockPool::FindOutermost(int Line) const
{
    for (int i = 0; i < used_; ++i) {
        const PVerdaneStructureBlock b = blocks_[size_t(i)].get();
        if (b->Parent != root_) continue;
        if (b->StartLine > Line) break; // the root's children follow in text order
        if (b->StartLine <= Line && b->EndLine >= Line) return b;
    }
    return nullptr;
}

void TVerdaneBlockPool::PruneFrom(PVerdaneStructureBlock Block)
{
    // Comparing the slot with the pointer rejects a block from another pool that happens to carry
    // a valid index.
    if (!Block || Block->PoolIndex < 0 || Block->PoolIndex >= used_ || blocks_[size_t(Block->PoolIndex)].get() != Block)
        return;
    // The count is corrected while used_ still covers the dropped blocks. Their memory stays, so
    // old pointers to them will later show other blocks.
    for (int i = Block->PoolIndex; i < used_; ++i)
        if (blocks_[size_t(i)]->Parent == root_) --root_->ChildCount;
    used_ = Block->PoolIndex;
}

void TVerdaneBlockPool::PruneFromLine(int Line)
{
    for (int i = 0; i < used_; ++i) {
        const PVerdaneStructureBlock b = blocks_[size_t(i)].get();
        if (b->Parent == root_ && b->StartLine >= Line) {
            PruneFrom(b);
            return;
        }
    }
}

void TVerdaneBlockPool::Reset()
{
    used_ = 0;
    root_->ChildCount = 0;
}

// ---- special marks --------------------------------------------------------------

void TVerdaneSpecialHashTable::Add(int Line, int Col, const QString& Word, int Kind)
{
    marks_.insert(Line, TVerdaneSpecialMark{Line, Col, Word, Kind});
}

void TVerdaneSpecialHashTable::ClearFrom(int Line, int Col)
{
    for (auto it = marks_.begin(); it != marks_.end();) {
        if (it.key() > Line || (it.key() == Line && it->Col >= Col)) it = marks_.erase(it);
        else ++it;
    }
}

QList<TVerdaneSpecialMark> TVerdaneSpecialHashTable::Marks() const
{
    QList<TVerdaneSpecialMark> all = marks_.values();
    std::sort(all.begin(), all.end(),
              [](const auto& a, const auto& b) { return a.Line != b.Line ? a.Line < b.Line : a.Col < b.Col; });
    return all;
}

// ---- highlighter ----------------------------------------------------------------

TStructuralHighlighter::TStructuralHighlighter(const IPtr<IOTAEditView>& View) : view_(View) { root_.Level = 0; }

TStructuralHighlighter::~TStructuralHighlighter() = default;

void TStructuralHighlighter::Invalidate(int Line)
{
    Line = std::max(1, Line);
    // Changes between two parses merge into the topmost line: 12, 7, then 20 gives 7. Without a
    // pending change the old value is stale and is replaced.
    firstChanged_ = pending_ ? std::min(firstChanged_, Line) : Line;
    pending_ = true;
}

// A parse is due after a change, or when the view comes within 256 lines of where the last one
// stopped. With lowestParsed_ at 500 and the bottom row at 300, 500 <= 556 holds, so parsing goes
// on if the buffer has more than 500 lines.
bool TStructuralHighlighter::NeedsReparse()
{
    if (pending_) return true;
    if (!view_) return false;
    const IPtr<IOTAEditBuffer> buffer = view_->GetBuffer();
    if (!buffer) return false;
    // The view shows (or nearly shows) lines the last parse stopped above.
    return lowestParsed_ <= view_->GetBottomRow() + 256 && lowestParsed_ < buffer->GetLinesInBuffer();
}

bool TStructuralHighlighter::Refresh()
{
    if (!NeedsReparse()) return false;
    // No text changed, so the parse continues where the last one stopped.
    if (!pending_) firstChanged_ = std::max(1, lowestParsed_);
    Reparse();
    // Cleared after Reparse, so the request survives if Reparse throws.
    pending_ = false;
    ++reparses_;
    return true;
}

QList<const TVerdaneStructureBlock*> TStructuralHighlighter::Blocks() const
{
    QList<const TVerdaneStructureBlock*> out;
    for (int i = 0; i < pool_.Count(); ++i) out.append(pool_.Block(i));
    return out;
}

// ---- editor notifier ------------------------------------------------------------

TStructuralEditorNotifier::TStructuralEditorNotifier(const IPtr<TEditBuffer>& Editor) : editor_(Editor) {}

TStructuralEditorNotifier::~TStructuralEditorNotifier()
{
    // The handler captures this and must be gone before the highlighters are.
    if (editor_ && changedCookie_) editor_->Changed.Remove(changedCookie_);
    highlighters_.clear();
}

void TStructuralEditorNotifier::Attach()
{
    // The cookie doubles as the mark of being attached, so a second call does not subscribe again.
    if (!editor_ || changedCookie_) return;
    changedCookie_ = editor_->Changed.Add([this](int line) {
        for (const auto& h : highlighters_) h->Invalidate(line);
    });
    for (int i = 0; i < editor_->GetEditViewCount(); ++i) ViewCreated(editor_->View(i));
}

void TStructuralEditorNotifier::ViewCreated(TEditView* View)
{
    if (!View) return;
    // One highlighter per view, even if a view is announced again after Attach has found it.
    for (const auto& h : highlighters_)
        if (h->View().get() == static_cast<IOTAEditView*>(View)) return;
    if (TStructuralHighlighter* h = CreateHighlighter(IPtr<IOTAEditView>(View))) highlighters_.emplace_back(h);
}

TStructuralHighlighter* TStructuralEditorNotifier::Highlighter(int Index) const
{
    return Index >= 0 && size_t(Index) < highlighters_.size() ? highlighters_[size_t(Index)].get() : nullptr;
}

// Returns how many highlighters parsed again, not how many there are.
int TStructuralEditorNotifier::RefreshAll()
{
    int n = 0;
    for (const auto& h : highlighters_) n += h->Refresh() ? 1 : 0;
    return n;
}

// ---- controller -----------------------------------------------------------------

TStructuralHighlightingController::TStructuralHighlightingController() = default;

TStructuralHighlightingController::~TStructuralHighlightingController()
{
    // The cookies are set only by Start, and the handlers behind them capture this.
    if (started_) {
        kx::EditorOpened().Remove(openedCookie_);
        kx::EditorClosing().Remove(closingCookie_);
        kx::EditViewCreated().Remove(viewCookie_);
        kx::HostIdle().Remove(idleCookie_);
    }
    notifiers_.clear();
}

void TStructuralHighlightingController::Start()
{
    if (started_) return;
    started_ = true;
    openedCookie_ = kx::EditorOpened().Add([this](TEditBuffer* e) { editorOpened(e); });
    // Erasing the notifier also runs its destructor, which takes its handler off the closing
    // buffer.
    closingCookie_ = kx::EditorClosing().Add(
        [this](TEditBuffer* e) { std::erase_if(notifiers_, [e](const auto& n) { return n->Editor().get() == e; }); });
    viewCookie_ = kx::EditViewCreated().Add([this](TEditView* v) {
        const IPtr<IOTAEditBuffer> b = v->GetBuffer();
        if (TStructuralEditorNotifier* n = NotifierFor(b.get())) n->ViewCreated(v);
    });
    // Edits only mark lines as changed; the parsing waits for idle time, so several edits can
    // share one parse.
    idleCookie_ = kx::HostIdle().Add([this] { RefreshAll(); });
    // Picks up editors opened before Start; the handlers above see only later ones.
    for (const IPtr<TEditBuffer>& e : kx::openEditors()) editorOpened(e.get());
}

void TStructuralHighlightingController::editorOpened(TEditBuffer* Editor)
{
    if (!Editor || NotifierFor(Editor)) return;
    if (TStructuralEditorNotifier* n = CreateNotifier(IPtr<TEditBuffer>(Editor))) {
        // Stored before Attach, so NotifierFor already finds it while the highlighters are
        // created.
        notifiers_.emplace_back(n);
        n->Attach();
    }
}

TStructuralEditorNotifier* TStructuralHighlightingController::NotifierFor(const IOTAEditBuffer* Editor) const
{
    // Both sides are compared as IOTAEditBuffer pointers, since a pointer to another base of the
    // same object may differ.
    for (const auto& n : notifiers_)
        if (static_cast<const IOTAEditBuffer*>(n->Editor().get()) == Editor) return n.get();
    return nullptr;
}

int TStructuralHighlightingController::RefreshAll()
{
    int n = 0;
    for (const auto& notifier : notifiers_) n += notifier->RefreshAll();
    return n;
}
