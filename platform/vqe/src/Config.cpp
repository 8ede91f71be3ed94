/*
 * Keeps the engine's configuration as an ordered list of sections, each a backslash-separated path
 * with its "Name=Value" lines, and turns it into UTF-8 text and back. Parse throws at the first
 * problem, so a caller gets a complete configuration or none. Aliases and data dictionaries have
 * no storage of their own: their calls build a section path and read or change that section's
 * lines, finding it without regard to case. New contents pass the same path and line checks that
 * Parse applies. Nothing here touches the disk; the file name given to Parse serves only its
 * messages.
 */
#include "vqe/Config.h"

#include "vqe/Errors.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace {

const QString DbInfo = QStringLiteral("DB INFO");
// Used as the last part of both alias and driver paths, while DB INFO belongs to aliases only.
const QString DbOpen = QStringLiteral("DB OPEN");
const QString Dictionaries = QStringLiteral("DICTIONARIES");

QString dictionaryPath(const QString& name) { return Dictionaries + QLatin1Char('\\') + name; }

// Looks only at the shape of the path. "DICTIONARIES\" also passes, with an empty second part;
// checkPath is what refuses the empty name.
bool isDictionaryPath(const QStringList& parts)
{
    return parts.size() == 2 && parts[0].compare(Dictionaries, Qt::CaseInsensitive) == 0;
}

// The parameters of a dictionary's section.
const char* const DrParams[] = {"DATABASE", "TABLE", "DESCRIPTION", "LANGUAGE", "DEFAULT"};

// Why a registration cannot be kept (empty when it can): the limits the
// engine's dictionary calls check.
QString dictionaryProblem(const TDrInfo& info)
{
    // One leading letter or underscore plus up to 30 more characters gives the limit of 31.
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,30}$"));
    if (!TVqeConfig::ValidAliasName(info.Name))
        return QStringLiteral("\"%1\" cannot name a data dictionary").arg(info.Name);
    if (!TVqeConfig::ValidAliasName(info.Database))
        return QStringLiteral("data dictionary %1 has no valid database").arg(info.Name);
    if (!ident.match(info.Table).hasMatch())
        return QStringLiteral("data dictionary %1 has no valid table").arg(info.Name);
    // The text is tested as the whole line it will become. With the name in front, only a line
    // break or a null character can make ValidLine refuse it.
    if (info.Description.size() > 127 || !TVqeConfig::ValidLine(QStringLiteral("DESCRIPTION=") + info.Description))
        return QStringLiteral("data dictionary %1 has an invalid description").arg(info.Name);
    if (info.Language.isEmpty() || info.Language.size() > 31
        || !TVqeConfig::ValidLine(QStringLiteral("LANGUAGE=") + info.Language))
        return QStringLiteral("data dictionary %1 has an invalid language").arg(info.Name);
    return QString();
}

// A dictionary's section read back: its description and whether it is the
// default, or why it cannot be read.
QString readDictionary(const TVqeSection& section, TDrInfo* info, bool* isDefault)
{
    *info = TDrInfo{};
    // The name is stored nowhere but in the section's path, so it keeps the spelling of the
    // section header.
    info->Name = section.Path.split(QLatin1Char('\\')).value(1);
    *isDefault = false;
    QStringList seen;
    for (const QString& line : section.Lines) {
        // The first equals sign separates name and value, so "DESCRIPTION=a=b" reads as "a=b".
        // Stored lines have passed ValidLine, so there is a sign and the name before it is not
        // empty.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString name = line.left(eq).toUpper();
        const QString value = line.mid(eq + 1);
        if (std::find(std::begin(DrParams), std::end(DrParams), name) == std::end(DrParams))
            return QStringLiteral("data dictionary %1 has an unknown parameter %2").arg(info->Name, line.left(eq));
        if (seen.contains(name)) return QStringLiteral("data dictionary %1 has %2 twice").arg(info->Name, name);
        seen << name;
        // Unknown names have been refused above, so the branches after LANGUAGE can only be
        // dealing with DEFAULT.
        if (name == u"DATABASE") info->Database = value;
        else if (name == u"TABLE") info->Table = value;
        else if (name == u"DESCRIPTION") info->Description = value;
        else if (name == u"LANGUAGE") info->Language = value;
        else if (value.compare(u"TRUE", Qt::CaseInsensitive) == 0) *isDefault = true;
        else if (value.compare(u"FALSE", Qt::CaseInsensitive) != 0)
            return QStringLiteral("data dictionary %1 has DEFAULT neither TRUE nor FALSE").arg(info->Name);
    }
    // A missing DATABASE or TABLE line is caught here, as its field is still empty. A missing
    // LANGUAGE line passes with the default of TDrInfo, but "LANGUAGE=" with no value overwrites
    // that default and is refused.
    return dictionaryProblem(*info);
}

QString aliasPath(const QString& name, const QString& leaf)
{
    return QStringLiteral("DATABASES\\%1\\%2").arg(name, leaf);
}

bool validName(const QString& name)
{
    // A backslash would add a part to the section path, and a line break or null character could
    // not be read back by Parse.
    return !name.isEmpty() && !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char('\r'))
           && !name.contains(QLatin1Char('\n')) && !name.contains(QChar(0));
}

// The kind of a section path: empty when it is none the configuration knows.
QString checkPath(const QString& path)
{
    // An empty answer means that the path is accepted; otherwise the text is the reason for
    // refusing it. Parse puts that reason in its damage message, SetSectionLines in an
    // InvalidParam error.
    const QStringList parts = path.split(QLatin1Char('\\'));
    if (parts.size() == 2 && parts[0].compare(u"SYSTEM", Qt::CaseInsensitive) == 0
        && parts[1].compare(u"INIT", Qt::CaseInsensitive) == 0)
        return QString();
    // Must come before the test for three parts, since a dictionary's path has only two.
    if (isDictionaryPath(parts))
        return TVqeConfig::ValidAliasName(parts[1]) ? QString()
                                                    : QStringLiteral("invalid data dictionary name in [%1]").arg(path);
    if (parts.size() != 3) return QStringLiteral("unknown section [%1]").arg(path);
    if (parts[0].compare(u"DRIVERS", Qt::CaseInsensitive) == 0) {
        if (!validName(parts[1])) return QStringLiteral("invalid driver name in [%1]").arg(path);
        if (parts[2].compare(u"INIT", Qt::CaseInsensitive) != 0 && parts[2].compare(DbOpen, Qt::CaseInsensitive) != 0)
            return QStringLiteral("unknown section [%1]").arg(path);
        return QString();
    }
    if (parts[0].compare(u"DATABASES", Qt::CaseInsensitive) == 0) {
        if (!TVqeConfig::ValidAliasName(parts[1])) return QStringLiteral("invalid alias name in [%1]").arg(path);
        if (parts[2].compare(DbInfo, Qt::CaseInsensitive) != 0 && parts[2].compare(DbOpen, Qt::CaseInsensitive) != 0)
            return QStringLiteral("unknown section [%1]").arg(path);
        return QString();
    }
    return QStringLiteral("unknown section [%1]").arg(path);
}

// For bad input from a caller. Bad file contents are reported by Parse as VqeErr::ConfigFile
// instead.
[[noreturn]] void invalid(const QString& what) { throw EDBEngineError(VqeErr::InvalidParam, what); }

} // namespace

bool TVqeConfig::ValidAliasName(const QString& name)
{
    return !name.isEmpty() && name.size() <= 31 && !name.contains(QLatin1Char(':')) && validName(name);
}

bool TVqeConfig::ValidLine(const QString& line)
{
    // The index is -1 for "x" and 0 for "=x", and both are refused; "x=" is a valid line with an
    // empty value.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq <= 0 || line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n')) || line.contains(QChar(0)))
        return false;
    // A name that would read back as a comment or a section.
    return !line.startsWith(QLatin1Char(';'))
           && !(line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')));
}

TVqeConfig TVqeConfig::Parse(const QByteArray& bytes, const QString& fileName)
{
    // Only builds the exception, so each place that uses it has to throw the result.
    auto damaged = [&](int line, const QString& why) {
        return EDBEngineError(
            VqeErr::ConfigFile,
            QStringLiteral("The configuration file \"%1\" is damaged: line %2: %3").arg(fileName).arg(line).arg(why));
    };
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The bytes are decoded when the result becomes a QString, so hasError can be asked only after
    // this line.
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) throw damaged(1, QStringLiteral("the file is not UTF-8 text"));
    TVqeConfig config;
    const QStringList lines = text.split(QLatin1Char('\n'));
    int current = -1;
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // Accepts files with CR LF line ends; a carriage return left after this is inside the line
        // and is refused below.
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        if (i == lines.size() - 1 && line.isEmpty()) break;
        if (line.contains(QChar(0)) || line.contains(QLatin1Char('\r')))
            throw damaged(i + 1, QStringLiteral("a control character inside the line"));
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString path = line.mid(1, line.size() - 2);
            if (const QString why = checkPath(path); !why.isEmpty()) throw damaged(i + 1, why);
            // The comparison ignores case. Lookups stop at the first match, so the lines of a
            // second section of that path could never be reached.
            if (config.indexOf(path) >= 0) throw damaged(i + 1, QStringLiteral("section [%1] appears twice").arg(path));
            config.sections_.append(TVqeSection{path, {}});
            // An index rather than a pointer or reference, because appending a further section may
            // move the list's elements.
            current = int(config.sections_.size()) - 1;
            continue;
        }
        if (current < 0) throw damaged(i + 1, QStringLiteral("a line outside a section"));
        if (!ValidLine(line)) throw damaged(i + 1, QStringLiteral("a line without \"Name=Value\""));
        config.sections_[current].Lines.append(line);
    }
    // Every alias has its driver.
    for (const TVqeSection& s : std::as_const(config.sections_)) {
        const QStringList parts = s.Path.split(QLatin1Char('\\'));
        // Either of an alias's sections leads to the check, so an alias with DB OPEN but no DB
        // INFO is refused as well.
        if (parts.size() != 3 || parts[0].compare(u"DATABASES", Qt::CaseInsensitive) != 0) continue;
        const bool hasInfo = config.HasSection(aliasPath(parts[1], DbInfo));
        const QStringList infoLines = config.SectionLines(aliasPath(parts[1], DbInfo));
        const QString info = infoLines.value(0);
        // Five is the length of "TYPE=". The driver's name is checked for its form only, not for
        // whether such a driver exists.
        if (!hasInfo || infoLines.size() != 1 || !info.startsWith(QLatin1String("TYPE="), Qt::CaseInsensitive)
            || !validName(info.mid(5)))
            throw damaged(lines.size(),
                          QStringLiteral("alias \"%1\" has no driver (one TYPE line under DB INFO)").arg(parts[1]));
    }
    // Every dictionary reads; one default at most.
    int defaults = 0;
    // Runs after all lines are in, since a dictionary can be judged only as a whole. Problems
    // found here belong to no single line and are reported with the text's line count.
    for (const TVqeSection& s : std::as_const(config.sections_)) {
        if (!isDictionaryPath(s.Path.split(QLatin1Char('\\')))) continue;
        TDrInfo info;
        bool isDefault = false;
        if (const QString why = readDictionary(s, &info, &isDefault); !why.isEmpty()) throw damaged(lines.size(), why);
        // The counter goes up only for a default dictionary, because the left operand is tested
        // first.
        if (isDefault && ++defaults > 1)
            throw damaged(lines.size(), QStringLiteral("more than one default data dictionary"));
    }
    return config;
}

// Comments and blank lines of a parsed text are not kept in the sections, so writing it again
// loses them. Sections and their lines keep their order and spelling.
QByteArray TVqeConfig::Serialize() const
{
    QString out = QStringLiteral("; VQE engine configuration\n");
    for (const TVqeSection& s : sections_) {
        out += QLatin1Char('[') + s.Path + QStringLiteral("]\n");
        for (const QString& line : s.Lines) out += line + QLatin1Char('\n');
    }
    return out.toUtf8();
}

int TVqeConfig::indexOf(const QString& path) const
{
    for (int i = 0; i < sections_.size(); ++i)
        if (sections_[i].Path.compare(path, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

bool TVqeConfig::HasSection(const QString& path) const { return indexOf(path) >= 0; }

QStringList TVqeConfig::SectionLines(const QString& path) const
{
    // A missing section and one without lines give the same empty list; HasSection tells them
    // apart.
    const int i = indexOf(path);
    return i < 0 ? QStringList() : sections_[i].Lines;
}

void TVqeConfig::SetSectionLines(const QString& path, const QStringList& lines)
{
    // Path and lines are all checked before the first change, so a refused call leaves the
    // configuration as it was.
    if (const QString why = checkPath(path); !why.isEmpty()) invalid(why);
    for (const QString& line : lines)
        if (!ValidLine(line)) invalid(QStringLiteral("\"%1\" is not a valid parameter line").arg(line));
    // An existing section keeps its place and the spelling of its path; only its lines are
    // replaced.
    const int i = indexOf(path);
    if (i < 0) sections_.append(TVqeSection{path, lines});
    else sections_[i].Lines = lines;
}

QStringList TVqeConfig::AliasNames() const
{
    QStringList names;
    for (const TVqeSection& s : sections_) {
        // Only DB INFO counts, so an alias that also has a DB OPEN section is listed once. The
        // names come in section order, not sorted.
        const QStringList parts = s.Path.split(QLatin1Char('\\'));
        if (parts.size() == 3 && parts[0].compare(u"DATABASES", Qt::CaseInsensitive) == 0
            && parts[2].compare(DbInfo, Qt::CaseInsensitive) == 0)
            names.append(parts[1]);
    }
    return names;
}

bool TVqeConfig::HasAlias(const QString& name) const { return indexOf(aliasPath(name, DbInfo)) >= 0; }

QString TVqeConfig::AliasDriver(const QString& name) const
{
    // Skips "TYPE=", so "TYPE=SQLITE" gives "SQLITE". An unknown alias gives an empty string,
    // because value(0) of an empty list is empty.
    return SectionLines(aliasPath(name, DbInfo)).value(0).mid(5);
}

QStringList TVqeConfig::AliasParams(const QString& name) const { return SectionLines(aliasPath(name, DbOpen)); }

void TVqeConfig::SetAlias(const QString& name, const QString& driver, const QStringList& params)
{
    if (!ValidAliasName(name)) invalid(QStringLiteral("\"%1\" is not a valid alias name").arg(name));
    if (!validName(driver)) invalid(QStringLiteral("\"%1\" is not a valid driver name").arg(driver));
    // SetSectionLines checks these lines too, but only after DB INFO has been written. Checking
    // them first keeps a bad parameter from leaving the alias half changed.
    for (const QString& line : params)
        if (!ValidLine(line)) invalid(QStringLiteral("\"%1\" is not a valid parameter line").arg(line));
    SetSectionLines(aliasPath(name, DbInfo), {QStringLiteral("TYPE=") + driver});
    SetSectionLines(aliasPath(name, DbOpen), params);
}

void TVqeConfig::RemoveAlias(const QString& name)
{
    // Each path is looked up afresh, as removing the first section shifts the indexes of those
    // after it. An unknown name changes nothing.
    for (const QString& leaf : {DbInfo, DbOpen})
        if (const int i = indexOf(aliasPath(name, leaf)); i >= 0) sections_.removeAt(i);
}

QList<TDrInfo> TVqeConfig::Dictionaries() const
{
    QList<TDrInfo> found;
    for (const TVqeSection& s : sections_) {
        TDrInfo info;
        bool isDefault = false;
        // A section that does not read as a dictionary is left out without an error.
        // SetSectionLines can store one, since it checks the form of the lines and not what they
        // say.
        if (isDictionaryPath(s.Path.split(QLatin1Char('\\'))) && readDictionary(s, &info, &isDefault).isEmpty())
            found.append(info);
    }
    return found;
}

void TVqeConfig::SetDictionary(const TDrInfo& info)
{
    if (const QString why = dictionaryProblem(info); !why.isEmpty()) invalid(why);
    QStringList lines{QStringLiteral("DATABASE=") + info.Database, QStringLiteral("TABLE=") + info.Table};
    if (!info.Description.isEmpty()) lines << QStringLiteral("DESCRIPTION=") + info.Description;
    lines << QStringLiteral("LANGUAGE=") + info.Language;
    // Has to be asked before the old section is removed, because the default mark is a line of
    // that section and would go with it.
    if (DefaultDictionary().compare(info.Name, Qt::CaseInsensitive) == 0) lines << QStringLiteral("DEFAULT=TRUE");
    // Removing and adding again, rather than replacing the lines, lets the path take the spelling
    // of info.Name. The section moves to the end of the list.
    RemoveDictionary(info.Name);
    SetSectionLines(dictionaryPath(info.Name), lines);
}

void TVqeConfig::RemoveDictionary(const QString& name)
{
    // If this was the default dictionary, its mark goes too and no other one takes its place.
    if (const int i = indexOf(dictionaryPath(name)); i >= 0) sections_.removeAt(i);
}

QString TVqeConfig::DefaultDictionary() const
{
    for (const TVqeSection& s : sections_) {
        TDrInfo info;
        bool isDefault = false;
        if (isDictionaryPath(s.Path.split(QLatin1Char('\\'))) && readDictionary(s, &info, &isDefault).isEmpty()
            && isDefault)
            return info.Name;
    }
    return QString();
}

void TVqeConfig::SetDefaultDictionary(const QString& name)
{
    // Checked before any mark is taken away, so an unknown name leaves the present default
    // standing.
    if (!name.isEmpty() && indexOf(dictionaryPath(name)) < 0)
        invalid(QStringLiteral("Unknown data dictionary: %1").arg(name));
    for (TVqeSection& s : sections_) {
        if (!isDictionaryPath(s.Path.split(QLatin1Char('\\')))) continue;
        // Each dictionary loses its mark, "DEFAULT=FALSE" included, and the named one gets a new
        // one, which keeps the rule of one default at most. With an empty name no section matches
        // below, so the call just clears the default.
        s.Lines.removeIf([](const QString& l) { return l.startsWith(QLatin1String("DEFAULT="), Qt::CaseInsensitive); });
        if (s.Path.compare(dictionaryPath(name), Qt::CaseInsensitive) == 0) s.Lines << QStringLiteral("DEFAULT=TRUE");
    }
}
