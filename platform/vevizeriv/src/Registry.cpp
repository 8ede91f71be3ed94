/*
 * Keeps INI-like registry files in memory as ordered sections of Name=Value entries, and works out
 * where the connection and driver files are. Load reads the file and hands its bytes to Parse,
 * which fills the section list. Edits through Find, Ensure and Remove stay in memory until Save
 * runs Serialize and replaces the file. Names match exactly, including case, and the first match
 * counts. Comments and blank lines are dropped on reading, so a load followed by a save loses
 * them.
 */
#include "vevizeriv/Registry.h"

#include "rtl/FileUtils.h"
#include "vevizeriv/Errors.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

const QString sInstalledDriversSection = QStringLiteral("Installed Drivers");

namespace {

[[noreturn]] void fail(const QString& fileName, const QString& what)
{
    throw TVEVizerivError(TVEVizerivErrorCodes::Failed,
                          QStringLiteral("veVizeriv registry file \"%1\": %2").arg(fileName, what));
}

// Tests for the same two characters Parse splits at, so a text that passes stays on one line when
// read back.
bool hasLineBreak(const QString& s) { return s.contains(u'\n') || s.contains(u'\r'); }

QString registryFolder()
{
    const QString dir = qEnvironmentVariable("KPX_VEVIZERIV_DIR");
    if (!dir.isEmpty()) return dir;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Vantrel/veVizeriv");
}

} // namespace

int TRegistrySection::IndexOf(const QString& name) const
{
    for (int i = 0; i < Values.size(); ++i) {
        if (Values[i].first == name) return i;
    }
    return -1;
}

QString TRegistrySection::Value(const QString& name) const
{
    const int i = IndexOf(name);
    return i < 0 ? QString() : Values[i].second;
}

// An existing name keeps its position and only its value changes. Parse relies on this for
// repeated names: A=1, B=2, A=3 ends as A=3, B=2.
void TRegistrySection::SetValue(const QString& name, const QString& value)
{
    const int i = IndexOf(name);
    if (i < 0) Values.append({name, value});
    else Values[i].second = value;
}

QStringList TRegistrySection::Lines() const
{
    QStringList lines;
    for (const auto& [name, value] : Values) lines << name + u'=' + value;
    return lines;
}

void TRegistryFile::Load()
{
    QByteArray bytes;
    QString error;
    // Checked apart from the read so that a missing file gets a message of its own.
    if (!QFileInfo(fileName_).isFile()) fail(fileName_, QStringLiteral("the file does not exist"));
    if (!kx::readFileBytes(fileName_, &bytes, &error)) fail(fileName_, error);
    Parse(bytes);
}

void TRegistryFile::Parse(const QByteArray& bytes)
{
    // Sections are collected in a local list and moved into the object only after the last line,
    // so a malformed file throws and leaves the earlier contents as they were.
    QList<TRegistrySection> sections;
    const QString text = QString::fromUtf8(bytes);
    // A line ends at a line feed or a carriage return (CR LF gives an empty
    // line between, which is skipped).
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("[\r\n]")));
    int current = -1;
    for (int n = 0; n < lines.size(); ++n) {
        const QString line = lines[n].trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[') && line.endsWith(u']') && line.size() >= 2) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            // A section named again continues the first of that name.
            current = -1;
            for (int i = 0; i < sections.size() && current < 0; ++i) {
                if (sections[i].Name == name) current = i;
            }
            if (current < 0) {
                sections.append(TRegistrySection{name, {}});
                current = int(sections.size()) - 1;
            }
            continue;
        }
        // Only the first equals sign separates, so "Filter=a=b" gives the name "Filter" and the
        // value "a=b".
        const qsizetype eq = line.indexOf(u'=');
        if (current < 0) fail(fileName_, QStringLiteral("line %1 lies outside a section").arg(n + 1));
        if (eq < 0) fail(fileName_, QStringLiteral("line %1 is not of the form Name=Value").arg(n + 1));
        const QString name = line.left(eq).trimmed();
        if (name.isEmpty()) fail(fileName_, QStringLiteral("line %1 has no name").arg(n + 1));
        sections[current].SetValue(name, line.mid(eq + 1).trimmed());
    }
    sections_ = std::move(sections);
}

// Refuses whatever Parse would read back differently, such as names or values with outer spaces,
// which Parse trims away.
QByteArray TRegistryFile::Serialize() const
{
    QString out;
    for (const TRegistrySection& s : sections_) {
        if (hasLineBreak(s.Name) || s.Name != s.Name.trimmed())
            fail(fileName_, QStringLiteral("the section name \"%1\" cannot be written").arg(s.Name));
        out += u'[' + s.Name + QStringLiteral("]\n");
        // A name "[a" with the value "b]" would give the line "[a=b]", which Parse takes for a
        // section header; that is why name and value are also tested together.
        for (const auto& [name, value] : s.Values) {
            // The line must read back as this entry: not a comment, not a
            // section header.
            if (name.isEmpty() || hasLineBreak(name) || name.contains(u'=') || name != name.trimmed()
                || name.startsWith(u';') || name.startsWith(u'#') || (name.startsWith(u'[') && value.endsWith(u']')))
                fail(fileName_,
                     QStringLiteral("the name \"%1\" in section \"%2\" cannot be written").arg(name, s.Name));
            if (hasLineBreak(value) || value != value.trimmed())
                fail(fileName_,
                     QStringLiteral("the value of \"%1\" in section \"%2\" cannot be written").arg(name, s.Name));
            out += name + u'=' + value + u'\n';
        }
        out += u'\n';
    }
    return out.toUtf8();
}

void TRegistryFile::Save() const
{
    // Serializing comes before the disk is touched, so an entry that cannot be written leaves the
    // existing file unchanged.
    const QByteArray bytes = Serialize();
    QDir().mkpath(QFileInfo(fileName_).absolutePath());
    QString error;
    if (!kx::writeFileAtomically(fileName_, bytes, kx::ownerOnlyPermissions(), &error)) fail(fileName_, error);
}

int TRegistryFile::IndexOf(const QString& section) const
{
    for (int i = 0; i < sections_.size(); ++i) {
        if (sections_[i].Name == section) return i;
    }
    return -1;
}

// The pointer goes into the section list, so don't keep it across Ensure, Remove or Load, which
// can move or replace the elements. The same holds for the reference from Ensure.
TRegistrySection* TRegistryFile::Find(const QString& section)
{
    const int i = IndexOf(section);
    return i < 0 ? nullptr : &sections_[i];
}

const TRegistrySection* TRegistryFile::Find(const QString& section) const
{
    const int i = IndexOf(section);
    return i < 0 ? nullptr : &sections_[i];
}

TRegistrySection& TRegistryFile::Ensure(const QString& section)
{
    if (TRegistrySection* s = Find(section)) return *s;
    sections_.append(TRegistrySection{section, {}});
    return sections_.last();
}

bool TRegistryFile::Remove(const QString& section)
{
    const int i = IndexOf(section);
    if (i < 0) return false;
    sections_.removeAt(i);
    return true;
}

// The environment variable names the whole file and wins over the folder from registryFolder; the
// argument has no effect.
QString GetConnectionRegistryFile(bool)
{
    const QString file = qEnvironmentVariable("KPX_VEVIZERIV_CONNECTIONS");
    return file.isEmpty() ? registryFolder() + QStringLiteral("/connections.vvreg") : file;
}

QString GetDriverRegistryFile(bool)
{
    const QString file = qEnvironmentVariable("KPX_VEVIZERIV_DRIVERS");
    return file.isEmpty() ? registryFolder() + QStringLiteral("/drivers.vvreg") : file;
}
