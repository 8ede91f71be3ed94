#include "rtl/IniFiles.h"

#include "rtl/CodePages.h"
#include "rtl/FileUtils.h"

#include <QDateTime>
#include <QFileInfo>

#include <cmath>

TMemIniFile::TMemIniFile(const QString& fileName) : fileName_(fileName) { load(); }

TMemIniFile::~TMemIniFile() = default;

void TMemIniFile::load()
{
    Clear();
    if (fileName_.isEmpty() || !QFileInfo::exists(fileName_)) return;
    QByteArray bytes;
    QString error;
    if (!kx::readFileBytes(fileName_, &bytes, &error)) throw EFOpenError(error);
    SetText(kx::decodeTextFile(bytes));
}

void TMemIniFile::Rename(const QString& fileName, bool reload)
{
    fileName_ = fileName;
    if (reload) load();
}

void TMemIniFile::SetCaseSensitive(bool value)
{
    caseSensitive_ = value;
    for (Section& s : sections_) s.lines.SetCaseSensitive(value);
}

void TMemIniFile::Clear() { sections_.clear(); }

const TMemIniFile::Section* TMemIniFile::findSection(const QString& name) const
{
    const Qt::CaseSensitivity cs = caseSensitive_ ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (const Section& s : sections_)
        if (QString::compare(s.name, name, cs) == 0) return &s;
    return nullptr;
}

TMemIniFile::Section* TMemIniFile::findSection(const QString& name)
{
    return const_cast<Section*>(static_cast<const TMemIniFile*>(this)->findSection(name));
}

TMemIniFile::Section& TMemIniFile::addSection(const QString& name)
{
    if (Section* s = findSection(name)) return *s;
    Section s;
    s.name = name;
    s.lines.SetCaseSensitive(caseSensitive_);
    sections_.push_back(std::move(s));
    return sections_.back();
}

void TMemIniFile::SetStrings(const QStringList& lines)
{
    Clear();
    Section* current = nullptr;
    for (const QString& raw : lines) {
        const QString s = Trim(raw);
        if (s.isEmpty() || s.startsWith(QLatin1Char(';'))) continue;
        if (s.startsWith(QLatin1Char('[')) && s.endsWith(QLatin1Char(']')) && s.size() >= 2) {
            current = &addSection(Trim(s.mid(1, s.size() - 2)));
            continue;
        }
        if (!current) continue;
        const qsizetype eq = s.indexOf(QLatin1Char('='));
        if (eq >= 0) current->lines.Add(Trim(s.left(eq)) + QLatin1Char('=') + Trim(s.mid(eq + 1)));
        else current->lines.Add(s);
    }
}

void TMemIniFile::SetText(const QString& text)
{
    TStringList l;
    l.SetText(text);
    SetStrings(l.toQStringList());
}

QStringList TMemIniFile::GetStrings() const
{
    QStringList r;
    for (const Section& s : sections_) {
        r << QLatin1Char('[') + s.name + QLatin1Char(']');
        r << s.lines.toQStringList();
        r << QString();
    }
    return r;
}

void TMemIniFile::GetStrings(TStringList& lines) const
{
    lines.Clear();
    lines.AddStrings(GetStrings());
}

QString TMemIniFile::Text() const
{
    TStringList l(GetStrings());
    return l.Text();
}

void TMemIniFile::UpdateFile() const
{
    if (fileName_.isEmpty()) return;
    QString error;
    if (!kx::writeFileAtomically(fileName_, Text().toUtf8(), permissions_, &error)) throw EFCreateError(error);
}

QString TMemIniFile::ReadString(const QString& section, const QString& ident, const QString& defaultValue) const
{
    const Section* s = findSection(section);
    if (!s) return defaultValue;
    const int i = s->lines.IndexOfName(ident);
    return i >= 0 ? s->lines.ValueFromIndex(i) : defaultValue;
}

void TMemIniFile::WriteString(const QString& section, const QString& ident, const QString& value)
{
    Section& s = addSection(section);
    const QString line = ident + QLatin1Char('=') + value;
    const int i = s.lines.IndexOfName(ident);
    if (i >= 0) s.lines.Put(i, line);
    else s.lines.Add(line);
}

int TMemIniFile::ReadInteger(const QString& section, const QString& ident, int defaultValue) const
{
    return StrToIntDef(ReadString(section, ident, QString()), defaultValue);
}

void TMemIniFile::WriteInteger(const QString& section, const QString& ident, int value)
{
    WriteString(section, ident, IntToStr(value));
}

qint64 TMemIniFile::ReadInt64(const QString& section, const QString& ident, qint64 defaultValue) const
{
    return StrToInt64Def(ReadString(section, ident, QString()), defaultValue);
}

void TMemIniFile::WriteInt64(const QString& section, const QString& ident, qint64 value)
{
    WriteString(section, ident, IntToStr(value));
}

bool TMemIniFile::ReadBool(const QString& section, const QString& ident, bool defaultValue) const
{
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TMemIniFile::WriteBool(const QString& section, const QString& ident, bool value)
{
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

double TMemIniFile::ReadFloat(const QString& section, const QString& ident, double defaultValue) const
{
    return StrToFloatDef(ReadString(section, ident, QString()), defaultValue);
}

void TMemIniFile::WriteFloat(const QString& section, const QString& ident, double value)
{
    WriteString(section, ident, FloatToStr(value));
}

TDateTime TMemIniFile::ReadDateTime(const QString& section, const QString& ident, TDateTime defaultValue) const
{
    const QString v = Trim(ReadString(section, ident, QString()));
    if (v.isEmpty()) return defaultValue;
    QString t = v;
    t.replace(QLatin1Char('T'), QLatin1Char(' '));
    for (const char* fmt : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd"}) {
        const QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(fmt));
        if (dt.isValid()) return kx::fromQDateTime(dt);
    }
    double d;
    if (TryStrToFloat(v, d) && std::isfinite(d)) return d;
    return defaultValue;
}

void TMemIniFile::WriteDateTime(const QString& section, const QString& ident, TDateTime value)
{
    WriteString(section, ident, kx::toQDateTime(value).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
}

void TMemIniFile::ReadSection(const QString& section, TStringList& keys) const
{
    keys.Clear();
    keys.AddStrings(ReadSection(section));
}

QStringList TMemIniFile::ReadSection(const QString& section) const
{
    QStringList r;
    const Section* s = findSection(section);
    if (!s) return r;
    for (int i = 0; i < s->lines.Count(); ++i) {
        const QString name = s->lines.Names(i);
        if (!name.isEmpty()) r << name;
    }
    return r;
}

void TMemIniFile::ReadSections(TStringList& sections) const
{
    sections.Clear();
    sections.AddStrings(ReadSections());
}

QStringList TMemIniFile::ReadSections() const
{
    QStringList r;
    for (const Section& s : sections_) r << s.name;
    return r;
}

void TMemIniFile::ReadSectionValues(const QString& section, TStringList& values) const
{
    values.Clear();
    values.AddStrings(ReadSectionValues(section));
}

QStringList TMemIniFile::ReadSectionValues(const QString& section) const
{
    const Section* s = findSection(section);
    return s ? s->lines.toQStringList() : QStringList();
}

void TMemIniFile::EraseSection(const QString& section)
{
    const Section* s = findSection(section);
    if (!s) return;
    sections_.erase(sections_.begin() + (s - sections_.data()));
}

void TMemIniFile::DeleteKey(const QString& section, const QString& ident)
{
    Section* s = findSection(section);
    if (!s) return;
    const int i = s->lines.IndexOfName(ident);
    if (i >= 0) s->lines.Delete(i);
}

bool TMemIniFile::SectionExists(const QString& section) const { return findSection(section) != nullptr; }

bool TMemIniFile::ValueExists(const QString& section, const QString& ident) const
{
    const Section* s = findSection(section);
    return s && s->lines.IndexOfName(ident) >= 0;
}
