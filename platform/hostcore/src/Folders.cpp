/*
 * Works out the host's folders, keeps the list of host variables and expands references to them in
 * text. A folder comes from its KPX_ variable if that is set and not empty, otherwise from a
 * default that may build on another folder. The environment list is made at first use from these
 * folders and mirrored into the process environment, so child processes inherit it.
 * ExpandRootMacro resolves $(NAME) and ExpandEnvironment %NAME%, both in a single pass that leaves
 * unknown references as they stand.
 */
#include "hostcore/Folders.h"

#include "rtl/FileUtils.h"

#include "HostFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <atomic>
#include <mutex>

namespace {

// Guards vars_. indexOf takes no lock itself, so its callers must hold this one; the process
// environment is changed after it is released.
std::recursive_mutex gEnvLock;

// Makes a path absolute against the current directory and folds ".." by text alone, without
// following symbolic links: "/opt/kpx/bin/.." becomes "/opt/kpx".
QString clean(const QString& path) { return QDir::cleanPath(QDir(path).absolutePath()); }

QString fromEnv(const char* name) { return qEnvironmentVariable(name); }

// The path is returned whether or not the folder could be created.
QString ensured(const QString& dir, bool create)
{
    if (create) QDir().mkpath(dir);
    return dir;
}

QString publicDir()
{
    const QString env = fromEnv("PUBLIC");
    return env.isEmpty() ? QStringLiteral("/usr/local/share") : clean(env);
}

QString documentsDir()
{
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty()) docs = QDir::homePath() + QStringLiteral("/Documents");
    return docs;
}

// Linux forms of the Windows folder variables.
QString windowsFolderVariable(const QString& name)
{
    if (name.compare(QLatin1String("APPDATA"), Qt::CaseInsensitive) == 0)
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (name.compare(QLatin1String("LOCALAPPDATA"), Qt::CaseInsensitive) == 0)
        return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (name.compare(QLatin1String("USERPROFILE"), Qt::CaseInsensitive) == 0) return QDir::homePath();
    if (name.compare(QLatin1String("PUBLIC"), Qt::CaseInsensitive) == 0) return publicDir();
    return {};
}

bool processEnv(const QString& name, QString* value)
{
    const QByteArray n = name.toLocal8Bit();
    // The exact spelling wins over one that differs in case. A variable that is set but empty
    // counts as found, unlike in the folder functions below.
    if (qEnvironmentVariableIsSet(n.constData())) {
        *value = qEnvironmentVariable(n.constData());
        return true;
    }
    // Windows names ignore case.
    for (const QString& entry : QProcessEnvironment::systemEnvironment().keys()) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) {
            *value = qEnvironmentVariable(entry.toLocal8Bit().constData());
            return true;
        }
    }
    return false;
}

bool lookup(const QString& name, const QList<QPair<QString, QString>>& extras, QString* value)
{
    for (const auto& [n, v] : extras) {
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            *value = v;
            return true;
        }
    }
    TEnvironmentList& list = EnvironmentList();
    if (list.Contains(name)) {
        *value = list.Value(name);
        return true;
    }
    if (processEnv(name, value)) return true;
    const QString w = windowsFolderVariable(name);
    if (!w.isEmpty()) {
        *value = w;
        return true;
    }
    return false;
}

} // namespace

// The root and package folders derive from this one, and the templates from the root. With
// KPX_BIN_DIR=/opt/kpx/bin and no other override, packages are in /opt/kpx/bin/packages, the root
// is /opt/kpx and templates are in /opt/kpx/ObjRepos/Templates.
QString fnBinDir()
{
    const QString env = fromEnv("KPX_BIN_DIR");
    if (!env.isEmpty()) return clean(env);
    return kx::programFolder();
}

QString fnPackageDir()
{
    const QString env = fromEnv("KPX_PACKAGE_DIR");
    if (!env.isEmpty()) return clean(env);
    return clean(fnBinDir() + QStringLiteral("/packages"));
}

QString fnRootDir()
{
    const QString env = fromEnv("KPX_ROOT_DIR");
    if (!env.isEmpty()) return clean(env);
    return clean(fnBinDir() + QStringLiteral("/.."));
}

QString fnTempDir()
{
    const QString dir = fromEnv("KPX_TEMP_DIR");
    return dir.isEmpty() ? clean(QDir::tempPath()) : clean(dir);
}

QString fnAppDataDir()
{
    QString dir = fromEnv("KPX_APPDATA_DIR");
    dir = dir.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                              + QStringLiteral("/Vantrel/KPX/20.0")
                        : clean(dir);
    // Created on each call, so that the files kept here, such as the environment options, have a
    // folder to go to.
    return ensured(dir, true);
}

QString fnBaseDocumentsDir(bool create)
{
    const QString env = fromEnv("KPX_DOCUMENTS_DIR");
    return ensured(env.isEmpty() ? documentsDir() + QStringLiteral("/Brightwork/20.0") : clean(env), create);
}

QString fnBaseCommonDocumentsDir(bool create)
{
    const QString env = fromEnv("KPX_COMMON_DOCUMENTS_DIR");
    return ensured(env.isEmpty() ? publicDir() + QStringLiteral("/Documents/Brightwork/20.0") : clean(env), create);
}

QString fnTemplateDir()
{
    const QString env = fromEnv("KPX_TEMPLATE_DIR");
    return env.isEmpty() ? fnRootDir() + QStringLiteral("/ObjRepos/Templates") : clean(env);
}

QString RootMacro() { return QStringLiteral("$(KPX)"); }

// Replaces $(NAME) references; extraMacros holds further definitions as "A=1;B=2", which take
// precedence over the other sources. Inserted values are not scanned again, so a value that
// mentions itself cannot cause a loop.
QString ExpandRootMacro(const QString& text, const QString& extraMacros)
{
    if (!text.contains(QLatin1String("$("))) return text;
    QList<QPair<QString, QString>> extras;
    for (const QString& def : extraMacros.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = def.indexOf(QLatin1Char('='));
        // Skips an entry without "=" or with nothing before it. Names are trimmed but values are
        // kept exactly, so "Cfg = Debug" defines Cfg as " Debug" with the leading space.
        if (eq <= 0) continue;
        extras.append({def.left(eq).trimmed(), def.mid(eq + 1)});
    }
    QString out;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype start = text.indexOf(QLatin1String("$("), pos);
        if (start < 0) break;
        const qsizetype end = text.indexOf(QLatin1Char(')'), start + 2);
        if (end < 0) break;
        out += text.mid(pos, start - pos);
        const QString name = text.mid(start + 2, end - start - 2);
        QString value;
        // Given "$(A$(KPX))", the first ")" is at index 8 and the name reads "A$(KPX". Such a name
        // is not looked up: the nine characters are copied unchanged, and the scan goes on behind
        // them. Nested references therefore stay unexpanded.
        if (!name.isEmpty() && !name.contains(QLatin1String("$(")) && lookup(name, extras, &value)) out += value;
        else out += text.mid(start, end - start + 1);
        pos = end + 1;
    }
    // Adds the rest after the last closed reference, including an opening "$(" that has no ")".
    out += text.mid(pos);
    return out;
}

// Replaces %NAME% from the environment list first and then the process environment. The Windows
// folder names that ExpandRootMacro knows get no fallback here.
QString ExpandEnvironment(const QString& text)
{
    QString out;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype start = text.indexOf(QLatin1Char('%'), pos);
        if (start < 0) break;
        const qsizetype end = text.indexOf(QLatin1Char('%'), start + 1);
        if (end < 0) break;
        const QString name = text.mid(start + 1, end - start - 1);
        QString value;
        out += text.mid(pos, start - pos);
        // "%%" is not an escape for one sign. In "100%%" the first sign is copied, the scan
        // resumes on the second, finds no partner for it and the tail adds it, so the text comes
        // out unchanged.
        if (name.isEmpty()) {
            out += QLatin1Char('%');
            pos = end; // "%%": the second one may open a reference
            continue;
        }
        if (EnvironmentList().Contains(name)) {
            out += EnvironmentList().Value(name);
        } else if (processEnv(name, &value)) {
            out += value;
        } else {
            out += text.mid(start, end - start + 1);
        }
        pos = end + 1;
    }
    out += text.mid(pos);
    return out;
}

TEnvironmentList::TEnvironmentList() = default;

namespace {

// Takes the list as a parameter because it runs while EnvironmentList is still initialising its
// static. The names set here differ from the KPX_ ones the folder functions read, so a restart
// computes the folders anew instead of reading back earlier results.
void addSystemVariables(TEnvironmentList& l)
{
    const QString root = fnRootDir();
    l.AddVariable(QStringLiteral("KPX"), root, vutSystem, true);
    l.AddVariable(QStringLiteral("KPXBIN"), fnBinDir(), vutSystem, true);
    l.AddVariable(QStringLiteral("KPXLIB"), root + QStringLiteral("/lib"), vutSystem, true);
    l.AddVariable(QStringLiteral("KPXINCLUDE"), root + QStringLiteral("/include"), vutSystem, true);
    l.AddVariable(QStringLiteral("KPXCOMMONDIR"), fnBaseCommonDocumentsDir(), vutSystem, true);
    l.AddVariable(QStringLiteral("KPXUSERDIR"), fnBaseDocumentsDir(), vutSystem, true);
}

} // namespace

namespace {
std::atomic<bool> gEnvListRestart{false};
} // namespace

TEnvironmentList& EnvironmentList()
{
    static TEnvironmentList* list = [] {
        auto* l = new TEnvironmentList; // lives until exit
        addSystemVariables(*l);
        return l;
    }();
    // exchange clears the flag as it reads it, so one caller does the rebuild for each request.
    // Variables added by packages are dropped as well, both from the list and from the process
    // environment.
    if (gEnvListRestart.exchange(false)) {
        for (const QString& name : list->Names()) list->RemoveVariable(name);
        addSystemVariables(*list);
    }
    return *list;
}

void kx::detail::restartEnvironmentList() { gEnvListRestart = true; }

int TEnvironmentList::indexOf(const QString& name) const
{
    for (int i = 0; i < vars_.size(); ++i)
        if (vars_[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// Adds a variable or replaces one whose name matches without regard to case. An empty name or one
// with "=" is ignored, since the environment stores entries as NAME=value.
void TEnvironmentList::AddVariable(const QString& name, const QString& value, int updateType, bool isFinal)
{
    if (name.isEmpty() || name.contains(QLatin1Char('='))) return;
    // Copies of their own: a package's literal lives in its code, which an
    // unload takes away while the list keeps the entry.
    const QString ownName(name.constData(), name.size());
    const QString ownValue(value.constData(), value.size());
    QString stored = ownName; // the spelling of the first addition stays
    {
        std::lock_guard g(gEnvLock);
        const int i = indexOf(name);
        if (i >= 0) {
            stored = vars_[i].name;
            vars_[i] = {stored, ownValue, updateType, isFinal};
        } else {
            vars_.append({ownName, ownValue, updateType, isFinal});
        }
    }
    // Uses the stored spelling because names are case-sensitive on Linux: adding "Path" after
    // "PATH" updates PATH instead of creating a second variable.
    qputenv(stored.toLocal8Bit().constData(), ownValue.toLocal8Bit());
}

bool TEnvironmentList::RemoveVariable(const QString& name)
{
    QString stored;
    {
        std::lock_guard g(gEnvLock);
        const int i = indexOf(name);
        if (i < 0) return false;
        stored = vars_[i].name;
        vars_.removeAt(i);
    }
    // Unsets the variable outright; a value the process had before AddVariable does not come back.
    qunsetenv(stored.toLocal8Bit().constData());
    return true;
}

bool TEnvironmentList::Contains(const QString& name) const
{
    std::lock_guard g(gEnvLock);
    return indexOf(name) >= 0;
}

QString TEnvironmentList::Value(const QString& name) const
{
    std::lock_guard g(gEnvLock);
    const int i = indexOf(name);
    // An unknown name and an empty value look the same here; Contains tells them apart.
    return i >= 0 ? vars_[i].value : QString();
}

QStringList TEnvironmentList::Names() const
{
    std::lock_guard g(gEnvLock);
    QStringList r;
    for (const auto& v : vars_) r.append(v.name);
    return r;
}

QList<TEnvironmentVariable> TEnvironmentList::Variables() const
{
    std::lock_guard g(gEnvLock);
    return vars_;
}
