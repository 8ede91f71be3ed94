// Undo units over the change journal.
#include "webbrowser/UndoManager.h"

using namespace kx::web;

TUndoManager::~TUndoManager()
{
    // The recorder holds a plain this pointer, so it must be taken off a document that outlives
    // the manager. doc_ is weak, hence the lock.
    if (auto old = doc_.lock()) old->setRecorder(nullptr);
}

void TUndoManager::Attach(const THTMLDocument::Ptr& doc)
{
    if (auto old = doc_.lock()) old->setRecorder(nullptr);
    // The recorded changes belong to the old document and cannot be replayed on the new one.
    Clear();
    doc_ = doc;
    if (doc) doc->setRecorder([this](THTMLChange&& c) { add(std::move(c)); });
}

void TUndoManager::Clear()
{
    undo_.clear();
    redo_.clear();
    pending_ = TUnit();
    open_ = TUnit();
    depth_ = 0;
}

void TUndoManager::add(THTMLChange&& c)
{
    // A new change makes the undone units unusable, as they would be redone on a different state.
    redo_.clear();
    (depth_ > 0 ? open_ : pending_).Changes.push_back(std::move(c));
}

// Turns loose changes made outside a unit into one untitled undo step.
void TUndoManager::closePending()
{
    if (pending_.Changes.empty()) return;
    undo_.push_back(std::move(pending_));
    pending_ = TUnit();
}

HRESULT TUndoManager::BeginUndoUnit(const QString& title)
{
    // Only the outermost call starts a unit. Inner calls just raise the depth, and their titles
    // are dropped.
    if (depth_++ == 0) {
        closePending();
        open_ = TUnit{title, {}};
    }
    return S_OK;
}

HRESULT TUndoManager::EndUndoUnit()
{
    if (depth_ == 0) return E_UNEXPECTED;
    // A unit that recorded no change is not pushed, so Undo never has an empty step from here.
    if (--depth_ == 0 && !open_.Changes.empty()) {
        undo_.push_back(std::move(open_));
        open_ = TUnit();
    }
    return S_OK;
}

// The mark is the number of changes to keep: with five recorded and a mark of 2, the last three
// are undone, newest first, and erased. The unit stays open.
HRESULT TUndoManager::RevertOpenTo(int mark)
{
    auto doc = doc_.lock();
    if (depth_ == 0 || !doc || mark < 0 || mark > int(open_.Changes.size())) return E_UNEXPECTED;
    doc->replay([&] {
        std::size_t end = open_.Changes.size();
        while (end > std::size_t(mark)) end = THTMLChange::undoRun(open_.Changes, end, std::size_t(mark));
        open_.Changes.erase(open_.Changes.begin() + mark, open_.Changes.end());
    });
    return S_OK;
}

HRESULT TUndoManager::Undo()
{
    if (depth_ > 0) return E_UNEXPECTED;
    // Loose changes are the newest, so they have to become a unit before the last one is taken.
    closePending();
    auto doc = doc_.lock();
    if (undo_.empty() || !doc) return S_FALSE;
    TUnit unit = std::move(undo_.back());
    undo_.pop_back();
    doc->replay([&unit] {
        for (std::size_t end = unit.Changes.size(); end > 0;) end = THTMLChange::undoRun(unit.Changes, end);
    });
    redo_.push_back(std::move(unit));
    return S_OK;
}

HRESULT TUndoManager::Redo()
{
    if (depth_ > 0) return E_UNEXPECTED;
    auto doc = doc_.lock();
    if (redo_.empty() || !doc) return S_FALSE;
    closePending();
    TUnit unit = std::move(redo_.back());
    redo_.pop_back();
    doc->replay([&unit] {
        // Redo runs oldest first, the reverse of Undo, because later changes build on earlier
        // ones.
        for (const auto& c : unit.Changes) c.redo();
    });
    undo_.push_back(std::move(unit));
    return S_OK;
}

QString TUndoManager::UndoTitle() const
{
    // Undo would take the pending changes next, and they have no title.
    if (!pending_.Changes.empty()) return QString();
    return undo_.empty() ? QString() : undo_.back().Title;
}
