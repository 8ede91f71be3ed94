// To-do items and the source to-do manager (IDEToDoMgr.h).
#include "tasklist/IDEToDoMgr.h"

#include "tasklist/IDEToDoAddDlg.h"
#include "tasklist/IDEToDoUpdaters.h"

#include "hostcore/Registrations.h"
#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/ProjectIntf.h"
#include "hostdesign/ProjectManagerNodes.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Menus.h"
#include "ornithhostcore/CodeUpdater.h"
#include "ornithhostcore/PascalUnitManager.h"
#include "ornithhostcore/SourceToDoUpdaters.h"
#include "rtl/Exceptions.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>
#include <QThread>

#include <algorithm>
#include <mutex>

namespace {

// Names equal without case have the same length (case folding maps one
// code unit to one): the length rules out most names at once.
bool tdmSameName(const QString& A, const QString& B)
{
    return A.size() == B.size() && A.compare(B, Qt::CaseInsensitive) == 0;
}

// The innermost project-files scope of this thread.
thread_local TToDoProjectFilesScope* tdmFilesScope = nullptr;

IPtr<IOTAProject> tdmActiveProject()
{
    const auto services = Supports<IOTAModuleServices>(KestrixIDEServices());
    if (!services) return {};
    const IPtr<IOTAProjectGroup> group = services->MainProjectGroup();
    return group ? group->GetActiveProject() : IPtr<IOTAProject>();
}

// Inside a scope for the same project the answer comes from its prepared set. Otherwise every
// module of the project is compared in turn, which adds up when many managers ask.
bool tdmProjectHasFile(const IPtr<IOTAProject>& Project, const QString& FileName)
{
    if (tdmFilesScope && tdmFilesScope->Project() == Project.get()) return tdmFilesScope->Has(FileName);
    const auto modules = Supports<IOTAProjectModules>(Project);
    if (!modules) return false;
    for (int i = 0; i < modules->GetModuleCount(); ++i)
        if (tdmSameName(modules->GetModuleInfo(i).FileName, FileName)) return true;
    return false;
}

void tdmWakeParseThread() { Pasmgr::ParseThread().Modified(); }

bool tdmOnMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no main thread to compare with. The answer is then
    // yes, so that Parse takes its own snapshot.
    return !app || QThread::currentThread() == app->thread();
}

// One change of an Edit run: delete the bytes from Start up to End
// (comment-relative, 1-based; End == Start deletes nothing), then add Text
// at Start.  Rank: the part's place in the usual layout (keyword 0,
// priority 1, owner 2, category 3, text 4); inserts at one place keep it.
struct TdmChange {
    int Start;
    int End;
    QString Text;
    int Rank;
};

} // namespace

// ---- items -----------------------------------------------------------------

TSourceToDoItem::TSourceToDoItem(TSourceToDoManager* AManager) : FManager(AManager) {}

// The values are read out of the item's copy of the comment by the part positions found at
// parsing. Setting a value changes the source and not this copy, so the getters give the old value
// until the manager has parsed again.
QString TSourceToDoItem::GetText() { return ToDoText(FComment.Text, FParts); }
QString TSourceToDoItem::GetOwner() { return ToDoOwner(FComment.Text, FParts); }
QString TSourceToDoItem::GetCategory() { return ToDoCategory(FComment.Text, FParts); }
TOTAToDoPriority TSourceToDoItem::GetPriority() { return ToDoPriority(FComment.Text, FParts); }
bool TSourceToDoItem::GetChecked() { return ToDoChecked(FComment.Text, FParts); }
QString TSourceToDoItem::GetKind() { return QStringLiteral("$Source"); }
QString TSourceToDoItem::GetModuleName() { return FManager->GetSourceFileName(); }
// The positions in FComment and FParts fit the source as last parsed. Once the manager is marked
// as not parsed, the item counts as invalid and can be neither shown nor edited.
bool TSourceToDoItem::IsValid() { return FManager->GetIsParsed(); }
bool TSourceToDoItem::InProject() { return FManager->InProject(); }

bool TSourceToDoItem::CanShow() { return IsValid(); }
bool TSourceToDoItem::CanEdit() { return IsValid() && FManager->GetUpdater() && FManager->HasView(); }
bool TSourceToDoItem::CanDelete() { return CanEdit(); }
void TSourceToDoItem::DoubleClicked()
{
    if (CanShow()) Show();
}
bool TSourceToDoItem::Edit() { return AddToDoItemForm()->Edit(IPtr<INTAToDoItem>(this)); }

// The two indexes into the host's image list tell files in the project from others; -1 means draw
// nothing, and DrawImage returns on it.
int TSourceToDoItem::ImageIndex()
{
    if (!IsValid()) return -1;
    return InProject() ? 91 : 92;
}

void TSourceToDoItem::DrawImage(QPainter* Canvas, const QRect& Rect)
{
    const int index = ImageIndex();
    if (index < 0 || !Canvas) return;
    const auto services = Supports<INTAServices>(KestrixIDEServices());
    TImageList* images = services ? services->GetImageList() : nullptr;
    if (!images || index >= images->Count()) return;
    const QImage picture = images->Picture(index);
    if (!picture.isNull()) Canvas->drawImage(Rect.topLeft(), picture);
}

void TSourceToDoItem::Show()
{
    const QString name = GetModuleName();
    IPtr<TEditBuffer> buffer = TCodeUpdater::FindEditor(name);
    // If no editor holds the file, it is opened, provided it exists on disk, and the editor is
    // then looked up again. A file that cannot be opened ends the method silently.
    if (!buffer && QFileInfo(name).isFile()) {
        try {
            kx::showModule(name);
        } catch (const Exception&) {
            return;
        }
        buffer = TCodeUpdater::FindEditor(name);
    }
    if (!buffer) return;
    kx::bringEditorToFront(buffer);
    TEditView* view = buffer->View(0);
    if (!view) return;
    // Both positions count from 1, so two is taken off. A comment at 101 with its keyword at 4
    // gives 103 counted from 0, which is the 104th byte of the file.
    const qsizetype bytePos = qsizetype(FComment.StartPos) + FParts.ToDo.StartPos - 2; // 0-based
    view->SetCursorPos(view->ByteOffsetToPos(std::max<qsizetype>(0, bytePos)));
}

// Has the updater go through the present source and looks for the same bytes at the same position.
// A comment that merely moved because a line was added above it counts as changed too. Without an
// updater the answer is false.
bool TSourceToDoItem::CommentUnchanged()
{
    const IPtr<IToDoUpdater> updater = FManager->GetUpdater();
    if (!updater) return false;
    bool found = false;
    updater->ParseItems(
        [&](QByteArrayView Comment, int Position) {
            if (Position == FComment.StartPos && Comment == QByteArrayView(FComment.Text)) found = true;
        },
        0);
    return found;
}

// Collects the differences first, then checks the source once, then writes. A value equal to the
// present one makes no change, and false means the comment was no longer as parsed and nothing was
// written.
bool TSourceToDoItem::ApplyChanges(const TToDoItemChanges& Changes)
{
    QList<TdmChange> changes;
    const TToDoParts& p = FParts;
    if (Changes.Text && *Changes.Text != GetText()) changes.append({p.Text.StartPos, p.Text.EndPos, *Changes.Text, 4});
    if (Changes.Checked && *Changes.Checked != GetChecked())
        changes.append(
            {p.ToDo.StartPos, p.ToDo.EndPos, *Changes.Checked ? QStringLiteral("DONE") : QStringLiteral("TODO"), 0});
    if (Changes.Priority && *Changes.Priority != GetPriority()) {
        // Priority 0 is written as no number: the empty text makes the change a plain deletion of
        // the old digit. Where the comment has no priority yet, the new one goes right behind the
        // keyword.
        const QString value = *Changes.Priority == 0 ? QString() : QString::number(*Changes.Priority);
        if (p.Priority.StartPos != 0) changes.append({p.Priority.StartPos, p.Priority.EndPos, value, 1});
        else changes.append({p.ToDo.EndPos, p.ToDo.EndPos, u' ' + value, 1});
    }
    auto option = [&](const std::optional<QString>& Value, const QString& Current, const TToDoSymbol& Sym,
                      const char* Prefix, int Rank) {
        if (!Value || *Value == Current) return;
        // An empty value removes the whole option, prefix included. Owner "qa" becomes "-oqa", and
        // is put behind the priority, or behind the keyword if there is none.
        const QString text = Value->isEmpty() ? QString() : QLatin1String(Prefix) + *Value;
        if (Sym.StartPos != 0) {
            changes.append({Sym.StartPos, Sym.EndPos, text, Rank});
        } else {
            const int at = p.Priority.StartPos != 0 ? p.Priority.EndPos : p.ToDo.EndPos;
            changes.append({at, at, u' ' + text, Rank});
        }
    };
    option(Changes.Owner, GetOwner(), p.Owner, "-o", 2);
    option(Changes.Category, GetCategory(), p.Category, "-c", 3);
    if (changes.isEmpty()) return true;
    if (!FManager->GetUpdater()) return true;
    // The positions stem from the last parse, so this has to come before the first write.
    // Otherwise the edits could land in the middle of other text.
    if (!CommentUnchanged()) {
        FManager->SetIsParsed(false);
        return false;
    }
    // From the end of the comment towards its start; at one place the part
    // that comes later in the layout goes first, so the earlier one lands
    // before it.
    std::stable_sort(changes.begin(), changes.end(), [](const TdmChange& A, const TdmChange& B) {
        return A.Start != B.Start ? A.Start > B.Start : A.Rank > B.Rank;
    });
    for (const TdmChange& c : changes) {
        // A replacement is a deletion followed by an insertion at the same start. The manager
        // takes one off the sum of the two positions, as both count from 1.
        if (c.End > c.Start)
            FManager->Delete(FComment.StartPos + c.Start, FComment.StartPos + c.End, ToDoSourceSection);
        if (!c.Text.isEmpty()) FManager->Add(FComment.StartPos + c.Start, c.Text, ToDoSourceSection);
    }
    return true;
}

// These setters ignore the result. After one has written, the source no longer matches
// FComment.Text, so a second setter is refused until the next parse; several values belong in one
// ApplyChanges call.
void TSourceToDoItem::SetText(const QString& Value) { ApplyChanges({.Text = Value}); }
void TSourceToDoItem::SetChecked(bool Value) { ApplyChanges({.Checked = Value}); }
void TSourceToDoItem::SetPriority(TOTAToDoPriority Value) { ApplyChanges({.Priority = Value}); }
void TSourceToDoItem::SetOwner(const QString& Value) { ApplyChanges({.Owner = Value}); }
void TSourceToDoItem::SetCategory(const QString& Value) { ApplyChanges({.Category = Value}); }

void TSourceToDoItem::Delete()
{
    const IPtr<IToDoUpdater> updater = FManager->GetUpdater();
    if (!updater) return;
    // If the comment is not where the last parse found it, nothing is deleted, and the manager is
    // just marked for a new parse.
    const bool unchanged = CommentUnchanged();
    FManager->SetIsParsed(false);
    if (unchanged) updater->DeleteText(FComment.StartPos, FComment.EndPos, ToDoSourceSection);
}

// ---- managers --------------------------------------------------------------

TSourceToDoManager::TSourceToDoManager(const QString& AName, const QString& ASourceFileName, bool AIsManaged)
    : FName(AName), FSourceFileName(ASourceFileName), FIsManaged(AIsManaged)
{}

TSourceToDoManager::~TSourceToDoManager()
{
    FItems.clear();
    FManagedItems.clear();
}

IPtr<TSourceToDoItem> TSourceToDoManager::CreateItem() { return IPtr<TSourceToDoItem>(new TSourceToDoItem(this)); }

// Start and End are sums of two positions that both count from 1: comment 101 and part 4 give 105,
// and one less is the byte meant, 104. Unparse marks the items stale but does not wake the parse
// thread.
void TSourceToDoManager::Delete(int Start, int End, int Section)
{
    if (!GetUpdater()) return;
    Unparse();
    GetUpdater()->DeleteText(Start - 1, End - 1, Section);
}

void TSourceToDoManager::Add(int Position, const QString& Text, int Section)
{
    if (!GetUpdater()) return;
    Unparse();
    GetUpdater()->AddText(Position - 1, Text, Section);
}

void TSourceToDoManager::TakeSnapshot()
{
    TSnapshot s;
    s.Updater = GetUpdater();
    // For a code updater it is enough to note the file name, plus the text if an editor holds the
    // file; Parse does the rest on its own thread. Other updaters have their comments gathered
    // here, since Parse does not call ParseItems.
    if (auto* code = dynamic_cast<TToDoCodeUpdater*>(s.Updater.get())) {
        s.FileName = code->FileName();
        if (const IPtr<TEditBuffer> buffer = TCodeUpdater::FindEditor(s.FileName)) s.Text = buffer->Utf8();
    } else if (s.Updater) {
        QList<TToDoComment> comments;
        s.Updater->ParseItems(
            [&comments](QByteArrayView Text, int Position) {
                // The view covers the updater's own bytes, so they are copied to outlast the
                // callback. The end position stays 0 because Parse uses just the text and the
                // start.
                comments.append({Text.toByteArray(), Position, 0});
            },
            0);
        s.Comments = std::move(comments);
    }
    std::lock_guard g(FSnapshotLock); // the old copy goes after the lock
    // The change count this copy belongs to. Parse compares it at the end to learn whether the
    // source has changed since.
    s.Changes = FChanges;
    std::swap(FSnapshot, s);
}

void TSourceToDoManager::Parse()
{
    // On the main thread the copy is taken afresh. On the parse thread the editors must not be
    // read, so the copy made during Prepare is used.
    if (tdmOnMainThread()) TakeSnapshot();
    TSnapshot s;
    {
        std::lock_guard g(FSnapshotLock);
        s = FSnapshot;
    }
    FItems.clear();
    // Without an updater the items are gone and the manager stays unparsed, so a later run tries
    // again.
    if (!s.Updater) return;
    const auto comment = [this](QByteArrayView Text, int Position) { ParseComment(Text, Position); };
    if (s.Comments) {
        for (const TToDoComment& c : std::as_const(*s.Comments)) comment(c.Text, c.StartPos);
    } else if (auto* code = dynamic_cast<TToDoCodeUpdater*>(s.Updater.get())) {
        QByteArray text;
        // The editor's text goes before the file on disk, as it may hold unsaved changes. A file
        // that cannot be opened yields empty text and thus no items, yet counts as parsed.
        if (s.Text) {
            text = *s.Text;
        } else {
            QFile f(s.FileName);
            if (f.open(QIODevice::ReadOnly)) text = f.readAll();
        }
        code->ParseText(text, comment);
    }
    std::lock_guard g(FSnapshotLock);
    // If the copy was taken at count 4 and an edit raises it to 5 during the parse, the items are
    // already out of date. The flag then stays false and the next run parses again.
    if (FChanges == s.Changes) FIsParsed = true;
}

void TSourceToDoManager::Unparse()
{
    std::lock_guard g(FSnapshotLock);
    ++FChanges;
    FIsParsed = false;
}

void TSourceToDoManager::SetIsParsed(bool Value)
{
    // The two directions differ: true merely sets the flag, while false also counts a change, so
    // that a parse under way cannot mark itself as finished, and wakes the thread.
    if (Value) {
        FIsParsed = true;
        return;
    }
    Unparse();
    tdmWakeParseThread();
}

bool TSourceToDoManager::IsManager(const QString& Name)
{
    return tdmSameName(Name, FName) || (!FSourceFileName.isEmpty() && tdmSameName(Name, FSourceFileName));
}

void TSourceToDoManager::Rename(const QString& OldName, const QString& NewName)
{
    // Names must match exactly here, case included, unlike in IsManager. A change of case alone is
    // therefore a rename as well.
    auto rename = [this](const QString& Old, const QString& New) {
        bool changed = false;
        if (FName == Old && FName != New) {
            FName = New;
            changed = true;
        }
        if (!FSourceFileName.isEmpty() && FSourceFileName == Old && FSourceFileName != New) {
            FSourceFileName = New;
            changed = true;
        }
        return changed;
    };
    bool changed = rename(OldName, NewName);
    const QString ext = QFileInfo(FName).suffix();
    // Covers a manager whose file shares the base name but not the extension. With FName
    // "Unit1.h", a rename of "Unit1.cpp" to "Unit2.cpp" misses at first; with the extension
    // swapped, "Unit1.h" becomes "Unit2.h" and matches.
    if (!changed && QFileInfo(NewName).suffix().compare(ext, Qt::CaseInsensitive) != 0) {
        auto withExt = [&](const QString& Name) {
            const QFileInfo f(Name);
            // The suffix and its dot are cut off: "Unit1.cpp" has 9 characters, less 3 and 1
            // leaves "Unit1". A name without a suffix is kept whole.
            const QString base = f.completeSuffix().isEmpty() ? Name : Name.left(Name.size() - f.suffix().size() - 1);
            return base + u'.' + ext;
        };
        changed = rename(withExt(OldName), withExt(NewName));
    }
    if (changed) tdmWakeParseThread();
}

void TSourceToDoManager::SetUpdater(const IPtr<IToDoUpdater>& Updater)
{
    // Declared before the guard, so it is destroyed after it. With the two lines swapped, the old
    // updater could be destroyed while the lock is held.
    IPtr<IToDoUpdater> old; // let go outside the lock
    std::lock_guard g(FUpdaterLock);
    old = std::exchange(FUpdater, Updater);
}

IPtr<INTAToDoItem> TSourceToDoManager::GetItem(int Index)
{
    // An index out of range gives an empty pointer here, where TToDoList::GetItem throws. Collate
    // tests for it before adding an item.
    if (Index < 0 || Index >= FItems.size()) return {};
    return FItems.at(Index);
}

IPtr<IToDoManager> TSourceToDoManager::GetManagedItem(int Index)
{
    if (Index < 0 || Index >= FManagedItems.size()) return {};
    return FManagedItems.at(Index);
}

bool TSourceToDoManager::HasView()
{
    const IPtr<TDocumentModule> module = kx::findModule(FName);
    return module && module->Buffer() && module->Buffer()->GetEditViewCount() > 0;
}

bool TSourceToDoManager::InProject()
{
    // A managed file counts as part of the project whether or not the project lists it.
    if (const IPtr<IOTAProject> project = tdmActiveProject()) return FIsManaged || tdmProjectHasFile(project, FName);
    return FIsManaged;
}

void TSourceToDoManager::ProjectChanged()
{
    // A manager stays if its file is open or in the project, but only while a project is active.
    // With none, even a manager with an open view asks to be deleted.
    if ((HasView() || InProject()) && tdmActiveProject()) return;
    if (OnDeleteRequest) OnDeleteRequest(this);
}

// Found on first need and kept until SetUpdater replaces it. An open module goes first, so edits
// reach the open document; the file handler is tried just when no module is open. If neither gives
// one, the next call searches again.
IPtr<IToDoUpdater> TSourceToDoManager::GetUpdater()
{
    std::lock_guard g(FUpdaterLock);
    if (!FUpdater) {
        if (const IPtr<TDocumentModule> module = kx::findModule(GetSourceFileName()))
            FUpdater = Supports<IToDoUpdater>(module);
        else if (const TToDoFileHandlerClass* handler = GetCFileHandler(FName)) FUpdater = handler->Create(FName);
    }
    return FUpdater;
}

void TSourceToDoManager::ParseComment(QByteArrayView Text, int Position)
{
    // Called for every comment in the source; those that are not to-do comments give no result and
    // are passed over.
    const std::optional<TToDoParts> parts = ParseToDoComment(Text, Position);
    if (!parts) return;
    const IPtr<TSourceToDoItem> item = CreateItem();
    item->FParts = *parts;
    // Owns a copy of the bytes, which CommentUnchanged later compares with the source. The
    // position is stored as the item's data too, and the sort by module uses it for file order.
    item->FComment = {Text.toByteArray(), Position, parts->CommentEndPos};
    item->FData = Position;
    FItems.append(item);
}

// ---- the project to-do file -------------------------------------------------

QString ProjectItemKind() { return QStringLiteral("Project To-Do file"); }

TToDoProjectFilesScope::TToDoProjectFilesScope(const IPtr<IOTAProject>& Project)
    : FProject(Project), FOuter(tdmFilesScope)
{
    if (const auto modules = Supports<IOTAProjectModules>(Project)) {
        const int n = modules->GetModuleCount();
        FFiles.reserve(n);
        // The names are case-folded once, so that one lookup replaces a walk over all modules. The
        // set is not renewed: files the project gains during the scope are not seen through it.
        for (int i = 0; i < n; ++i) FFiles.insert(modules->GetModuleInfo(i).FileName.toCaseFolded());
    }
    tdmFilesScope = this;
}

// Scopes nest by pointing back to the outer one, so they must end in reverse order and on the
// thread that began them.
TToDoProjectFilesScope::~TToDoProjectFilesScope() { tdmFilesScope = FOuter; }

void TProjectToDoItem::Delete()
{
    const IPtr<IToDoUpdater> updater = FManager->GetUpdater();
    if (!updater) return;
    const bool unchanged = CommentUnchanged();
    if (unchanged) updater->DeleteText(FComment.StartPos, FComment.EndPos, ToDoSourceSection);
    // Marked after the deletion, so the parse this wakes can find the text without the item. The
    // mark is set even when the comment had changed and nothing was deleted.
    FManager->SetIsParsed(false);
}

void TProjectToDoItem::DoubleClicked()
{
    // Opens the edit dialog, where other source items jump to their place in the editor.
    if (CanEdit()) Edit();
}

QString TProjectToDoItem::GetKind() { return ProjectItemKind(); }

TProjectToDoManager::TProjectToDoManager(const QString& AName) : TSourceToDoManager(AName, {}, false)
{
    // Making the manager can thus open the project's to-do file, add it to the project or create
    // it. FName is replaced by the active project's to-do file name; without a project it stays as
    // given and there is no updater.
    CreateUpdater();
}

IPtr<TSourceToDoItem> TProjectToDoManager::CreateItem() { return IPtr<TSourceToDoItem>(new TProjectToDoItem(this)); }

// The file belongs to one project, so any change of project ends this manager, with no test of
// views or membership. The list makes a new one when it goes through the project's files or when
// an item is added.
void TProjectToDoManager::ProjectChanged()
{
    if (OnDeleteRequest) OnDeleteRequest(this);
}

void TProjectToDoManager::AddItem(int Position, const QString& Body)
{
    IPtr<IToDoUpdater> updater = GetUpdater();
    // The first try in the constructor may have failed or found no project, so it is repeated
    // before giving up.
    if (!updater) {
        CreateUpdater();
        updater = GetUpdater();
    }
    if (!updater) {
        // With a project, its to-do file could be neither opened nor made.
        if (tdmActiveProject())
            throw Exception(QStringLiteral("The project's to-do file \"%1\" cannot be opened or made").arg(FName));
        return;
    }
    // MakeComment turns its argument into a comment in place, so it needs a copy of Body.
    QString comment = Body;
    updater->MakeComment(comment);
    updater->AddText(Position - 1, comment, ToDoSourceSection);
    Unparse();
}

void TProjectToDoManager::CreateUpdater()
{
    const IPtr<IOTAProject> project = tdmActiveProject();
    if (!project) return;
    const QFileInfo projectFile(project->GetFileName());
    FName = projectFile.dir().filePath(projectFile.completeBaseName() + QStringLiteral(".todo"));
    // The project's entry: its open module, else the file opened as a
    // to-do module.
    IPtr<TDocumentModule> module;
    // Looked up before the file is opened, because it decides below whether the file still has to
    // be added to the project.
    const bool listed = tdmProjectHasFile(project, FName);
    if (listed || QFileInfo(FName).isFile()) {
        module = kx::findModule(FName);
        if (!module) {
            try {
                module = kx::openModule(FName, &TToDoModule::Make);
            } catch (const Exception&) {
                module = nullptr;
            }
        }
        // A file already beside the project joins it, with its text.
        if (module && !listed)
            if (auto* configurable = dynamic_cast<TConfigurableProject*>(project.get()))
                kx::projectAddFiles(configurable, {FName});
    }
    // None: a new empty one, added to the project and not shown.  A file
    // on disk that cannot be read is never replaced by an empty one.
    if (!module && !QFileInfo::exists(FName)) {
        try {
            module = kx::createSourceModule(IPtr<IOTAModuleCreator>(new TToDoFileCreator(FName)), &TToDoModule::Make);
        } catch (const Exception&) {
            module = nullptr;
        }
    }
    // On failure this clears the updater, and AddItem can tell from that whether to throw.
    SetUpdater(module ? Supports<IToDoUpdater>(module) : IPtr<IToDoUpdater>());
}

IPtr<IToDoManager> TProjectManagerCreator::CreateManager(const QString& Name, bool)
{
    return IPtr<IToDoManager>(new TProjectToDoManager(Name));
}

bool TProjectManagerCreator::CanHandleFile(const QString& FileName) { return IsToDoFile(FileName); }

// ---- the file-handler registry -------------------------------------------

namespace {

std::mutex& tdmHandlersLock()
{
    static std::mutex m;
    return m;
}
QList<const TToDoFileHandlerClass*>& tdmHandlers()
{
    static QList<const TToDoFileHandlerClass*> list;
    return list;
}

} // namespace

void RegisterCFileHandler(const TToDoFileHandlerClass* Handler)
{
    // Handlers are asked in the order of registration. The list stores the bare pointer without
    // taking ownership, so a handler has to live until it is unregistered; one registered twice
    // must also be taken out twice.
    if (!Handler) return;
    std::lock_guard g(tdmHandlersLock());
    tdmHandlers().append(Handler);
}

void UnregisterCFileHandler(const TToDoFileHandlerClass* Handler)
{
    std::lock_guard g(tdmHandlersLock());
    tdmHandlers().removeOne(Handler);
    if (tdmHandlers().isEmpty()) tdmHandlers().squeeze();
}

const TToDoFileHandlerClass* GetCFileHandler(const QString& FileName)
{
    std::lock_guard g(tdmHandlersLock());
    for (const TToDoFileHandlerClass* h : tdmHandlers())
        if (h->HandlesFile && h->HandlesFile(FileName)) return h;
    return nullptr;
}

// ---- the unit's sections -----------------------------------------------------

namespace IDEToDoMgr {

namespace {
IPtr<IToDoManager> tdmCreateSourceManager(const QString& Name, const QString& SourceFileName, bool IsManaged)
{
    return IPtr<IToDoManager>(new TSourceToDoManager(Name, SourceFileName, IsManaged));
}
IPtr<IToDoManager> tdmCreateProjectManager(const QString& Name)
{
    return TProjectManagerCreator().CreateManager(Name, false);
}
std::optional<kx::RegistrationHandle>& tdmSourceUpdaters()
{
    static std::optional<kx::RegistrationHandle> handle;
    return handle;
}
// The source updaters' file handler, taken out of the C file handlers.
kx::RegistrationHandle gToDoSourceFileHandler;
} // namespace

void initialization()
{
    // Other units reach these functions through the pointers, which finalization sets back to
    // null; callers there must allow for a null pointer.
    RegisterCFileHandlerProc = &RegisterCFileHandler;
    UnregisterCFileHandlerProc = &UnregisterCFileHandler;
    GetCFileHandlerProc = &GetCFileHandler;
    CreateSourceToDoManagerProc = &tdmCreateSourceManager;
    CreateProjectToDoManagerProc = &tdmCreateProjectManager;
    // The host's source updaters of Pascal and C files: their document
    // modules answer the to-do updater, and files not open are read through
    // the same updater by its handler class.
    tdmSourceUpdaters() = kx::addSourceToDoUpdaters();
    RegisterCFileHandler(&kx::sourceToDoFileHandler());
    gToDoSourceFileHandler = kx::RegistrationHandle([] { UnregisterCFileHandler(&kx::sourceToDoFileHandler()); });
}

void finalization()
{
    // The handler leaves the registry before the source updaters are taken down, so no new lookup
    // can return it while they go.
    gToDoSourceFileHandler.reset();
    tdmSourceUpdaters().reset();
    RegisterCFileHandlerProc = nullptr;
    UnregisterCFileHandlerProc = nullptr;
    GetCFileHandlerProc = nullptr;
    CreateSourceToDoManagerProc = nullptr;
    CreateProjectToDoManagerProc = nullptr;
}

} // namespace IDEToDoMgr
