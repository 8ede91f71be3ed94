// The host's open document modules and their module services.
#include "hostdesign/DocumentModules.h"

#include "hostdesign/EditorSubViews.h"

#include "rtl/Exceptions.h"

#include <QFile>
#include <QList>
#include <QFileInfo>
#include <QSaveFile>

#include <mutex>

namespace {

QList<IPtr<TDocumentModule>>& modules()
{
    static auto* l = new QList<IPtr<TDocumentModule>>;
    return *l;
}

QString readModuleText(const QString& fileName, QDateTime* date)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
    *date = QFileInfo(fileName).lastModified();
    return QString::fromUtf8(f.readAll());
}

} // namespace

void closeModuleBuffer(TDocumentModule* m)
{
    kx::closeEditor(m->buffer_);
}

namespace {

struct ModuleProviderEntry {
    int Id;
    TModuleInterfaceProvider Provider;
};
std::mutex& dmProvidersLock()
{
    static std::mutex m;
    return m;
}
QList<ModuleProviderEntry>& dmProviders()
{
    static QList<ModuleProviderEntry> list;
    return list;
}

} // namespace

HResult TDocumentModule::QueryInterface(const TGUID& iid, void** obj)
{
    if (::kx::detail::queryChains<TDocumentModule, IInterface>(this, iid, obj) == S_OK) return S_OK;
    QList<ModuleProviderEntry> providers;
    {
        std::lock_guard g(dmProvidersLock());
        providers = dmProviders();
    }
    for (const ModuleProviderEntry& e : providers)
        if (const IPtr<IInterface> answer = e.Provider(this, iid))
            if (answer->QueryInterface(iid, obj) == S_OK) return S_OK;
    *obj = nullptr;
    return E_NOINTERFACE;
}

TDocumentModule::TDocumentModule(const QString& FileName, const QString& Text, const QDateTime& FileDate)
    : fileName_(FileName), buffer_(kx::openEditor(FileName, Text)), savedText_(Text), fileDate_(FileDate)
{
}

bool TDocumentModule::CheckFileDate() const
{
    const QFileInfo info(fileName_);
    return !info.exists() || info.lastModified() != fileDate_;
}

void TDocumentModule::ReloadFile()
{
    QDateTime date;
    const QString text = readModuleText(fileName_, &date);
    kx::closeEditor(buffer_);
    buffer_ = kx::openEditor(fileName_, text);
    savedText_ = text;
    fileDate_ = date;
}

void TDocumentModule::Save()
{
    QSaveFile f(fileName_);
    const QByteArray bytes = buffer_->Text().toUtf8();
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName_, f.errorString()));
    savedText_ = buffer_->Text();
    fileDate_ = QFileInfo(fileName_).lastModified();
}

namespace kx {

IPtr<TDocumentModule> openModule(const QString& FileName)
{
    if (IPtr<TDocumentModule> m = findModule(FileName)) return m;
    QDateTime date;
    const QString text = readModuleText(FileName, &date);
    IPtr<TDocumentModule> m(new TDocumentModule(FileName, text, date));
    modules().append(m);
    return m;
}

IPtr<TDocumentModule> findModule(const QString& FileName)
{
    for (const IPtr<TDocumentModule>& m : modules())
        if (m->FileName() == FileName) return m;
    return {};
}

QList<IPtr<TDocumentModule>> openModules()
{
    return modules();
}

bool saveAllModules()
{
    bool ok = true;
    for (const IPtr<TDocumentModule>& m : modules()) {
        if (!m->Modified()) continue;
        try {
            m->Save();
        } catch (const Exception&) {
            ok = false;
        }
    }
    return ok;
}

bool closeAllModules()
{
    const QList<IPtr<TDocumentModule>> all = modules();
    modules().clear();
    for (const IPtr<TDocumentModule>& m : all) closeModuleBuffer(m.get());
    return true;
}

// ---- what the module services add ----

namespace {
IPtr<TEditBuffer> topBuffer()
{
    const QList<IPtr<TEditBuffer>> all = openEditors();
    return all.isEmpty() ? IPtr<TEditBuffer>() : all.last();
}
} // namespace

IPtr<TDocumentModule> currentModule()
{
    const IPtr<TEditBuffer> top = topBuffer();
    if (!top) return {};
    for (const IPtr<TDocumentModule>& m : modules())
        if (m->Buffer() == top) return m;
    return {};
}

IPtr<IOTASourceEditor> currentSourceEditor()
{
    const IPtr<TEditBuffer> top = topBuffer();
    if (!top) return {};
    const IPtr<TDocumentModule> m = currentModule();
    return IPtr<IOTASourceEditor>(new TSourceEditor(top, m ? m->FileName() : top->GetFileName()));
}

IPtr<TDocumentModule> createModule(const QString& FileName, const QString& Text)
{
    IPtr<TDocumentModule> m = findModule(FileName);
    if (!m) {
        m = IPtr<TDocumentModule>(new TDocumentModule(FileName, Text, QDateTime()));
        modules().append(m);
    }
    bringEditorToFront(m->Buffer());
    moduleActivatedEvent().Send();
    return m;
}

IPtr<TDocumentModule> showModule(const QString& FileName)
{
    IPtr<TDocumentModule> m = openModule(FileName);
    bringEditorToFront(m->Buffer());
    showModuleViews(m.get());
    moduleActivatedEvent().Send();
    return m;
}

TGuardedEvent<>& moduleActivatedEvent()
{
    static auto* e = new TGuardedEvent<>(QStringLiteral("EvModuleActivated"));
    return *e;
}

QString FindFileFilter(const QString& Name)
{
    static const QString utf8 = QStringLiteral("Kestrix.FileFilter.UTF8ToUTF8");
    return Name.compare(utf8, Qt::CaseInsensitive) == 0 ? utf8 : QString();
}

} // namespace kx

namespace kx {

RegistrationHandle addModuleInterfaceProvider(TModuleInterfaceProvider Provider)
{
    static int lastId = 0;
    std::lock_guard g(dmProvidersLock());
    const int id = ++lastId;
    dmProviders().append({id, std::move(Provider)});
    return RegistrationHandle([id] {
        std::lock_guard g(dmProvidersLock());
        dmProviders().removeIf([id](const ModuleProviderEntry& e) { return e.Id == id; });
    });
}

} // namespace kx
