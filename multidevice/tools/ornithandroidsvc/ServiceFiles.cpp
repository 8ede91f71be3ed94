// The search for a built Android service's files and the reading of its
// project's data-module unit.
#include "ornithandroidsvc/ServiceFiles.h"

#include "rtl/Xml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace AndroidServiceFiles {

namespace {
// QDom leaves the local name empty for elements parsed without namespace processing, so the tag
// name stands in; both kinds of document can then be searched by the same plain names.
QString localNameOf(const QDomElement& e) { return e.localName().isEmpty() ? e.tagName() : e.localName(); }

// The first child element with the local name Name.
QDomElement childNamed(const QDomElement& Parent, const QString& Name)
{
    for (QDomElement c = Parent.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        if (localNameOf(c) == Name) return c;
    return {};
}

// An empty text, which is also what a null element gives, matches neither class.
bool isServiceClass(const QString& DesignClass)
{
    const QString c = DesignClass.trimmed();
    return c.compare(QLatin1String("TAndroidService"), Qt::CaseInsensitive) == 0
           || c.compare(QLatin1String("TAndroidIntentService"), Qt::CaseInsensitive) == 0;
}

// Walks depth first in name order, a subfolder's files taking the subfolder's place: "a.so",
// "b/c.so", "d.so". FindServiceFiles relies on this order, since it takes the first free library
// and the last matching archive.
void collect(const QString& Folder, const QString& Extension, QStringList& Names)
{
    const QDir dir(Folder);
    // Without NoDotAndDotDot the recursion would enter the same folder again through "." and climb
    // out of it through "..".
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& e : entries) {
        if (e.isDir()) {
            // A folder ends here even when its own name carries the extension, so only entries
            // that are not folders are listed.
            if (!e.isSymLink()) collect(e.filePath(), Extension, Names);
        } else if (e.fileName().endsWith(Extension, Qt::CaseInsensitive)) {
            Names.append(e.absoluteFilePath());
        }
    }
}
} // namespace

bool GetFileNamesFromDir(const QString& Folder, const QString& Extension, QStringList& Names)
{
    // An empty extension has to be refused because every file name ends with the empty string.
    if (!Folder.isEmpty() && !Extension.isEmpty() && QFileInfo(Folder).isDir()) collect(Folder, Extension, Names);
    return !Names.isEmpty();
}

QString ServiceNameOf(const QString& Path)
{
    // Only the last suffix goes, so "libfoo.bar.so" gives "foo.bar"; the "lib" test respects case.
    QString name = QFileInfo(Path).completeBaseName();
    if (name.startsWith(QLatin1String("lib"))) name.remove(0, 3);
    return name;
}

QString ServicePasFileFromXml(const QByteArray& Data, const QString& ProjectFolder)
{
    QDomDocument doc;
    if (!kx::xmlParse(Data, &doc)) return {};
    // A project file has no document type; one that declares one (and with
    // it entities) is not read.
    const QDomDocumentType type = doc.doctype();
    if (!type.name().isEmpty() || !type.entities().isEmpty() || !type.internalSubset().isEmpty()) return {};
    QString include;
    const QDomElement root = doc.documentElement();
    for (QDomElement group = root.firstChildElement(); !group.isNull(); group = group.nextSiblingElement()) {
        if (localNameOf(group) != QLatin1String("ItemGroup")) continue;
        for (QDomElement item = group.firstChildElement(); !item.isNull(); item = item.nextSiblingElement()) {
            if (localNameOf(item) != QLatin1String("PQCReference")) continue;
            const QDomElement design = childNamed(item, QStringLiteral("DesignClass"));
            // There is no break, so a later match replaces an earlier one; a matching item without
            // "Include" leaves the earlier find in place.
            if (!design.isNull() && isServiceClass(design.text()) && item.hasAttribute(QStringLiteral("Include")))
                include = item.attribute(QStringLiteral("Include"));
        }
    }
    include = include.trimmed();
    if (include.isEmpty()) return {};
    // Must come before the path calls below, which expect "/" as separator: with the folder
    // "/p/svc", "sub\U.pas" becomes "/p/svc/sub/U.pas".
    include.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString folder = QDir::cleanPath(QDir(ProjectFolder).absolutePath());
    // Cleaning resolves ".." before the prefix test: "../Shared/U.pas" under "/p/svc" becomes
    // "/p/Shared/U.pas" and counts as outside.
    const QString path = QDir::cleanPath(QDir::isAbsolutePath(include) ? include : folder + QLatin1Char('/') + include);
    // The added slash keeps "/p/svc2/U.pas" from passing as inside "/p/svc". A path inside is
    // returned without asking whether the file exists.
    const bool inside = path.startsWith(folder + QLatin1Char('/'));
    if (!inside && !QFileInfo(path).isFile()) return {};
    return path;
}

QString ServicePasFile(const QString& ProjectFile)
{
    QFile f(ProjectFile);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return ServicePasFileFromXml(f.readAll(), QFileInfo(ProjectFile).absolutePath());
}

TServiceFiles FindServiceFiles(const QString& BasePath,
                               const std::function<bool(const QString& ServiceName)>& IsRegistered)
{
    TServiceFiles r;
    QStringList libraries;
    GetFileNamesFromDir(BasePath, QStringLiteral(".so"), libraries);
    QString library;
    for (const QString& so : libraries) {
        // With an empty IsRegistered no library is skipped, and the first one listed is taken.
        if (IsRegistered && IsRegistered(ServiceNameOf(so))) continue;
        library = so;
        break;
    }
    if (library.isEmpty()) return r;
    const QString service = ServiceNameOf(library);
    r.SOFile = library;
    QStringList archives;
    GetFileNamesFromDir(BasePath, QStringLiteral(".jar"), archives);
    // The archive name is compared as it stands, with case and without removing "lib":
    // "libcalibrate.so" goes with "calibrate.jar".
    for (const QString& jar : archives)
        if (QFileInfo(jar).completeBaseName() == service) r.JarFile = jar;
    QString base = BasePath;
    if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    // The project is looked for directly in BasePath, not in subfolders. The name is stored even
    // when no such file exists; PasFile is then empty and Found stays false.
    r.ServiceFileName = base + service + QStringLiteral(".oproj");
    r.PasFile = ServicePasFile(r.ServiceFileName);
    // What was found stays in the fields when Found is false, so a partial result can still be
    // read.
    r.Found = !r.PasFile.isEmpty() && !r.SOFile.isEmpty() && !r.JarFile.isEmpty();
    return r;
}

} // namespace AndroidServiceFiles
