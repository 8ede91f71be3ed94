// Template folders: the user's and the IDE's folder, loading them (files in
// listing order, then subfolders), the newer of two files with one
// shortcut, reloading and saving, and the template watcher.
#include "snippetmanager/CodeTemp.h"

#include "SnippetLog.h"
#include "TemplateXml.h"
#include "hostcore/Folders.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace {

QString folderWithDelimiter(const QString& path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

// Folder names compared as file names: the same folder, spelled cleanly.
QString folderKey(const QString& folder) { return folderWithDelimiter(QDir::cleanPath(QDir(folder).absolutePath())); }

int fileAgeOf(const IPtr<IOTACodeTemplate>& t)
{
    const auto age = Supports<ICodeTemplateAge>(t);
    return age ? age->GetFileAge() : -1;
}

} // namespace

namespace CodeTemp {

QString TemplateDir()
{
    const QString dir = folderWithDelimiter(fnBaseDocumentsDir(false)) + QStringLiteral("code_templates");
    if (!QFileInfo(dir).isDir()) QDir().mkpath(dir);
    return dir;
}

// The locale-specific form of the IDE's folder is the folder itself: the
// host installs no translated template folders.
QString IDETemplateDir() { return folderWithDelimiter(fnTemplateDir()) + QStringLiteral("code_templates"); }

} // namespace CodeTemp

void TCodeTemplateManager::ValidateTemplates()
{
    if (FInitialized) return;
    FInitialized = true;
    const QString user = CodeTemp::TemplateDir();
    watchFolder(user);
    LoadTemplates(user);
    const QString ide = CodeTemp::IDETemplateDir();
    watchFolder(ide);
    LoadTemplates(ide);
}

void TCodeTemplateManager::watchFolder(const QString& folder)
{
    if (!QFileInfo(folder).isDir()) return;
    const QString key = folderKey(folder);
    for (const QString& d : std::as_const(FDirList))
        if (folderKey(d) == key) return;
    FDirList.append(folderWithDelimiter(folder));
    auto watcher = std::make_unique<TTemplateWatcher>(this);
    watcher->SetPath(folderWithDelimiter(folder));
    watcher->SetNotificationTypes(notificationBit(ntFileChange) | notificationBit(ntFileCreate)
                                  | notificationBit(ntFileDelete) | notificationBit(ntFileRename));
    watcher->SetSubDirectories(true);
    watcher->SetActive(true);
    FWatchers.push_back(std::move(watcher));
}

TDirectoryWatcher* TCodeTemplateManager::WatcherOf(const QString& folder) const
{
    const QString key = folderKey(folder);
    for (size_t i = 0; i < FWatchers.size(); ++i)
        if (folderKey(FDirList.value(static_cast<qsizetype>(i))) == key) return FWatchers[i].get();
    return nullptr;
}

bool TCodeTemplateManager::HasTemplateExtension(const QString& fileName) const
{
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return false;
    const QString ext = name.mid(dot);
    for (const TExtensionEntry& e : FExtensions)
        if (e.Ext.compare(ext, Qt::CaseInsensitive) == 0) return true;
    return false;
}

void TCodeTemplateManager::LoadTemplates(const QString& folder)
{
    QStringList visited;
    loadFolder(folder, visited);
}

void TCodeTemplateManager::loadFolder(const QString& folder, QStringList& visited)
{
    // A folder met again (through a symbolic link) is not loaded twice.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || visited.contains(canonical)) return;
    visited << canonical;
    QStringList subfolders;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo fi = it.fileInfo();
        if (fi.isDir()) subfolders << path;
        else if (HasTemplateExtension(path)) LoadFile(path);
    }
    for (const QString& sub : std::as_const(subfolders)) loadFolder(sub, visited);
}

int TCodeTemplateManager::IndexOfFile(const QString& fileName) const
{
    for (int i = FCodeObjects.Count() - 1; i >= 0; --i)
        if (const auto t = FCodeObjects.At(i); t && t->GetFileName() == fileName) return i;
    return -1;
}

bool TCodeTemplateManager::readInto(const QString& fileName, const IPtr<IOTACodeTemplate>& codeTemplate)
{
    const TemplateXml::DocumentCache cache;
    // The readers are asked in the order their formats were first
    // registered; a reader raises for a file it cannot read.
    for (const TTemplatePersistor& p : FPersistors) {
        if (!p.FReader || !p.FReader->HandlesFile(fileName)) continue;
        const IPtr<IOTATemplateReader> reader = p.FReader->CreateReader();
        if (!reader) return false;
        codeTemplate->SetFileName(fileName);
        codeTemplate->SetTemplateFormat(p.FFormat);
        {
            CodeTemp::GroupScope scope(p.FReaderGroupID);
            reader->Load(fileName, codeTemplate);
        }
        // A template read from its file is what the file holds.
        codeTemplate->SetIsDirty(false);
        return true;
    }
    return false;
}

void TCodeTemplateManager::LoadFile(const QString& fileName)
{
    if (const int stored = IndexOfFile(fileName); stored >= 0) {
        const IPtr<IOTACodeTemplate> t = FCodeObjects.At(stored);
        if (FileAge(fileName) != fileAgeOf(t)) ReloadTemplate(t);
        return;
    }
    try {
        const IPtr<IOTACodeTemplate> t(static_cast<IOTACodeTemplate*>(new TCodeTemplate));
        if (!readInto(fileName, t)) return;
        const int existing = FindByID(t->GetShortcut(), t->GetEditorOpts());
        if (existing >= 0) {
            const IPtr<IOTACodeTemplate> other = FCodeObjects.At(existing);
            // The newer file wins; of equal ages the one loaded first.
            if (fileAgeOf(other) >= fileAgeOf(t)) return;
            RemoveTemplate(other);
        }
        FCodeObjects.Add(t);
        notify(ntTemplateAdded, t);
    } catch (...) {
        qCDebug(lcSnippets, "template file %s skipped: %s", qPrintable(fileName), qPrintable(currentExceptionText()));
    }
}

void TCodeTemplateManager::ReloadTemplate(const IPtr<IOTACodeTemplate>& codeTemplate)
{
    if (!codeTemplate) return;
    const IPtr<IOTACodeTemplate> t = codeTemplate;
    const QString fileName = t->GetFileName();
    t->Clear();
    try {
        if (readInto(fileName, t)) notify(ntTemplateReloaded, t);
    } catch (...) {
        qCDebug(lcSnippets, "template file %s could not be reloaded: %s", qPrintable(fileName),
                qPrintable(currentExceptionText()));
        RemoveTemplate(t);
    }
}

void TCodeTemplateManager::ReloadTemplates()
{
    const QStringList dirs = FDirList;
    for (const QString& d : dirs) LoadTemplates(d);
}

void TCodeTemplateManager::SaveTemplate(const IPtr<IOTACodeTemplate>& codeTemplate)
{
    if (!codeTemplate || !codeTemplate->GetIsDirty()) return;
    const QString format = codeTemplate->GetTemplateFormat();
    for (const TTemplatePersistor& p : FPersistors) {
        if (p.FFormat != format) continue;
        if (!p.FWriter) return;
        if (const IPtr<IOTATemplateWriter> writer = p.FWriter->CreateWriter()) writer->Save(codeTemplate);
        return;
    }
}

void TCodeTemplateManager::SaveTemplates()
{
    for (int i = 0; i < FCodeObjects.Count(); ++i)
        if (const auto t = FCodeObjects.At(i)) SaveTemplate(t);
}

// ---- the template watcher ---------------------------------------------------------------

TTemplateWatcher::TTemplateWatcher(TCodeTemplateManager* owner) : FTemplateManager(owner) {}

void TTemplateWatcher::ShellNotification(TDirectoryWatcher*, TNotificationType type, const QString& path1,
                                         const QString& path2)
{
    TCodeTemplateManager* m = FTemplateManager;
    auto removeFile = [m](const QString& fileName) {
        const int i = m->IndexOfFile(fileName);
        if (i >= 0) m->RemoveTemplate(m->GetCodeObjects(i));
    };
    // Files of other extensions (an editor's or our own temporary files)
    // are not template files here, as when the folders are loaded.
    auto loadFile = [m](const QString& fileName) {
        if (m->HasTemplateExtension(fileName)) m->LoadFile(fileName);
    };
    switch (type) {
    case ntFileChange:
        if (const int i = m->IndexOfFile(path1); i >= 0) m->ReloadTemplate(m->GetCodeObjects(i));
        break;
    case ntFileCreate: loadFile(path1); break;
    case ntFileDelete: removeFile(path1); break;
    case ntFileRename:
        removeFile(path1);
        // A file replaced by another one given its name (how editors and
        // the writers save) has changed, whatever its age in two-second
        // steps says.
        if (const int i = m->IndexOfFile(path2); i >= 0) m->ReloadTemplate(m->GetCodeObjects(i));
        else loadFile(path2);
        break;
    case ntFolderUpdate:
        for (int i = m->GetCodeObjectCount() - 1; i >= 0; --i)
            if (const auto t = m->GetCodeObjects(i); t && !QFileInfo::exists(t->GetFileName())) m->RemoveTemplate(t);
        m->ReloadTemplates();
        break;
    default: break;
    }
}
