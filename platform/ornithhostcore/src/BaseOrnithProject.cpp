// The host's Pascal project base classes and file entries.
#include "ornithhostcore/BaseOrnithProject.h"

#include "hostdesign/BuildConfigurationsFile.h"
#include "hostdesign/ProjectFileWriter.h"
#include "hostdesign/ProjectModules.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

TFileEntry::~TFileEntry() = default;

// Called by WriteToProject between StartItem and EndItem, so each name and value pair lands on the
// item being written.
void TFileEntry::WriteMetadata(IMSProjectFile& File)
{
    for (const auto& [name, value] : Metadata) File.AddMetadata(name, value);
}

// An entry of kind 11 is a package reference and keeps its name as it stands, while any other file
// is written relative to the project file. The item must stay open until its metadata is written.
void TFileEntry::WriteToProject(IMSProjectFile& File, const QString& ProjectFileName)
{
    File.StartItem(ItemName, Kind() == 11 ? FileName : MakeRelativePath(ProjectFileName, FileName));
    WriteMetadata(File);
    File.EndItem();
}

IPtr<TFileEntry> TContainerManager::CreateEntry(const QString& FileName, const QString& ContainerId,
                                                TBaseOrnithProject*)
{
    // An empty container id gives the item name "None", yet the entry's ContainerId field keeps
    // the empty string, so the two can differ.
    IPtr<TFileEntry> e(new TFileEntry(FileName, ContainerId.isEmpty() ? QStringLiteral("None") : ContainerId));
    e->ContainerId = ContainerId;
    return e;
}

TOrnithClueqProject::~TOrnithClueqProject() = default;

TBaseOrnithProject::TBaseOrnithProject(const QString& FileName, const QString& ProjectType)
    : TConfigurableProject(ExtractModuleName(FileName)), projectType_(ProjectType)
{
    SetFileName(FileName);
    SetApplicationType(ProjectType);
    SetCurrent(QStringLiteral("Win32"), QStringLiteral("Debug"));
    SetPlatforms({QStringLiteral("Win32")});
}

TBaseOrnithProject::~TBaseOrnithProject()
{
    // Entries are reference counted and can outlive the project, so their plain back pointer is
    // cleared here lest it dangle.
    for (const auto& e : entries_) e->Project = nullptr;
}

namespace {
// The host's Save of a Pascal project writes it as the project writes
// itself (its application type, imports and file entries).
class TOrnithProjectWriter : public TInterfacedObject, public IOTAProjectFileWriter {
public:
    KX_INTERFACES(IOTAProjectFileWriter)
    explicit TOrnithProjectWriter(TBaseOrnithProject* Project)
        : project_(static_cast<IOTAProject*>(Project)), raw_(Project)
    {}
    // Goes through the raw pointer because this Save belongs to TBaseOrnithProject; the interface
    // pointer beside it only holds the reference.
    void WriteProjectFile() override { raw_->Save(); }

private:
    IPtr<IOTAProject> project_; // keeps raw_ alive
    TBaseOrnithProject* raw_;
};
} // namespace

HResult TBaseOrnithProject::QueryInterface(const TGUID& iid, void** obj)
{
    // The base class answers first, so the cases below are reached only for interfaces it does not
    // offer.
    if (TConfigurableProject::QueryInterface(iid, obj) == S_OK) return S_OK;
    if (iid == IOTAProjectFileWriter::IID) {
        // Each query makes a new writer. It holds a reference to the project, so a caller that
        // keeps the writer keeps the project alive too.
        auto* writer = new TOrnithProjectWriter(this);
        return writer->QueryInterface(iid, obj);
    }
    if (iid == IOTAPackageList::IID) {
        *obj = static_cast<IOTAPackageList*>(this);
        // The caller receives a counted reference, as QueryInterface requires, and must release
        // it.
        _AddRef();
        return S_OK;
    }
    // These two interfaces live on the module's twin object. Without a twin the query falls
    // through to E_NOINTERFACE.
    if (iid == IProjectListUpdater::IID || iid == IProjectStyle::IID)
        if (const IPtr<IInterface> twin = GetModuleIntf()) return twin->QueryInterface(iid, obj);
    *obj = nullptr;
    return E_NOINTERFACE;
}

// Compares module names without regard to case or folder. With Flag false the package references
// (kind 11) are passed over; with Flag true they count as modules as well.
bool TBaseOrnithProject::HasModule(const QString& Name, bool Flag)
{
    for (const auto& e : entries_)
        if ((Flag || e->Kind() != 11) && ExtractModuleName(e->FileName).compare(Name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString TBaseOrnithProject::GetPackageText()
{
    QStringList names;
    for (const auto& e : entries_)
        if (e->Kind() == 11) names << ExtractModuleName(e->FileName);
    return names.join(QLatin1Char(';'));
}

void TBaseOrnithProject::InstallPackages()
{
    if (!IsPackage()) return;
    TDesignPackageInfo info;
    info.name = ExtractModuleName(GetFileName());
    info.symbolFileName = QualifyPath(GetFileName(), info.name + QStringLiteral(".ocp"));
    // GetPackageText joins the names with ";", and this splits them again. Skipping empty parts
    // turns the empty text of a package without references into an empty list, not a list holding
    // one empty name.
    info.requiredPackages = GetPackageText().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    kx::registerDesignPackage(info);
}

void TBaseOrnithProject::Initialize(const TProjectDocument* Document)
{
    AfterConstruction();
    InstallModuleHandlers();
    if (!Document) return;
    // The document has to be set before the steps below.
    SetMSBuildDocument(*Document);
    // The application type the file records (a program may be a console
    // program or a library); a package stays a package.
    const QString recorded = Document->Root().GetProperty(QStringLiteral("AppType"));
    // A recorded "Package" is ignored for a project that is not one, so reading a file neither
    // makes nor unmakes a package.
    if (!recorded.isEmpty() && !IsPackage() && recorded.compare(QLatin1String("Package"), Qt::CaseInsensitive) != 0) {
        projectType_ = recorded;
        SetApplicationType(recorded);
    }
    // MSProjectFile caches an object built over the document. Dropping it makes the next call
    // build one over the document just set.
    projectFile_.reset();
    for (const QString& line : LoadBuildConfigurations(*this, Document->Root())) AddWarning(line);
    readMainSource();
    if (auto twin = Supports<IProjectListUpdater>(GetModuleIntf())) twin->LoadFileInfo();
    // Comes last, so that whatever loading changed does not leave a freshly opened project marked
    // as modified.
    SetModified(false);
}

IPtr<TFileEntry> TBaseOrnithProject::FindFileEntry(const QString& FileName)
{
    // Both sides are qualified against the project file, so a relative and a full spelling of one
    // path match. The comparison regards case, unlike HasModule.
    const QString wanted = QualifyPath(GetFileName(), FileName);
    for (const auto& e : entries_)
        if (QualifyPath(GetFileName(), e->FileName) == wanted) return e;
    return {};
}

// Does no check for duplicates; readMainSource asks FindFileEntry before it calls this. A null
// entry is ignored.
void TBaseOrnithProject::AddToContainerList(const IPtr<TFileEntry>& Entry)
{
    if (!Entry) return;
    AttachEntry(*Entry);
    entries_.append(Entry);
}

IPtr<IMSProjectFile> TBaseOrnithProject::MSProjectFile()
{
    if (!projectFile_) projectFile_ = IPtr<TMSProjectFile>(new TMSProjectFile(MSBuildDocument()));
    return IPtr<IMSProjectFile>(projectFile_);
}

void TBaseOrnithProject::Save()
{
    // Application type, imports and the twin's file information go into the document before it is
    // written to disk. The modified flag is cleared only after that, so a save that raises leaves
    // it as it was.
    TProjectNode root = MSBuildDocument().Root();
    root.SetProperty(QStringLiteral("AppType"), ProjectType());
    for (const QString& t : Targets().split(QLatin1Char(';'), Qt::SkipEmptyParts))
        root.AddImport(t, QStringLiteral("Exists('%1')").arg(t));
    if (auto twin = Supports<IProjectListUpdater>(GetModuleIntf())) twin->SaveFileInfo();
    MSBuildDocument().Save(GetFileName());
    SetModified(false);
}

namespace {

// Drops Pascal comments ({...}, (*...*), //...) and string literals' effect
// on the scan: literals are kept (they carry the file names).
QString withoutComments(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // Each branch leaves i on the last character it consumed, and the loop's increment steps past
    // it.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\'')) {
            const qsizetype end = text.indexOf(QLatin1Char('\''), i + 1);
            // An unclosed literal runs to the end of the text. A doubled quote, as in 'it''s', is
            // read as two literals side by side and so is still copied whole.
            const qsizetype stop = end < 0 ? text.size() : end + 1;
            out += text.mid(i, stop - i);
            i = stop - 1;
        } else if (c == QLatin1Char('{')) {
            const qsizetype end = text.indexOf(QLatin1Char('}'), i + 1);
            if (end < 0) break;
            // The blank keeps the words around a comment apart: "Main{x}in" becomes "Main in",
            // which the unit pattern can still match.
            out += QLatin1Char(' ');
            i = end;
        } else if (c == QLatin1Char('(') && i + 1 < text.size() && text[i + 1] == QLatin1Char('*')) {
            // The search starts past the opening star, so "(*)" opens a comment and does not also
            // close it.
            const qsizetype end = text.indexOf(QLatin1String("*)"), i + 2);
            if (end < 0) break;
            out += QLatin1Char(' ');
            i = end + 1;
        } else if (c == QLatin1Char('/') && i + 1 < text.size() && text[i + 1] == QLatin1Char('/')) {
            const qsizetype end = text.indexOf(QLatin1Char('\n'), i);
            if (end < 0) break;
            // Stops just before the line break, which the next round then copies, so the lines
            // stay separate.
            i = end - 1;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

// Adds file entries for what the main source names. A missing or unopenable source only gives a
// warning and the project still loads, whereas a directory or an oversized file raises
// EMSBuildError.
void TBaseOrnithProject::readMainSource()
{
    const QString main = MainSource();
    if (main.isEmpty()) return;
    const QFileInfo info(main);
    if (!info.exists()) {
        AddWarning(QStringLiteral("%1: the main source %2 does not exist").arg(GetFileName(), main));
        return;
    }
    if (!info.isFile() || info.size() > kMaxProjectFileSize)
        throw EMSBuildError(
            QStringLiteral("%1: the main source %2 is not a readable source file").arg(GetFileName(), main));
    QFile f(main);
    if (!f.open(QIODevice::ReadOnly)) {
        AddWarning(QStringLiteral("%1: cannot read the main source %2").arg(GetFileName(), main));
        return;
    }
    const QString text = withoutComments(QString::fromUtf8(f.readAll()));
    // The units of the uses or contains clause with their files.
    static const QRegularExpression unitIn(QStringLiteral(R"((\w+(?:\.\w+)*)\s+in\s+'([^'\r\n]+)')"),
                                           QRegularExpression::CaseInsensitiveOption);
    // From "Forms, Main in 'src/Main.pas'" only Main yields an entry, since a unit without a
    // quoted path does not match. The path is taken relative to the project file.
    for (auto it = unitIn.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const QString file = QualifyPath(GetFileName(), m.captured(2));
        // A file that already has an entry keeps it, so nothing is listed twice.
        if (FindFileEntry(file)) continue;
        AddToContainerList(IPtr<TFileEntry>(new TFileEntry(file, QStringLiteral("PQCReference"))));
    }
    // The packages a package requires.
    static const QRegularExpression requires_(QStringLiteral(R"(\brequires\b([^;]*);)"),
                                              QRegularExpression::CaseInsensitiveOption);
    const auto r = requires_.match(text);
    // "requires rtl, vcl;" gives the entries rtl.ocp and vcl.ocp, both of kind 11. Only the first
    // such clause is read, and only for a package.
    if (IsPackage() && r.hasMatch())
        for (QString name : r.captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            name = name.trimmed();
            if (name.isEmpty()) continue;
            const QString file = name + QStringLiteral(".ocp");
            if (FindFileEntry(file)) continue;
            AddToContainerList(IPtr<TFileEntry>(new TUsesEntry(file, QStringLiteral("PQCPkgReference"), 11)));
        }
}

TProjectDocument ReadOrnithProjectDocument(const QString& FileName)
{
    const QFileInfo info(FileName);
    if (!info.isFile()) throw EFOpenError(QStringLiteral("Cannot open %1: no such file").arg(FileName));
    if (info.size() > kMaxProjectFileSize)
        throw EMSBuildError(QStringLiteral("%1: the project file is too large (%2 bytes, at most %3)")
                                .arg(FileName)
                                .arg(info.size())
                                .arg(kMaxProjectFileSize));
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open %1: %2").arg(FileName, f.errorString()));
    // Reads one byte more than the limit, so a file that grew after the size check above is still
    // refused by the parser's own check rather than silently cut short.
    const QByteArray bytes = f.read(kMaxProjectFileSize + 1);
    return ParseOrnithProjectDocument(bytes, FileName);
}

TProjectDocument ParseOrnithProjectDocument(const QByteArray& Data, const QString& FileName)
{
    if (Data.size() > kMaxProjectFileSize)
        throw EMSBuildError(QStringLiteral("%1: the project file is too large (at most %2 bytes)")
                                .arg(FileName)
                                .arg(kMaxProjectFileSize));
    // Project files carry no document type: one is refused rather than
    // parsed (no entity of it is ever expanded).
    {
        // A first pass over the prolog only. A document type can stand only before the root
        // element, so the first start element ends the loop. Malformed XML also ends it, and is
        // then left to the real parser below.
        QXmlStreamReader reader(Data);
        while (!reader.atEnd()) {
            const auto t = reader.readNext();
            if (t == QXmlStreamReader::DTD)
                throw EMSBuildError(
                    QStringLiteral("%1: a project file may not carry a document type declaration").arg(FileName));
            if (t == QXmlStreamReader::StartElement) break;
        }
    }
    TProjectDocument doc = MSBuildParseProjectDocument(Data, FileName);
    // Every item must name something: an Include that is absent or holds only blanks raises, with
    // the item's type and line in the message.
    for (const TItemGroup& g : doc.Root().ItemGroups())
        for (const TItem& item : g.Items())
            if (!item.Element().hasAttribute(QStringLiteral("Include")) || item.Include().trimmed().isEmpty())
                throw EMSBuildError(QStringLiteral("%1: the item %2 on line %3 has no Include")
                                        .arg(FileName, item.ItemType())
                                        .arg(item.Element().lineNumber()));
    return doc;
}
