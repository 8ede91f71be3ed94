/*
 * Keeps a list of named connection definitions, each a set of name and value parameters, and moves
 * it between memory and a registry-format file. Loading parses the bytes into a new list that
 * replaces the old one; saving writes the persistent definitions alone. Each definition points
 * back to its list, so editing a persistent one marks the list as modified, and saving does
 * nothing until that mark is set. Definition and parameter names are matched without regard to
 * case. The default file paths come from environment variables, with a per-user configuration
 * directory as the fallback.
 */
#include "dadovad/Definitions.h"

#include "dadovad/ObjectNames.h"
#include "rtl/FileUtils.h"
#include "vevizeriv/Errors.h"
#include "vevizeriv/Registry.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// KPX_DADOVAD_DIR is used exactly as given. Only the fallbacks, XDG_CONFIG_HOME and then
// ~/.config, get the subdirectory added.
QString configDir()
{
    const QString dir = qEnvironmentVariable("KPX_DADOVAD_DIR");
    if (!dir.isEmpty()) return dir;
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Vantrel/DadoVAD");
}

bool isPasswordName(const QString& name) { return name.contains(QLatin1String("password"), Qt::CaseInsensitive); }

// The registry file's error as the definitions file's.
[[noreturn]] void definitionsFailed(const TVEVizerivError& e, const QString& fileName)
{
    // The registry error may already open with its own file prefix. Cutting that off keeps the
    // file name from appearing twice in the message; a message without the prefix is passed on
    // whole.
    const QString prefix = QStringLiteral("veVizeriv registry file \"%1\": ").arg(fileName);
    const QString what = e.Message().startsWith(prefix) ? e.Message().mid(prefix.size()) : e.Message();
    throw EDVException(QStringLiteral("The DadoVAD definitions file \"%1\": %2").arg(fileName, what));
}

} // namespace

QString DVDefinitionsFileName()
{
    const QString file = qEnvironmentVariable("KPX_DADOVAD_DEFINITIONS");
    return file.isEmpty() ? configDir() + QStringLiteral("/definitions.dvdef") : file;
}

QString DVDriversFileName()
{
    const QString file = qEnvironmentVariable("KPX_DADOVAD_DRIVERS");
    return file.isEmpty() ? configDir() + QStringLiteral("/drivers.dvdef") : file;
}

// Returns the first match, or a null string when the name is absent. Callers that only test
// isEmpty() cannot tell a missing parameter from an empty one.
QString TDVConnectionDef::AsString(const QString& name) const
{
    for (const auto& [n, v] : params_) {
        if (n.compare(name, Qt::CaseInsensitive) == 0) return v;
    }
    return {};
}

void TDVConnectionDef::SetAsString(const QString& name, const QString& value)
{
    bool found = false;
    for (auto& [n, v] : params_) {
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            // Writing the same value again returns before the modified mark, so it does not cause
            // a save.
            if (v == value) return;
            v = value;
            found = true;
            break;
        }
    }
    // A new parameter goes to the end, so the existing order is kept. A changed one keeps the
    // spelling of its stored name.
    if (!found) params_.append({name, value});
    if (owner_ && persistent_) owner_->MarkModified();
}

void TDVConnectionDef::SetParams(const TDVParams& params)
{
    if (params_ == params) return;
    params_ = params;
    if (owner_ && persistent_) owner_->MarkModified();
}

bool DVIsPasswordParam(const QString& name) { return isPasswordName(name); }

void TDVConnectionDef::SetPersistent(bool persistent)
{
    if (persistent_ == persistent) return;
    persistent_ = persistent;
    // The list is marked in both directions, because a definition that stops being persistent has
    // to disappear from the file at the next save.
    if (owner_) owner_->MarkModified();
}

// Gives the parameters as text for display. Names that contain "password" in any case show a fixed
// mask, which does not reveal the length; an empty password stays visibly empty.
QStringList TDVConnectionDef::MaskedLines() const
{
    QStringList lines;
    for (const auto& [n, v] : params_)
        lines << n + u'=' + (isPasswordName(n) && !v.isEmpty() ? QStringLiteral("*****") : v);
    return lines;
}

// The list keeps ownership. The pointer is good until the definition is removed, or until Clear()
// or a successful Parse() drops the whole list.
TDVConnectionDef* TDVConnectionDefs::FindConnectionDef(const QString& name) const
{
    for (const auto& d : defs_) {
        if (d->Name().compare(name, Qt::CaseInsensitive) == 0) return d.get();
    }
    return nullptr;
}

TDVConnectionDef* TDVConnectionDefs::Add(const QString& name, const TDVParams& params, bool persistent)
{
    if (name.trimmed().isEmpty()) throw EDVException(QStringLiteral("A connection definition needs a name"));
    if (name != name.trimmed() || name.contains(u'\n') || name.contains(u'\r') || name.contains(u']'))
        throw EDVException(QStringLiteral("\"%1\" cannot name a connection definition").arg(name));
    if (FindConnectionDef(name))
        throw EDVException(QStringLiteral("A connection definition named \"%1\" exists already").arg(name));
    defs_.push_back(std::make_unique<TDVConnectionDef>(name, params, persistent));
    // The owner is set after construction, and from here on changes to the definition reach
    // modified_. A definition that is not persistent leaves the file's content alone, so adding
    // one sets no mark.
    defs_.back()->owner_ = this;
    if (persistent) modified_ = true;
    return defs_.back().get();
}

bool TDVConnectionDefs::Remove(const QString& name)
{
    for (auto it = defs_.begin(); it != defs_.end(); ++it) {
        if ((*it)->Name().compare(name, Qt::CaseInsensitive) == 0) {
            // Persistent() has to be read before erase() destroys the definition.
            if ((*it)->Persistent()) modified_ = true;
            defs_.erase(it);
            return true;
        }
    }
    return false;
}

void TDVConnectionDefs::Clear()
{
    defs_.clear();
    modified_ = false;
}

void TDVConnectionDefs::Parse(const QByteArray& bytes, const QString& fileName)
{
    TRegistryFile file(fileName);
    try {
        file.Parse(bytes);
    } catch (const TVEVizerivError& e) {
        definitionsFailed(e, fileName);
    }
    // The new list is built aside and swapped in only at the end, so a parse error, a nameless
    // section or a duplicate such as "Main" and "MAIN" leaves the current definitions untouched.
    std::vector<std::unique_ptr<TDVConnectionDef>> defs;
    for (const TRegistrySection& s : file.Sections()) {
        for (const auto& d : defs) {
            if (d->Name().compare(s.Name, Qt::CaseInsensitive) == 0)
                throw EDVException(QStringLiteral("The DadoVAD definitions file \"%1\": \"%2\" is defined twice")
                                       .arg(fileName, s.Name));
        }
        if (s.Name.isEmpty())
            throw EDVException(
                QStringLiteral("The DadoVAD definitions file \"%1\": a definition has no name").arg(fileName));
        defs.push_back(std::make_unique<TDVConnectionDef>(s.Name, s.Values, true));
        defs.back()->owner_ = this;
    }
    defs_ = std::move(defs);
    modified_ = false;
}

// Gives the bytes for the persistent definitions and leaves modified_ as it is, so a later Save()
// still writes.
QByteArray TDVConnectionDefs::Serialize() const
{
    TRegistryFile file;
    for (const auto& d : defs_) {
        if (d->Persistent()) file.Sections().append(TRegistrySection{d->Name(), d->Params()});
    }
    try {
        return file.Serialize();
    } catch (const TVEVizerivError& e) {
        definitionsFailed(e, QString());
    }
}

void TDVConnectionDefs::Load(const QString& fileName)
{
    if (!QFileInfo::exists(fileName)) {
        // A file that does not exist counts as an empty list, not as an error. A file that cannot
        // be read throws and keeps the current list.
        Clear();
        return;
    }
    QByteArray bytes;
    QString error;
    if (!kx::readFileBytes(fileName, &bytes, &error))
        throw EDVException(QStringLiteral("The DadoVAD definitions file \"%1\": %2").arg(fileName, error));
    Parse(bytes, fileName);
}

// Returns true only when the file was written. False means that there was nothing to save;
// failures throw.
bool TDVConnectionDefs::Save(const QString& fileName)
{
    if (!modified_) return false;
    TRegistryFile file(fileName);
    for (const auto& d : defs_) {
        if (d->Persistent()) file.Sections().append(TRegistrySection{d->Name(), d->Params()});
    }
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    try {
        file.Save();
    } catch (const TVEVizerivError& e) {
        definitionsFailed(e, fileName);
    }
    // Cleared only after the write succeeded, so a failed save can simply be tried again.
    modified_ = false;
    return true;
}
