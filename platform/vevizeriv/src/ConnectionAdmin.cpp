/*
 * Lists and edits the named connections kept in one registry file, using a second file that
 * describes the drivers. Both are loaded when the object is made, and queries are answered from
 * memory. Each edit first checks its names and then goes through save(), which applies the change
 * to a copy, writes that and adopts it afterwards. The drivers file is read but not changed here;
 * it supplies the defaults for new connections.
 */
#include "vevizeriv/ConnectionAdmin.h"

#include "vevizeriv/Errors.h"
#include "vevizeriv/Registry.h"

#include <QFileInfo>

namespace {

// The key that ties a connection to its driver; adding and modifying a connection both write it
// first.
const QString kDriverName = QStringLiteral("DriverName");
// A label for people, so it is kept out of driver parameters and new connections.
const QString kDisplayName = QStringLiteral("DisplayName");

class TConnectionAdmin : public TInterfacedObject, public IConnectionAdmin {
public:
    KX_INTERFACES(IConnectionAdmin)

    TConnectionAdmin(const QString& connectionsFile, const QString& driversFile)
        : connections_(connectionsFile), drivers_(driversFile)
    {
        connections_.Load();
        // Without a drivers file no driver is installed and none has
        // defaults; the connections stay usable.
        if (QFileInfo::exists(driversFile)) drivers_.Load();
    }

    // An empty driver name selects all connections; otherwise the spelling must match exactly,
    // case included.
    QStringList GetConnectionNames(const QString& driverName) override
    {
        QStringList names;
        for (const TRegistrySection& s : connections_.Sections()) {
            if (driverName.isEmpty() || s.Value(kDriverName) == driverName) names << s.Name;
        }
        return names;
    }

    QStringList GetConnectionParams(const QString& connectionName) override
    {
        return connection(connectionName).Lines();
    }

    QStringList GetDriverNames() override
    {
        QStringList names;
        if (const TRegistrySection* s = drivers_.Find(sInstalledDriversSection)) {
            for (const auto& [name, value] : s->Values) {
                // A driver counts as installed unless its value is exactly "0", so an empty value
                // counts as installed too.
                if (value != QLatin1String("0")) names << name;
            }
        }
        return names;
    }

    QString GetDriverDisplayName(const QString& driverName) override
    {
        const TRegistrySection* s = drivers_.Find(driverName);
        const QString display = s ? s->Value(kDisplayName) : QString();
        return display.isEmpty() ? driverName : display;
    }

    QStringList GetDriverParams(const QString& driverName) override
    {
        QStringList lines;
        if (const TRegistrySection* s = drivers_.Find(driverName)) {
            for (const auto& [name, value] : s->Values) {
                if (name != kDisplayName) lines << name + u'=' + value;
            }
        }
        return lines;
    }

    // The driver's defaults are copied into the new connection, so later changes to them do not
    // reach it. A driver without a section is accepted, and the connection then holds just its
    // driver name.
    void AddConnection(const QString& connectionName, const QString& driverName) override
    {
        checkName(connectionName);
        if (connections_.Find(connectionName))
            throw TVEVizerivError(TVEVizerivErrorCodes::Failed,
                                  QStringLiteral("Connection \"%1\" exists already").arg(connectionName));
        TRegistrySection section{connectionName, {}};
        section.SetValue(kDriverName, driverName);
        if (const TRegistrySection* d = drivers_.Find(driverName)) {
            for (const auto& [name, value] : d->Values) {
                if (name != kDisplayName && name != kDriverName) section.SetValue(name, value);
            }
        }
        save([&](TRegistryFile& f) { f.Sections().append(section); });
    }

    void RenameConnection(const QString& oldName, const QString& newName) override
    {
        // Called for its error when the old name does not exist; because of it the Find inside
        // save() can be used without a null test.
        connection(oldName);
        checkName(newName);
        if (oldName == newName) return;
        if (connections_.Find(newName))
            throw TVEVizerivError(TVEVizerivErrorCodes::Failed,
                                  QStringLiteral("Connection \"%1\" exists already").arg(newName));
        save([&](TRegistryFile& f) { f.Find(oldName)->Name = newName; });
    }

    // Replaces the whole section: settings missing from `params` are dropped, while the driver is
    // carried over from the old section.
    void ModifyConnection(const QString& connectionName, const QStringList& params) override
    {
        const QString driver = connection(connectionName).Value(kDriverName);
        TRegistrySection section{connectionName, {}};
        section.SetValue(kDriverName, driver);
        for (const QString& line : params) {
            // Splits at the first equals sign, so "Option=a=b" gives Option the value "a=b". A
            // line without one becomes a name with an empty value, and "=x" is skipped for lack of
            // a name.
            const qsizetype eq = line.indexOf(u'=');
            const QString name = (eq < 0 ? line : line.left(eq)).trimmed();
            if (name.isEmpty()) continue;
            section.SetValue(name, eq < 0 ? QString() : line.mid(eq + 1).trimmed());
        }
        save([&](TRegistryFile& f) { *f.Find(connectionName) = section; });
    }

    void DeleteConnection(const QString& connectionName) override
    {
        connection(connectionName);
        save([&](TRegistryFile& f) { f.Remove(connectionName); });
    }

private:
    // The reference points into connections_ and must not be used after save(), which replaces
    // that object.
    const TRegistrySection& connection(const QString& name) const
    {
        if (const TRegistrySection* s = connections_.Find(name)) return *s;
        throw TVEVizerivError(
            TVEVizerivErrorCodes::Failed,
            QStringLiteral("Connection \"%1\" not found in \"%2\"").arg(name, connections_.FileName()));
    }

    // Refuses empty names, blanks at either end and line breaks: "a b" passes, " a" does not.
    static void checkName(const QString& name)
    {
        if (name.trimmed().isEmpty() || name != name.trimmed() || name.contains(u'\n') || name.contains(u'\r'))
            throw TVEVizerivError(TVEVizerivErrorCodes::Failed,
                                  QStringLiteral("Invalid connection name \"%1\"").arg(name));
    }

    // Changes a copy and saves it; the entries change only when the save
    // succeeded.
    template <class F>
    void save(F change)
    {
        TRegistryFile copy = connections_;
        change(copy);
        copy.Save();
        connections_ = std::move(copy);
    }

    TRegistryFile connections_;
    TRegistryFile drivers_;
};

} // namespace

IPtr<IConnectionAdmin> GetConnectionAdmin(const QString& connectionsFile, const QString& driversFile)
{
    return IPtr<IConnectionAdmin>(new TConnectionAdmin(connectionsFile, driversFile));
}

IPtr<IConnectionAdmin> GetConnectionAdmin()
{
    return GetConnectionAdmin(GetConnectionRegistryFile(true), GetDriverRegistryFile(true));
}
