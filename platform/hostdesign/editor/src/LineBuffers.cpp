// Result lines kept in step with edits, and places shown in the editor
// (see LineBuffers.h).
#include "hostdesign/LineBuffers.h"

#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditorAPI.h"

#include <QFileInfo>

namespace {

// Keeps registered result lines in step while their files are edited, and shows places in the
// editor. Each file with lines has one entry, which maps the line objects to their current numbers
// and listens to the file's open buffer. The list makes an entry with a file's first line, deletes
// it with the last, and attaches or detaches it as editors open and close. Showing a place is
// separate: it brings up the file, moves the cursor and records the request in a shared list.
QStringList& shownPlaces()
{
    static auto* l = new QStringList;
    return *l;
}

IPtr<TEditBuffer> openBufferOf(const QString& FileName)
{
    for (const IPtr<TEditBuffer>& b : kx::openEditors())
        if (b->GetFileName() == FileName) return b;
    return nullptr;
}

bool showPlace(const QString& FileName, int Line, int Column)
{
    IPtr<TEditBuffer> buffer = openBufferOf(FileName);
    if (buffer) {
        kx::bringEditorToFront(buffer);
    } else {
        if (!QFileInfo(FileName).isFile()) return false;
        try {
            buffer = kx::showModule(FileName)->Buffer();
        } catch (const Exception&) {
            return false;
        }
    }
    // A line or column below 1 is raised to 1 for the cursor, while the recorded place keeps the
    // values as passed.
    if (const IPtr<IOTAEditView> view = buffer->GetTopView())
        view->SetCursorPos(TOTAEditPos{qMax(1, Column), qMax(1, Line)});
    shownPlaces() << QStringLiteral("%1:%2:%3").arg(FileName).arg(Line).arg(Column);
    return true;
}

} // namespace

TLineFileEntry::TLineFileEntry(QString FileName) : FFileName(std::move(FileName)) {}

TLineFileEntry::~TLineFileEntry() { detach(); }

void TLineFileEntry::attach(TEditBuffer* Buffer)
{
    if (FBuffer && !openBufferOf(FFileName)) detach(); // closed since
    // A second subscription would shift the lines twice for one edit.
    if (FBuffer) return;
    FBuffer = Buffer ? IPtr<TEditBuffer>(Buffer) : openBufferOf(FFileName);
    if (!FBuffer) return;
    // The starting count that changed() measures the first edit against, so it must be taken no
    // later than the subscription.
    FBufferLines = FBuffer->GetLinesInBuffer();
    FCookie = FBuffer->Changed.Add([this](int FirstLine) { changed(FirstLine); });
}

void TLineFileEntry::detach()
{
    if (!FBuffer) return;
    FBuffer->Changed.Remove(FCookie);
    FBuffer = nullptr;
    FCookie = 0;
}

void TLineFileEntry::changed(int FirstLine)
{
    const int lines = FBuffer->GetLinesInBuffer();
    const int delta = lines - FBufferLines;
    FBufferLines = lines;
    if (delta == 0) return;
    for (auto it = FLines.begin(); it != FLines.end(); ++it) {
        if (it.value() <= FirstLine) continue;
        // A line inside the range an edit took goes to the edit's first line.
        it.value() = qMax(FirstLine, it.value() + delta);
    }
}

void TLineFileEntry::add(IFileEntryLine* Line)
{
    attach();
    FLines.insert(Line, Line->GetLine());
}

void TLineFileEntry::remove(IFileEntryLine* Line) { FLines.remove(Line); }

QPair<int, int> TLineFileEntry::TrackPos(IFileEntryLine* Line)
{
    attach();
    const int column = Line->GetColumn();
    const auto it = FLines.constFind(Line);
    // A line that is not registered here falls back to its own stored number.
    return {it == FLines.cend() ? Line->GetLine() : it.value(), column};
}

TLineBufferList::TLineBufferList()
{
    // A file opened after its lines were registered is followed from then
    // on; a closed one is let go.
    FOpened = kx::EditorOpened().Add([this](TEditBuffer* Buffer) {
        if (TLineFileEntry* e = FEntries.value(Buffer->GetFileName())) e->attach(Buffer);
    });
    FClosing = kx::EditorClosing().Add([this](TEditBuffer* Buffer) {
        // An entry following a different buffer of the same name is left attached.
        if (TLineFileEntry* e = FEntries.value(Buffer->GetFileName()); e && e->FBuffer.get() == Buffer) e->detach();
    });
}

TLineBufferList::~TLineBufferList()
{
    // Both handlers capture this list, so they go before the entries they look up are deleted.
    kx::EditorOpened().Remove(FOpened);
    kx::EditorClosing().Remove(FClosing);
    qDeleteAll(FEntries);
}

void TLineBufferList::AddLine(IFileEntryLine* Line, const QString& FileName)
{
    if (!Line) return;
    // A line belongs to one entry at a time. This may delete its old entry, so the slot below is
    // looked up only afterwards.
    RemoveLine(Line);
    TLineFileEntry*& entry = FEntries[FileName];
    if (!entry) entry = new TLineFileEntry(FileName);
    entry->add(Line);
    Line->SetFileEntry(entry);
}

void TLineBufferList::RemoveLine(IFileEntryLine* Line)
{
    if (!Line) return;
    TLineFileEntry* entry = Line->GetFileEntry();
    if (!entry || FEntries.value(entry->FileName()) != entry) return;
    entry->remove(Line);
    Line->SetFileEntry(nullptr);
    if (entry->LineCount() == 0) {
        // The key is read from the entry, so the entry leaves the map before it is deleted.
        FEntries.remove(entry->FileName());
        delete entry;
    }
}

int TLineBufferList::Count() const
{
    int n = 0;
    for (const TLineFileEntry* e : FEntries) n += e->LineCount();
    return n;
}

TLineBufferList* LineBufferList()
{
    static auto* list = new TLineBufferList;
    return list;
}

bool ShowInEditor(const QString& FileName, int Line) { return showPlace(FileName, Line, 1); }

bool ShowError(const QString& FileName, int Line, int Column, const QString& Message)
{
    Q_UNUSED(Message);
    return showPlace(FileName, Line, Column);
}

namespace kx {

QStringList shownEditorPlaces() { return shownPlaces(); }

void clearShownEditorPlaces() { shownPlaces().clear(); }

} // namespace kx
