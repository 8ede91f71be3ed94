// The resource-module project type: its file list in the project document,
// the module commands and the check-in list.
#include "translationstudio/PolyxBaseResDLLProject.h"

#include "hostcore/MessageView.h"
#include "hostdesign/ProjectManagerNodes.h"
#include "hostdesign/ProjectModules.h"
#include "rtl/Exceptions.h"
#include "rtl/Paths.h"
#include "rtl/Xml.h"

#include <QDir>
#include <QFileInfo>

// Keeps a project's files as a list of owned entries and moves that list between memory and the
// FileList element of the project document. LoadFileList rebuilds the entries from the XML,
// UpdateFileList writes them back, and SaveFile does the latter before it puts the document on
// disk. AddFiles, RemoveModule and RenameModule change the list and tell the project manager node
// when there is one. The options live in one object made on demand, and loading and updating the
// list also read and write them.
const QString sResDLLFileFilter = QStringLiteral("All Files (*.*)|*.*|pas Files (*.pas)|*.pas");
std::function<void(const QString& FileName)> PolyxOpenTranslationFile;

namespace {

bool isDriveOrShare(const QString& name)
{
    // The length test wants something behind the colon: "C:x" counts as a drive name, a bare "C:"
    // does not.
    return (name.size() > 2 && name[1] == QLatin1Char(':')) || name.startsWith(QLatin1String("\\\\"));
}

QDomElement fileListOf(const QDomElement& node)
{
    // Looks at direct children only and takes the first match. The null element returned otherwise
    // has no children, so LoadFileList can loop over it without a test.
    for (QDomElement e = node.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (e.tagName() == QLatin1String("FileList")) return e;
    return QDomElement();
}

void appendIfExists(QStringList& list, const QString& fileName)
{
    if (QFileInfo::exists(fileName)) list.append(fileName);
}

} // namespace

QString PolyxResolveStoredName(const QString& ProjectFileName, const QString& StoredName)
{
    // Drive and share names come back untouched, before any separator is converted.
    if (isDriveOrShare(StoredName)) return StoredName;
    const QString local = kx::fromWindowsPath(StoredName);
    if (local.startsWith(QLatin1Char('/'))) return QDir::cleanPath(local);
    // The local name is appended to the project's directory and cleanPath folds the result:
    // project /p/app/x with ../res/a.rc gives /p/app/../res/a.rc and then /p/res/a.rc.
    return QDir::cleanPath(ExtractFilePath(kx::normalizeSeparators(ProjectFileName)) + local);
}

TPolyxBaseResDLLProject::TPolyxBaseResDLLProject(const QString& FileName, const QString& Personality)
    : TDocumentProject(FileName, Personality)
{}

namespace {
QString newResDLLProjectName(const IPtr<IProjectCreator>& Creator)
{
    // The creator's source text is used as the project's file name. A null creator counts like an
    // empty text, and both lead to a generated name.
    const QString source = Creator ? Creator->GetSource() : QString();
    if (!source.isEmpty()) return source;
    return kx::newProjectFileName(sResDLLNewProjectPattern, sResDLLNewProjectExt, sResDLLProjectExts);
}
} // namespace

TPolyxBaseResDLLProject::TPolyxBaseResDLLProject(const IPtr<IProjectCreator>& Creator, const QString& Personality)
    : TDocumentProject(newResDLLProjectName(Creator), Personality)
{}

TPolyxBaseResDLLProject::~TPolyxBaseResDLLProject()
{
    // The host may hold the options and the node longer than the project lives. Both point back to
    // the project without owning it, so they must be detached before it goes.
    if (FOptions) FOptions->DetachProject();
    if (FProjectContainer) FProjectContainer->DetachProject();
}

HResult TPolyxBaseResDLLProject::QueryInterface(const TGUID& iid, void** obj)
{
    // The cast selects the interface's own base within the object; a plain "this" stored through
    // the void pointer could give the caller a wrong address.
    if (iid == IViewProjectSource::IID) {
        *obj = static_cast<IViewProjectSource*>(this);
        // The caller receives a reference of its own and releases it later, so the count has to
        // rise before the return.
        _AddRef();
        return S_OK;
    }
    if (iid == IProjectCheckinFiles::IID) {
        *obj = static_cast<IProjectCheckinFiles*>(this);
        _AddRef();
        return S_OK;
    }
    return TDocumentProject::QueryInterface(iid, obj);
}

TCustomFileEntry* TPolyxBaseResDLLProject::GetFileEntry(int Index)
{
    // An index out of range gives null, which GetModuleName turns into an empty name.
    return Index < 0 || Index >= EntryCount() ? nullptr : Entry(Index);
}

QString TPolyxBaseResDLLProject::GetModuleName(int Index)
{
    const TCustomFileEntry* e = GetFileEntry(Index);
    return e ? e->ModuleName : QString();
}

TOTAModuleInfo TPolyxBaseResDLLProject::GetModuleInfo(int Index)
{
    if (Index < 0 || Index >= EntryCount()) return {};
    return {Entry(Index)->FileName, QString()};
}

QString TPolyxBaseResDLLProject::GetTargetName() { return OptionsObject()->GetTargetName(); }

TPolyxBaseResDLLOptionsInterface* TPolyxBaseResDLLProject::OptionsObject()
{
    // Made on the first request and then kept, so that all callers share the same values and the
    // same modified flag.
    if (!FOptions) FOptions = CreateOptions();
    return FOptions.get();
}

IPtr<ICustomProjectOptions> TPolyxBaseResDLLProject::GetOptions()
{
    return IPtr<ICustomProjectOptions>(static_cast<ICustomProjectOptions*>(OptionsObject()));
}

TCustomFileEntry* TPolyxBaseResDLLProject::appendEntry(std::unique_ptr<TCustomFileEntry> Entry, bool MarkModified)
{
    // The pointer returned below survives growth of the vector, because only the owning pointers
    // move and not the entries. It ends when RemoveModule erases the entry.
    FFileList.push_back(std::move(Entry));
    if (MarkModified) Modified();
    return FFileList.back().get();
}

void TPolyxBaseResDLLProject::LoadFileList()
{
    OptionsObject()->ReloadIDEOptions();
    const QDomElement list = fileListOf(PersonalityNode());
    for (QDomElement e = list.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        QString resolved, containerId;
        // The try block sits inside the loop, so one bad file element does not keep the others
        // from loading.
        try {
            const QString stored = e.attribute(QStringLiteral("FileName"));
            if (stored.isEmpty()) throw Exception(QStringLiteral("A file of the project has no name"));
            resolved = PolyxResolveStoredName(GetFileName(), stored);
            if (!e.hasAttribute(QStringLiteral("ContainerId")))
                throw Exception(QStringLiteral("The file %1 has no container id").arg(resolved));
            containerId = e.attribute(QStringLiteral("ContainerId"));
            // The entry is in the list before Read runs, so a failing Read leaves it half filled;
            // the handler takes it out again.
            AddFile(resolved, containerId, false)->Read(e);
        } catch (const Exception& error) {
            // Elements without a name or without a container id are skipped silently. A message
            // appears only for those that had both and failed later, in AddFile or Read.
            if (resolved.isEmpty() || !e.hasAttribute(QStringLiteral("ContainerId"))) continue;
            kx::MessageView().AddTitleMessage(QStringLiteral("%1: %2").arg(GetFileName(), error.Message()));
            RemoveModule(resolved);
        }
    }
}

void TPolyxBaseResDLLProject::UpdateFileList()
{
    OptionsObject()->ReflectIDEOptions();
    QDomElement node = PersonalityNode();
    QDomElement old = fileListOf(node);
    // The old element goes first; otherwise the document would hold two lists, and fileListOf
    // would keep finding the stale one.
    if (!old.isNull()) node.removeChild(old);
    QDomDocument doc = Document();
    QDomElement list = node.appendChild(doc.createElement(QStringLiteral("FileList"))).toElement();
    for (const auto& entry : FFileList) {
        QDomElement file = list.appendChild(doc.createElement(QStringLiteral("File"))).toElement();
        entry->Write(file);
        // Set after Write, so the name relative to the project replaces whatever Write stored
        // under this attribute.
        file.setAttribute(QStringLiteral("FileName"), MakeRelativePath(GetFileName(), entry->FileName));
    }
}

void TPolyxBaseResDLLProject::SaveFile()
{
    // Writing the options into the document clears their modified flag; it
    // stays set while the file has not been written.
    const bool optionsModified = OptionsObject()->GetModified();
    UpdateFileList();
    QString cause;
    if (!kx::xmlSaveToFile(Document(), GetFileName(), 2, &cause)) {
        // UpdateFileList has cleared the flag by now, so the value saved at the start is put back
        // before the error leaves.
        OptionsObject()->SetModified(optionsModified);
        throw EProjectDocumentError(
            QStringLiteral("The project file %1 cannot be written: %2").arg(GetFileName(), cause));
    }
    OptionsObject()->SetModified(false);
    SetModified(false);
    // Read after the write, because writing changes the file's time.
    SetFileDate(QFileInfo(GetFileName()).lastModified());
}

void TPolyxBaseResDLLProject::AddFiles(const QStringList& Files)
{
    for (const QString& f : Files) {
        const IPtr<IItemContainerCreator> creator = FindItemContainerCreator(f);
        // A file for which no creator is found gets an empty container id. LoadFileList accepts
        // that, since it tests whether the attribute exists and not what it holds.
        TCustomFileEntry* e = AddFile(f, creator ? creator->GetContainerId() : QString(), true);
        if (FProjectContainer) FProjectContainer->AddProjectItem(e);
    }
}

void TPolyxBaseResDLLProject::AddModule(const QString& AFileName, const QString& AModuleName, const QString& Parent)
{
    const IPtr<IItemContainerCreator> creator = FindItemContainerCreator(AFileName);
    TCustomFileEntry* e = AddFile(AFileName, creator ? creator->GetContainerId() : QString(), true);
    e->Parent = Parent;
    e->ModuleName = AModuleName;
}

int TPolyxBaseResDLLProject::indexOf(const QString& FileName) const
{
    // Names are compared exactly, including case, and the first of several equal names wins.
    for (size_t i = 0; i < FFileList.size(); ++i)
        if (FFileList[i]->FileName == FileName) return int(i);
    return -1;
}

void TPolyxBaseResDLLProject::RemoveModule(const QString& AFileName)
{
    // The modified flag is left alone here: LoadFileList drops broken entries through this method,
    // and that is no change by the user. An unknown name is ignored.
    const int i = indexOf(AFileName);
    if (i < 0) return;
    if (FProjectContainer) FProjectContainer->RemoveProjectItem(AFileName);
    // Destroys the entry, so pointers to it obtained from FindFileEntry or GetFileEntry are dead
    // from here on.
    FFileList.erase(FFileList.begin() + i);
}

void TPolyxBaseResDLLProject::RenameModule(const QString& AFileName, const QString& ANewFileName,
                                           const QString& ANewModuleName)
{
    const int i = indexOf(AFileName);
    if (i < 0) return;
    // The entry must carry its new name before the node is told, because RenameProjectItem looks
    // the entry up under that name.
    FFileList[size_t(i)]->FileName = ANewFileName;
    FFileList[size_t(i)]->ModuleName = ANewModuleName;
    if (FProjectContainer) FProjectContainer->RenameProjectItem(AFileName, ANewFileName, ANewModuleName);
    // Brings the new name into the document in memory at once; the file on disk is still the old
    // one, hence the modified mark that follows.
    UpdateFileList();
    Modified();
}

void TPolyxBaseResDLLProject::OpenModule(const QString& FileName, bool Show)
{
    Q_UNUSED(Show);
    const int i = indexOf(FileName);
    if (i < 0) return;
    TCustomFileEntry* e = FFileList[size_t(i)].get();
    const QFileInfo info(e->FileName);
    // Without QDir::CaseSensitive the name filter ignores case, so an entry /p/main.rc finds
    // Main.rc on disk and takes over that spelling.
    const QStringList onDisk = info.dir().entryList({info.fileName()}, QDir::Files | QDir::Hidden, QDir::NoSort);
    // The filter treats characters such as * and [ as wildcards and may return other files too;
    // the comparison keeps just the name that differs by case at most.
    for (const QString& name : onDisk)
        if (name.compare(info.fileName(), Qt::CaseInsensitive) == 0) {
            e->FileName = ExtractFilePath(e->FileName) + name;
            break;
        }
    // The hook may be empty, and then the call does no more than correct the spelling.
    if (PolyxOpenTranslationFile) PolyxOpenTranslationFile(e->FileName);
}

TCustomFileEntry* TPolyxBaseResDLLProject::FindFileEntry(const QString& FileName) const
{
    const int i = indexOf(FileName);
    return i < 0 ? nullptr : FFileList[size_t(i)].get();
}

bool TPolyxBaseResDLLProject::ContainsFileEntry(const TCustomFileEntry* Entry) const
{
    // Compares addresses and reads nothing through Entry, so entries with equal names stay
    // distinct.
    for (const auto& e : FFileList)
        if (e.get() == Entry) return true;
    return false;
}

QString TPolyxBaseResDLLProject::GetCheckinList()
{
    QStringList list{GetFileName()};
    for (const auto& e : FFileList) list.append(e->FileName);
    // Companion files go into a second list, so the loop below does not walk a list that is
    // growing.
    QStringList result = list;
    for (const QString& f : list) {
        // For /p/a.ofm the file /p/a.ofn joins the list, and for /p/a.rc the file /p/a.rcn, if
        // they exist. The project's own files are listed without such a check.
        const QString ext = ExtractFileExt(f);
        if (ext.compare(QLatin1String(".ofm"), Qt::CaseInsensitive) == 0)
            appendIfExists(result, ChangeFileExt(f, QStringLiteral(".ofn")));
        else if (ext.compare(QLatin1String(".rc"), Qt::CaseInsensitive) == 0)
            appendIfExists(result, ChangeFileExt(f, QStringLiteral(".rcn")));
    }
    QString base = ChangeFileExt(list.first(), QString());
    const qsizetype cut = base.lastIndexOf(QLatin1Char('_'));
    // Cuts the last underscore part of the file name: /p/App_de becomes /p/App. An underscore in a
    // directory does not count: in /my_p/App it stands at 3, before the last slash at 5, and the
    // name stays whole.
    if (cut > base.lastIndexOf(QLatin1Char('/'))) base = base.left(cut);
    appendIfExists(result, base + QStringLiteral(".opr"));
    appendIfExists(result, base + QStringLiteral(".oof"));
    return result.join(QLatin1Char(';'));
}
