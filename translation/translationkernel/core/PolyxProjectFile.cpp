// Translation project files: the six readers and the XML writer with its
// backups.
#include "translationkernel/PolyxProjectFile.h"

#include "translationkernel/PolyxIntlUtils.h"

#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/IniFiles.h"
#include "rtl/Interfaces.h"
#include "rtl/Languages.h"
#include "rtl/Paths.h"
#include "rtl/Xml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// Turns translation project files of several layouts into a list of project objects, each with a
// base language, target languages and source files, and writes a single project back as XML. The
// Load methods clear the list and, for the XML layouts, find a personality element whose tag name
// decides in readPersonality how its settings are read. The two group loaders run the same readers
// over their members with inGroup set, which skips unsuitable members quietly. Relative paths in
// the data are taken from the folder of the file that holds them. SaveAs goes the other way and
// produces one base file plus one per language.
const QString PolyxProjectNamespace = QStringLiteral("http://schemas.kestrix.invalid/developer/Brightwork");

namespace polyxprojectfile_detail {

const QString SOpenProject = QStringLiteral("Unable to open project file '%s'");
const QString SOpenGroup = QStringLiteral("Unable to open project group '%s'");
const QString SUnknownType = QStringLiteral("Unable to open project file %s. (Unknown project type %s)");
const QString SUnknownPersonality = QStringLiteral("Unable to open project file %s. (Unknown personality %s)");
const QString SDeleteBackup = QStringLiteral("Unable to delete '%s'.");
const QString SCopyBackup = QStringLiteral("Unable to copy '%s' to '%s'");

// A "*"-separated list: CR and LF also end a field, empty fields are dropped.
QStringList splitStarList(const QString& s)
{
    QStringList fields;
    QString cur;
    for (const QChar c : s) {
        // Because empty fields vanish, a position counts only the non-empty ones: "a*b" and "a**b"
        // both give "a" at 0 and "b" at 1.
        if (c == QLatin1Char('*') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (!cur.isEmpty()) fields << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last field has no separator behind it, so the loop leaves it in cur; without this line
    // "1*2*.DE" would lose ".DE".
    if (!cur.isEmpty()) fields << cur;
    return fields;
}

// An entry with fewer fields than a reader asks for gives empty strings for the rest instead of an
// index error. Only the upper bound is tested, so i must not be negative.
QString field(const QStringList& fields, int i) { return i < fields.size() ? fields[i] : QString(); }

// The text after the first "=".
QString afterEquals(const QString& line)
{
    // Only the first "=" separates key and value: "Item0=a=b" gives "a=b". A line without one
    // gives an empty string, the same result as a key with no value.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.mid(eq + 1);
}

QDomDocument loadDocument(const QString& fileName)
{
    QDomDocument doc;
    QString error;
    // The loader reports failure through its result and a text. Turning that into an exception
    // here lets every reader go on with a document that is known to have been parsed.
    if (!kx::xmlLoadFromFile(fileName, &doc, &error)) throw Exception(error);
    return doc;
}

// Looks at direct children only and returns the first match. A null parent has no children and so
// gives a null element, which lets callers chain lookups and test just the last result. With the
// document itself as parent, the search finds its top element.
QDomElement childNamed(const QDomNode& parent, const QString& name, Qt::CaseSensitivity cs = Qt::CaseSensitive)
{
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (e.tagName().compare(name, cs) == 0) return e;
    return QDomElement();
}

// The folder of a file with a path from a file's data appended.
QString appendPath(const QString& fileName, const QString& dataPath)
{
    // Unlike expandAgainst, this makes no test for an absolute path and does not call
    // ExpandFileName on the result.
    return TPath::Combine(ExtractFilePath(fileName), kx::fromWindowsPath(dataPath));
}

// A path from a file's data: relative ones against the folder.
QString expandAgainst(const QString& folderFile, const QString& dataPath)
{
    // The conversion comes first because the test for a relative path has to see the path in the
    // form the rest of the program uses. An absolute path is returned as converted; a relative one
    // is joined to the folder of folderFile, not to the current directory.
    const QString p = kx::fromWindowsPath(dataPath);
    return IsRelativePath(p) ? ExpandFileName(TPath::Combine(ExtractFilePath(folderFile), p)) : p;
}

bool hasExt(const QString& fileName, const QString& ext)
{
    return ExtractFileExt(fileName).compare(ext, Qt::CaseInsensitive) == 0;
}

void readFileList(const QDomElement& personality, TPolyxBaseProjectFile* p)
{
    const QDomElement list = childNamed(personality, QStringLiteral("FileList"));
    for (QDomElement e = list.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        // Entries with another tag, without a FileName or with an empty one are skipped, so they
        // take up no position in the source list. The name is stored as both halves of the pair
        // with the file type beside it; SaveAs writes the two back as FileName and FileType.
        if (e.tagName() != QLatin1String("File") || !e.hasAttribute(QStringLiteral("FileName"))) continue;
        const QString name = e.attribute(QStringLiteral("FileName"));
        if (name.isEmpty()) continue;
        p->SourceFiles().AddPair(name, name, e.attribute(QStringLiteral("FileType")));
    }
}

} // namespace polyxprojectfile_detail

using namespace polyxprojectfile_detail;

// ---- projects ---------------------------------------------------------------------

TPolyxBaseProjectFile::TPolyxBaseProjectFile(const QString& fileName)
    : FFileName(fileName), FBaseLang(kx::userDefaultLCID())
{}

TPolyxLang* TPolyxBaseProjectFile::AddLang(std::uint32_t lcid)
{
    // No check for a language that is already present: adding the same LCID twice gives two
    // entries, and IndexOfLang then finds the first. The project owns the object and the caller
    // gets a borrowed pointer.
    FLangs.push_back(std::make_unique<TPolyxLang>(lcid));
    return FLangs.back().get();
}

int TPolyxBaseProjectFile::IndexOfLang(std::uint32_t lcid) const
{
    for (int i = 0; i < LangCount(); ++i)
        if (FLangs[static_cast<std::size_t>(i)]->LocaleID() == lcid) return i;
    return -1;
}

TPolyxLang* TPolyxBaseProjectFile::GetLang(int index) const
{
    if (index < 0 || index >= LangCount()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FLangs[static_cast<std::size_t>(index)].get();
}

TPolyxBaseProjectFile* TPolyxBaseProjectFileList::Add(const QString& fileName)
{
    // The vector holds owning pointers, so the returned address stays valid while the list grows.
    // It ends when the list drops the entry or SetProject replaces it.
    FProjectFiles.push_back(std::make_unique<TPolyxBaseProjectFile>(fileName));
    return FProjectFiles.back().get();
}

TPolyxBaseProjectFile* TPolyxBaseProjectFileList::GetProject(int index) const
{
    if (index < 0 || index >= GetCount()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FProjectFiles[static_cast<std::size_t>(index)].get();
}

void TPolyxBaseProjectFileList::SetProject(int index, TPolyxBaseProjectFile* project)
{
    if (index < 0 || index >= GetCount()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    // The list takes ownership of project and deletes the object that stood at this index, so
    // pointers obtained earlier from GetProject for it become invalid. The new object must come
    // from new and have no other owner.
    FProjectFiles[static_cast<std::size_t>(index)].reset(project);
}

int TPolyxBaseProjectFileList::IndexOf(const TPolyxBaseProjectFile* project) const
{
    // Compares addresses, not file names: two projects loaded from the same file are different
    // entries here.
    for (int i = 0; i < GetCount(); ++i)
        if (FProjectFiles[static_cast<std::size_t>(i)].get() == project) return i;
    return -1;
}

// ---- readers ----------------------------------------------------------------------

void TPolyxBaseProjectFileList::LoadFromQDKFile(const QString& fileName)
{
    Clear();
    // Checked before the INI object is made, so that a missing file is reported as an open error
    // and not read as a project without settings. The list has already been cleared at this point
    // and stays empty.
    if (!QFileInfo(fileName).isFile())
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". No such file or directory").arg(fileName));
    TMemIniFile ini(fileName);
    TPolyxBaseProjectFile* p = Add(fileName);
    p->SetReadOnly(true);
    p->SetBaseLang(
        static_cast<std::uint32_t>(ini.ReadInteger(QStringLiteral("Environment"), QStringLiteral("LCID"), 0)));
    // Root may be absent, in which case the project file's own folder stands in for it. A relative
    // Root is resolved against that folder, and the trailing delimiter marks it as a directory.
    const QString root = IncludeTrailingPathDelimiter(expandAgainst(
        fileName, ini.ReadString(QStringLiteral("Environment"), QStringLiteral("Root"), ExtractFilePath(fileName))));
    for (const QString& line : ini.ReadSectionValues(QStringLiteral("Extensions"))) {
        TStringList fields;
        // The value is a comma list of extension, language and folder, in that order:
        // "x=.DE,$0407,de" gives ".DE", "$0407" and "de". Missing parts become empty strings.
        fields.SetCommaText(afterEquals(line));
        TPolyxLang* l = p->AddLang(StrToLCID(fields.Count() > 1 ? fields[1] : QString()));
        l->SetExt(fields.Count() > 0 ? fields[0] : QString());
        // The folder is first made absolute and then expressed relative to root, so differently
        // written entries end up in one form. With root "/p/" and the folder "/p/de" this gives
        // "de", then "de/", and "de\" in Windows form for XlatPath. A folder equal to root comes
        // out as "." and is stored as an empty path.
        QString rel = QDir(root).relativeFilePath(expandAgainst(fileName, fields.Count() > 2 ? fields[2] : QString()));
        if (rel == QLatin1String(".")) rel.clear();
        if (!rel.isEmpty()) rel = IncludeTrailingPathDelimiter(rel);
        l->SetXlatPath(kx::toWindowsPath(rel));
        l->SetPath(appendPath(fileName, l->XlatPath()));
    }
    for (const QString& line : ini.ReadSectionValues(QStringLiteral("Files"))) {
        TStringList fields;
        fields.SetCommaText(afterEquals(line));
        const QString name = fields.Count() > 0 ? fields[0] : QString();
        p->SourceFiles().AddPair(name, name, fields.Count() > 1 ? fields[1] : QString());
    }
}

QDomElement TPolyxBaseProjectFileList::GetPersonalityNode(const QDomDocument& doc)
{
    const QDomElement top = childNamed(doc, QStringLiteral("KestrixProject"));
    const QDomElement info = childNamed(top, QStringLiteral("PersonalityInfo"));
    if (info.isNull()) return QDomElement();
    // The element to read is named by a value in the same document: PersonalityInfo holds the
    // name, and the sibling with that tag holds the settings. An absent block, an empty name or a
    // missing sibling gives a null element, which the callers turn into an error of their own.
    const QString name =
        TXmlIniFile(info).ReadString(QStringLiteral("Option"), QStringLiteral("Personality"), QString());
    return name.isEmpty() ? QDomElement() : childNamed(top, name);
}

void TPolyxBaseProjectFileList::readPersonality(const QString& fileName, const QDomDocument& doc,
                                                const QDomElement& personality, bool inGroup)
{
    const QString name = personality.tagName();
    const int code = PolyxPersonalityCode(name);
    // Within a group, a member with a code other than 2, 3 or 4 is left out without an error. This
    // has to happen before the switch, whose default branch throws and would end the loading of
    // the whole group.
    if (inGroup && (code < 2 || code > 4)) return;
    TXmlIniFile ini(personality);
    TStringList values;
    switch (code) {
    case 2:
    case 3:
    case 4: {
        // Tested before Add, so a project without this section leaves no empty entry in the list.
        // This is not treated as an error, even for a file opened on its own.
        if (!ini.SectionExists(QStringLiteral("Resource_DLL_Projects"))) return;
        TPolyxBaseProjectFile* p = Add(fileName);
        p->SetReadOnly(true);
        p->SetBaseLang(StrToLCID(
            ini.ReadString(QStringLiteral("Language"), QStringLiteral("ProjectLang"), QStringLiteral("$00000009"))));
        ini.ReadSectionValues(QStringLiteral("Resource_DLL_Projects"), values);
        for (int i = 0; i < values.Count(); ++i) {
            // Field 0 is not used. "Item0=1*$00000407*.DE*de\" gives the language $00000407, the
            // extension ".DE" and the path "de\", which is then appended to the project file's
            // folder.
            const QStringList f = splitStarList(afterEquals(values[i]));
            TPolyxLang* l = p->AddLang(StrToLCID(field(f, 1)));
            l->SetExt(field(f, 2));
            l->SetXlatPath(field(f, 3));
            l->SetPath(appendPath(fileName, l->XlatPath()));
        }
        for (const QString& section : {QStringLiteral("RDP_Source_Files"), QStringLiteral("Misc_Files")}) {
            ini.ReadSectionValues(section, values);
            for (int i = 0; i < values.Count(); ++i) {
                const QString v = afterEquals(values[i]);
                // Split by hand at the first star only, so the remainder stays whole: "a.rc*x*y"
                // gives the file "a.rc" and the type "x*y". Without a star the whole value is the
                // file and the type is empty.
                const qsizetype star = v.indexOf(QLatin1Char('*'));
                const QString file = star < 0 ? v : v.left(star);
                p->SourceFiles().AddPair(file, file, star < 0 ? QString() : v.mid(star + 1));
            }
        }
        return;
    }
    case 5:
    case 6: {
        TPolyxBaseProjectFile* p = Add(fileName);
        p->SetReadOnly(true);
        p->SetBaseLang(
            static_cast<std::uint32_t>(ini.ReadInteger(QStringLiteral("Options"), QStringLiteral("BaseLang"), 0)));
        // Both layouts describe a single target language and differ in the name of the value that
        // holds it: LCID for code 5, Culture for code 6.
        TPolyxLang* l = p->AddLang(static_cast<std::uint32_t>(ini.ReadInteger(
            QStringLiteral("Options"), code == 5 ? QStringLiteral("LCID") : QStringLiteral("Culture"), 0)));
        if (code == 5)
            l->SetExt(
                ExtractFileExt(ini.ReadString(QStringLiteral("Options"), QStringLiteral("TargetName"), QString())));
        l->SetPath(ExtractFilePath(fileName));
        readFileList(personality, p);
        return;
    }
    case 7: {
        // The project type stands in the document's top element, which an
        // MSBuild file does not have.
        const QDomElement info =
            childNamed(childNamed(doc, QStringLiteral("KestrixProject")), QStringLiteral("PersonalityInfo"));
        // For a document with another top element info is null and type stays empty, which matches
        // neither branch below and ends in the unknown type error.
        const QString type = info.isNull() ? QString()
                                           : TXmlIniFile(info).ReadString(QStringLiteral("Option"),
                                                                          QStringLiteral("ProjectType"), QString());
        // The one branch that does not mark its project read-only. That flag matters later: Save
        // skips read-only projects, and SaveAs refuses them unless they came from a .qdk file.
        if (type == QLatin1String("Base")) {
            TPolyxBaseProjectFile* p = Add(fileName);
            p->SetBaseLang(
                static_cast<std::uint32_t>(ini.ReadInteger(QStringLiteral("Options"), QStringLiteral("BaseLang"), 0)));
            ini.ReadSectionValues(QStringLiteral("Languages"), values);
            for (int i = 0; i < values.Count(); ++i) {
                // The entry begins with the language here, so each index is one lower than for
                // codes 2 to 4: "$00000407*.DE*de\" is language, extension and path. SaveAs writes
                // the items in this same order, and the two must change together.
                const QStringList f = splitStarList(afterEquals(values[i]));
                TPolyxLang* l = p->AddLang(StrToLCID(field(f, 0)));
                l->SetExt(field(f, 1));
                l->SetXlatPath(field(f, 2));
                l->SetPath(appendPath(fileName, l->XlatPath()));
            }
            readFileList(personality, p);
        } else if (type == QLatin1String("Xlat")) {
            TPolyxBaseProjectFile* p = Add(fileName);
            p->SetReadOnly(true);
            p->SetBaseLang(
                static_cast<std::uint32_t>(ini.ReadInteger(QStringLiteral("Options"), QStringLiteral("BaseLang"), 0)));
            TPolyxLang* l = p->AddLang(
                static_cast<std::uint32_t>(ini.ReadInteger(QStringLiteral("Options"), QStringLiteral("LCID"), 0)));
            l->SetExt(ini.ReadString(QStringLiteral("Options"), QStringLiteral("Ext"), QString()));
            // A file of this type describes one language and SaveAs puts it into that language's
            // folder, so its own location is the path.
            l->SetPath(ExtractFilePath(fileName));
            readFileList(personality, p);
        } else {
            throw Exception(Format(SUnknownType, {fileName, type}));
        }
        return;
    }
    default: throw Exception(Format(SUnknownPersonality, {fileName, name}));
    }
}

void TPolyxBaseProjectFileList::readProjectFile(const QString& fileName, bool inGroup)
{
    const QDomDocument doc = loadDocument(fileName);
    const QDomElement personality = GetPersonalityNode(doc);
    if (personality.isNull()) throw Exception(Format(SOpenProject, {fileName}));
    readPersonality(fileName, doc, personality, inGroup);
}

void TPolyxBaseProjectFileList::readMSBuildFile(const QString& fileName, bool inGroup)
{
    const QDomDocument doc = loadDocument(fileName);
    QDomElement kestrix =
        childNamed(childNamed(childNamed(doc, QStringLiteral("Project")), QStringLiteral("ProjectExtensions")),
                   QStringLiteral("KestrixProject"));
    // The settings may be wrapped in a second element of the same name; when there is one, the
    // inner element is used.
    if (const QDomElement nested = childNamed(kestrix, QStringLiteral("KestrixProject")); !nested.isNull())
        kestrix = nested;
    // The personality is taken by position, as the first child element, not by a name stored in
    // the document as in GetPersonalityNode. Whatever element stands first therefore decides how
    // the file is read.
    const QDomElement personality = kestrix.firstChildElement();
    if (personality.isNull() || personality.tagName().isEmpty()) throw Exception(Format(SOpenProject, {fileName}));
    readPersonality(fileName, doc, personality, inGroup);
}

void TPolyxBaseProjectFileList::LoadFromProjectFile(const QString& fileName)
{
    // Clearing belongs here and not in readProjectFile, which the group loaders call repeatedly to
    // add to one list. A file that cannot be read leaves the list empty.
    Clear();
    readProjectFile(fileName, false);
}

void TPolyxBaseProjectFileList::LoadFromMSBuildProjectFile(const QString& fileName)
{
    Clear();
    readMSBuildFile(fileName, false);
}

void TPolyxBaseProjectFileList::LoadFromProjectGroup(const QString& fileName)
{
    Clear();
    const QDomDocument doc = loadDocument(fileName);
    const QDomElement personality = GetPersonalityNode(doc);
    if (personality.isNull()) throw Exception(Format(SOpenGroup, {fileName}));
    if (personality.tagName() != PolyxPersonalities[1])
        throw Exception(Format(SUnknownPersonality, {fileName, personality.tagName()}));
    TXmlIniFile ini(personality);
    // Targets names the members, and each name is in turn a key in the same section that holds the
    // member's path. With Targets "A B" and a path only for A, just A is read and B is skipped.
    const QStringList targets = ini.ReadString(QStringLiteral("Projects"), QStringLiteral("Targets"), QString())
                                    .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& target : targets) {
        const QString member = ini.ReadString(QStringLiteral("Projects"), target, QString());
        if (member.isEmpty()) continue;
        // An exception from a member is not caught: it ends the loading, and the members read
        // before it remain in the list.
        readProjectFile(expandAgainst(fileName, member), true);
    }
}

void TPolyxBaseProjectFileList::LoadFromMSBProjectGroup(const QString& fileName)
{
    Clear();
    const QDomDocument doc = loadDocument(fileName);
    const QDomElement project = childNamed(doc, QStringLiteral("Project"));
    // Only the absence of the Project element is an error; a group that lists no members simply
    // gives an empty list.
    if (project.isNull()) throw Exception(Format(SOpenGroup, {fileName}));
    for (QDomElement group = project.firstChildElement(); !group.isNull(); group = group.nextSiblingElement()) {
        if (group.tagName().compare(QLatin1String("ItemGroup"), Qt::CaseInsensitive) != 0) continue;
        for (QDomElement item = group.firstChildElement(); !item.isNull(); item = item.nextSiblingElement()) {
            if (item.tagName().compare(QLatin1String("Projects"), Qt::CaseInsensitive) != 0) continue;
            const QString include = item.attribute(QStringLiteral("Include"));
            if (include.isEmpty()) continue;
            const QString member = expandAgainst(fileName, include);
            // The extension chooses the reader, in any letter case: these two are MSBuild files
            // with the settings nested under ProjectExtensions, and the others have them in the
            // top element.
            if (hasExt(member, QStringLiteral(".oproj")) || hasExt(member, QStringLiteral(".cvproj")))
                readMSBuildFile(member, true);
            else readProjectFile(member, true);
        }
    }
}

// ---- writing ----------------------------------------------------------------------

namespace polyxprojectfile_detail {

// A copy of a node and its subtree in `out` with plain names: the
// namespace is written once, as the top element's default namespace.
QDomNode plainCopy(QDomDocument& out, const QDomNode& n, bool top)
{
    // Text, comments and other nodes carry no element names to simplify, so they are imported
    // whole.
    if (!n.isElement()) return out.importNode(n, true);
    const QDomElement e = n.toElement();
    QDomElement copy = out.createElement(e.tagName());
    // The namespace goes in as an ordinary attribute and only for the top element. Elements made
    // with createElement have none of their own, so the serializer does not repeat a declaration
    // on the descendants.
    if (top && !e.namespaceURI().isEmpty()) copy.setAttribute(QStringLiteral("xmlns"), e.namespaceURI());
    const QDomNamedNodeMap attributes = e.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr a = attributes.item(i).toAttr();
        copy.setAttribute(a.name(), a.value());
    }
    for (QDomNode c = e.firstChild(); !c.isNull(); c = c.nextSibling()) copy.appendChild(plainCopy(out, c, false));
    return copy;
}

} // namespace polyxprojectfile_detail

void TPolyxBaseProjectFileList::Save()
{
    for (const auto& p : FProjectFiles)
        if (!p->ReadOnly()) p->Save();
}

void TPolyxBaseProjectFileList::SaveAs(const QString& fileName)
{
    // Language folders and the file name are derived from one project, so a list with none or
    // several is left unwritten, without an error.
    if (GetCount() != 1) return;
    TPolyxBaseProjectFile* p = GetProject(0);
    if (p->ReadOnly() && !hasExt(p->FileName(), QStringLiteral(".qdk"))) return;
    // The pass with -1 writes the base file and the passes from 0 on write one file per language.
    // With two languages the loop runs for -1, 0 and 1 and writes three files.
    for (int i = -1; i < p->LangCount(); ++i) {
        // A language file has the same name as the base file but lies in the language's folder:
        // for "/out/p.x" and the path "de\" it is "p.x" in "/out/de/".
        const QString target = i < 0 ? fileName
                                     : IncludeTrailingPathDelimiter(appendPath(fileName, p->GetLang(i)->XlatPath()))
                                           + ExtractFileName(fileName);
        QDomDocument doc;
        if (QFileInfo::exists(target)) {
            const QString backup = PolyxMakeBackupFileName(target);
            // QFile::copy does not overwrite, so an older backup has to go first. If either step
            // fails the exception comes before the target is touched, though files from earlier
            // passes are already written.
            if (QFileInfo::exists(backup) && !QFile::remove(backup)) throw Exception(Format(SDeleteBackup, {backup}));
            if (!QFile::copy(target, backup)) throw Exception(Format(SCopyBackup, {target, backup}));
            // The existing document is the starting point, so elements and settings that this
            // method does not write survive the save, the GUID among them.
            doc = loadDocument(target);
        } else {
            QDomElement root = doc.createElementNS(PolyxProjectNamespace, QStringLiteral("KestrixProject"));
            doc.appendChild(root);
            TXmlIniFile info(root.appendChild(doc.createElement(QStringLiteral("PersonalityInfo"))).toElement());
            info.WriteString(QStringLiteral("Option"), QStringLiteral("Personality"), PolyxPersonalities[7]);
            info.WriteString(QStringLiteral("Option"), QStringLiteral("ProjectType"),
                             i < 0 ? QStringLiteral("Base") : QStringLiteral("Xlat"));
            info.WriteString(QStringLiteral("Option"), QStringLiteral("Version"), QStringLiteral("1.0"));
            info.WriteString(QStringLiteral("Option"), QStringLiteral("GUID"), TGUID::create().toString());
            // This tag has to equal the Personality option written above: GetPersonalityNode finds
            // the element by that name, and without it the check below would throw for every new
            // file.
            root.appendChild(doc.createElement(PolyxPersonalities[7]));
        }
        QDomElement personality = GetPersonalityNode(doc);
        if (personality.isNull()) throw Exception(Format(SOpenProject, {target}));
        TXmlIniFile ini(personality);
        ini.WriteInteger(QStringLiteral("Options"), QStringLiteral("BaseLang"), static_cast<int>(p->BaseLang()));
        if (i < 0) {
            for (int k = 0; k < p->LangCount(); ++k) {
                const TPolyxLang* l = p->GetLang(k);
                ini.WriteString(
                    QStringLiteral("Languages"), QStringLiteral("Item") + QString::number(k),
                    Format(QStringLiteral("%s*%s*%s"), {LCIDToStr(l->LocaleID()), l->Ext(), l->XlatPath()}));
            }
        } else {
            ini.WriteInteger(QStringLiteral("Options"), QStringLiteral("LCID"),
                             static_cast<int>(p->GetLang(i)->LocaleID()));
            ini.WriteString(QStringLiteral("Options"), QStringLiteral("Ext"), p->GetLang(i)->Ext());
        }
        QDomElement list = childNamed(personality, QStringLiteral("FileList"));
        // An existing list is emptied and refilled rather than extended, so source files that left
        // the project do not stay in the file and repeated saves add no duplicates.
        if (list.isNull()) list = personality.appendChild(doc.createElement(QStringLiteral("FileList"))).toElement();
        while (!list.firstChild().isNull()) list.removeChild(list.firstChild());
        for (int k = 0; k < p->SourceFiles().Count(); ++k) {
            QDomElement f = list.appendChild(doc.createElement(QStringLiteral("File"))).toElement();
            f.setAttribute(QStringLiteral("FileName"), p->SourceFiles()[k]);
            f.setAttribute(QStringLiteral("FileType"), p->SourceFiles().Get2(k));
            f.setAttribute(QStringLiteral("ContainerId"), QString());
        }
        // A language's folder may not exist before the first save. mkpath makes all missing
        // parents too and also succeeds when the folder is already there.
        if (!QDir().mkpath(ExtractFileDir(target)))
            throw EFCreateError(QStringLiteral("Cannot create folder \"%1\"").arg(ExtractFileDir(target)));
        // A fresh document: the declaration, then every node but the old
        // declaration and document type.
        QDomDocument out;
        out.appendChild(out.createProcessingInstruction(QStringLiteral("xml"),
                                                        QStringLiteral("version=\"1.0\" encoding=\"utf-8\"")));
        // Comments and other nodes beside the top element are carried over in their order. The old
        // declaration is left out because the new one is already in place and XML allows just one.
        for (QDomNode n = doc.firstChild(); !n.isNull(); n = n.nextSibling()) {
            if (n.isDocumentType() || (n.isProcessingInstruction() && n.nodeName() == QLatin1String("xml"))) continue;
            out.appendChild(plainCopy(out, n, true));
        }
        QString error;
        if (!kx::xmlSaveToFile(out, target, 2, &error)) throw EFCreateError(error);
    }
}
