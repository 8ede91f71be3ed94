// The desktop's document modules, form handlers and closed-file list (see
// hostdesign/ModuleForms.h).
#include "hostdesign/ModuleForms.h"

#include "hostdesign/FileOpenHandlers.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSettings>
#include <QtGlobal>

namespace {

// Tracks the open modules, the registered form handlers and closed-file types, and the records of
// recently closed files, all in one process-wide state. Loading a module lists it and drops its
// closed record; closing it lets a matching closed-file type make a record, which reopening
// restores from. Registrations are undone by index, through the handle given to the caller or
// through the registration record. Desktop save and load use the form handlers to write the open
// files to an INI file and to open them again.
struct TClosedRecord {
    int typeIndex = 0;
    QString typeName;
    std::shared_ptr<TClosedFile> record;
};

struct TState {
    // Shared by handlers and closed-file types. It only counts up, so the maps below iterate in
    // order of registration.
    int lastIndex = 0;
    QMap<int, std::pair<IPtr<TModuleFormHandler>, kx::RegistrationId>> handlers;
    QMap<int, std::pair<TClosedFileType, kx::RegistrationId>> closedTypes;
    QList<IPtr<IOTAModuleEditors>> modules;
    // Newest first, with one record for a file and at most ClosedFileListLimit records after a
    // close.
    QList<TClosedRecord> closed;
};

TState& state()
{
    static auto* s = new TState;
    return *s;
}

// Makes two spellings of a path comparable: "a/../b.txt" and "b.txt" give the same result.
// Relative names depend on the current directory, and symbolic links are not resolved.
QString sameFile(const QString& FileName) { return QDir::cleanPath(QFileInfo(FileName).absoluteFilePath()); }

qsizetype indexOfClosed(const QString& FileName)
{
    const QString name = sameFile(FileName);
    for (qsizetype i = 0; i < state().closed.size(); ++i)
        if (sameFile(state().closed[i].record->FileName()) == name) return i;
    return -1;
}

void removeHandler(int index)
{
    const auto it = state().handlers.find(index);
    // Both the handle and the registration record can lead here, so a second call finds nothing
    // and does no harm.
    if (it == state().handlers.end()) return;
    // Copied first, because erasing the element invalidates the iterator.
    const kx::RegistrationId record = it->second;
    state().handlers.erase(it);
    kx::forgetRegistration(record);
}

void removeClosedType(int index)
{
    const auto it = state().closedTypes.find(index);
    if (it == state().closedTypes.end()) return;
    const kx::RegistrationId record = it->second;
    state().closedTypes.erase(it);
    // A type's records go with it: their code is its package's.
    state().closed.removeIf([index](const TClosedRecord& r) { return r.typeIndex == index; });
    kx::forgetRegistration(record);
}

} // namespace

TClosedFile::~TClosedFile() = default;
// The defaults do nothing, so a type that keeps no state beyond the file name need not override
// them.
void TClosedFile::Save(const IPtr<IOTAModuleEditors>&) {}
void TClosedFile::Restore(const IPtr<IOTAModuleEditors>&) {}

void LoadEditorViews(const IPtr<IOTAModuleEditors>& Module, bool Existing, const IPtr<IInterface>& Creator)
{
    Q_UNUSED(Existing);
    Q_UNUSED(Creator);
    if (!Module) return;
    // Modules are told apart by object, not by file name; loading the same one twice lists it
    // once.
    for (const IPtr<IOTAModuleEditors>& m : std::as_const(state().modules))
        if (m.get() == Module.get()) return;
    state().modules.append(Module);
    const qsizetype at = indexOfClosed(Module->GetFileName());
    if (at >= 0) state().closed.removeAt(at);
}

void ModuleClosed(const IPtr<IOTAModuleEditors>& Module)
{
    if (!Module) return;
    qsizetype at = -1;
    for (qsizetype i = 0; i < state().modules.size(); ++i)
        if (state().modules[i].get() == Module.get()) at = i;
    // A module that was not listed, or was already closed, leaves no record.
    if (at < 0) return;
    state().modules.removeAt(at);
    // The types' functions are copied out: a record's code may register or
    // unregister types while it runs.
    const auto types = state().closedTypes;
    for (auto t = types.begin(); t != types.end(); ++t) {
        const TClosedFileType& type = t->first;
        if (!type.Handles || !type.Create || !type.Handles(Module)) continue;
        const QString file = Module->GetFileName();
        std::shared_ptr<TClosedFile> record = type.Create(file);
        // The first type that handles the module decides: if it makes no record, later types are
        // not asked and the closed list stays as it was.
        if (!record) return;
        // The record is filled before the list is touched, so if Save throws, an earlier record of
        // the same file remains.
        record->Save(Module);
        const qsizetype old = indexOfClosed(file);
        if (old >= 0) state().closed.removeAt(old);
        // The type's index is stored so that removeClosedType can find its records. Putting the
        // record in front and trimming the end drops the file closed longest ago.
        state().closed.prepend({t.key(), type.Name, std::move(record)});
        while (state().closed.size() > kx::ClosedFileListLimit) state().closed.removeLast();
        return;
    }
}

namespace kx {

RegistrationHandle addModuleFormHandler(const IPtr<TModuleFormHandler>& Handler)
{
    if (!Handler) return {};
    // The first index is 1, so the default typeIndex of 0 names no registration.
    const int index = ++state().lastIndex;
    const RegistrationId record = recordRegistration(QStringLiteral("module form handler"), Handler->HandledClassName(),
                                                     [index] { removeHandler(index); });
    state().handlers.insert(index, {Handler, record});
    return RegistrationHandle([index] { removeHandler(index); });
}

RegistrationHandle addClosedFileType(const TClosedFileType& Type)
{
    const int index = ++state().lastIndex;
    const RegistrationId record =
        recordRegistration(QStringLiteral("closed-file type"), Type.Name, [index] { removeClosedType(index); });
    state().closedTypes.insert(index, {Type, record});
    return RegistrationHandle([index] { removeClosedType(index); });
}

IPtr<TModuleFormHandler> moduleFormHandlerFor(const IPtr<IOTAModuleEditors>& Module)
{
    if (!Module) return {};
    const auto handlers = state().handlers; // a handler may unregister others
    // When several handlers accept the module, the one registered first wins.
    for (const auto& h : handlers)
        if (h.first->HandlesModule(Module)) return h.first;
    return {};
}

IPtr<TModuleFormHandler> findModuleFormHandler(const QString& ClassName)
{
    const auto handlers = state().handlers;
    for (const auto& h : handlers)
        if (h.first->HandledClassName().compare(ClassName, Qt::CaseInsensitive) == 0) return h.first;
    return {};
}

QStringList closedFileTypes()
{
    QStringList names;
    for (const auto& t : std::as_const(state().closedTypes)) names << t.first.Name;
    return names;
}

QList<IPtr<IOTAModuleEditors>> hostOpenModules() { return state().modules; }

QList<TClosedFileEntry> closedFiles()
{
    QList<TClosedFileEntry> entries;
    for (const TClosedRecord& r : std::as_const(state().closed)) entries.append({r.record->FileName(), r.typeName});
    return entries;
}

void clearClosedFiles() { state().closed.clear(); }

IPtr<IOTAModuleEditors> reopenClosedFile(const QString& FileName)
{
    const qsizetype at = indexOfClosed(FileName);
    if (at < 0) return {};
    // Held here: opening takes the entry out of the list (LoadEditorViews).
    const std::shared_ptr<TClosedFile> record = state().closed[at].record;
    const IPtr<IOTAModuleEditors> module = Supports<IOTAModuleEditors>(openFileWithHandlers(record->FileName(), true));
    // If the open gives no module, the closed record stays in the list and can be tried again.
    if (!module) return {};
    record->Restore(module);
    // Looked up again rather than using the first position, since opening may have removed this
    // entry or moved others.
    const qsizetype still = indexOfClosed(FileName);
    if (still >= 0) state().closed.removeAt(still);
    return module;
}

int saveDesktopModules(const QString& DesktopFile)
{
    QList<std::pair<QString, QString>> saved; // file, class
    // Modules without a form handler are left out, since loading needs a class name to find the
    // handler. The numbering below therefore has no gaps.
    for (const IPtr<IOTAModuleEditors>& m : hostOpenModules())
        if (const IPtr<TModuleFormHandler> h = moduleFormHandlerFor(m))
            saved.append({m->GetFileName(), h->HandledClassName()});
    QSettings desktop(DesktopFile, QSettings::IniFormat);
    // Clears the keys of the last save. Saving two modules over five would otherwise leave File2
    // to File4 behind.
    desktop.remove(QStringLiteral("Modules"));
    desktop.beginGroup(QStringLiteral("Modules"));
    desktop.setValue(QStringLiteral("Count"), int(saved.size()));
    for (qsizetype i = 0; i < saved.size(); ++i) {
        desktop.setValue(QStringLiteral("File%1").arg(i), saved[i].first);
        desktop.setValue(QStringLiteral("Class%1").arg(i), saved[i].second);
    }
    desktop.endGroup();
    desktop.sync();
    return int(saved.size());
}

int loadDesktopModules(const QString& DesktopFile)
{
    QList<std::pair<QString, QString>> saved;
    {
        // The whole list is read and the settings object closed before a module is opened, so the
        // handlers run with no settings object of this function alive.
        QSettings desktop(DesktopFile, QSettings::IniFormat);
        desktop.beginGroup(QStringLiteral("Modules"));
        // A missing or non-numeric count reads as 0, so a desktop without this group opens
        // nothing.
        const int count = desktop.value(QStringLiteral("Count")).toInt();
        for (int i = 0; i < count; ++i) {
            const QString file = desktop.value(QStringLiteral("File%1").arg(i)).toString();
            const QString cls = desktop.value(QStringLiteral("Class%1").arg(i)).toString();
            if (!file.isEmpty()) saved.append({file, cls});
        }
    }
    int opened = 0;
    for (const auto& [file, cls] : saved) {
        const IPtr<TModuleFormHandler> handler = findModuleFormHandler(cls);
        // A class whose handler is not registered now is skipped, and its file is not counted.
        if (!handler) continue;
        try {
            if (handler->OpenFile(file, false)) ++opened;
        } catch (const std::exception& e) {
            // A file gone since the desktop was saved is passed over.
            qWarning("The desktop's module %s was not opened: %s", qPrintable(file), e.what());
        }
    }
    return opened;
}

} // namespace kx
