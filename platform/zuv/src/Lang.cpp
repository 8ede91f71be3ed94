// TLang and its ".lng" files (the format is described in zuv/Lang.h).
#include "zuv/Lang.h"

#include "zuv/Forms.h"
#include "zuv/Shapes.h"

#include <QApplication>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QWidget>

namespace Zuv {

namespace {

// 64 MiB, or 67108864 bytes. LoadFromFile tests it before reading, LoadFromData again for data
// that comes from elsewhere.
constexpr qint64 kMaxLngBytes = 64ll * 1024 * 1024;
const QString kSignature = QStringLiteral("ZUVLNG 1");

// Line numbers count from 1; callers pass 0 when the trouble concerns the file as a whole, such as
// its size or encoding. Being noreturn, it lets the switches below end a case without a break.
[[noreturn]] void fault(const QString& source, int line, const QString& what)
{
    throw ELangFileError(QStringLiteral("%1(%2): %3").arg(source).arg(line).arg(what));
}

// Keeps each entry on one physical line and apart from the section headers. "[" matters only as
// the first character, where the loader would take the line for a header: "[OK]" is written as
// "\[OK]". "=" matters only in a name, since a value runs to the end of its line.
QString escape(const QString& s, bool inName)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('\\')) out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n')) out += QLatin1String("\\n");
        else if (c == QLatin1Char('\r')) out += QLatin1String("\\r");
        else if (c == QLatin1Char('\t')) out += QLatin1String("\\t");
        else if (c == QLatin1Char('=') && inName) out += QLatin1String("\\=");
        else if (c == QLatin1Char('[') && i == 0) out += QLatin1String("\\[");
        else out += c;
    }
    return out;
}

// Unescapes s[from, to); with stopAtEquals, ends at the first unescaped
// "=" and answers its position in `stop` (-1 when there is none).
QString unescape(const QString& s, qsizetype from, bool stopAtEquals, qsizetype& stop, const QString& source, int line)
{
    QString out;
    stop = -1;
    for (qsizetype i = from; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('\\')) {
            // Checked before the next character is read, as a lone backslash at the end has
            // nothing to escape.
            if (i + 1 >= s.size()) fault(source, line, QStringLiteral("a backslash ends the line"));
            const QChar n = s[++i];
            switch (n.unicode()) {
            case '\\': out += QLatin1Char('\\'); break;
            case 'n': out += QLatin1Char('\n'); break;
            case 'r': out += QLatin1Char('\r'); break;
            case 't': out += QLatin1Char('\t'); break;
            case '=': out += QLatin1Char('='); break;
            case '[': out += QLatin1Char('['); break;
            default: fault(source, line, QStringLiteral("unknown escape \"\\%1\"").arg(n));
            }
        } else if (stopAtEquals && c == QLatin1Char('=')) {
            // Only a bare "=" gets here, as an escaped one was consumed with its backslash above.
            // For "a=b" the answer is "a" with stop at 1, and the caller goes on from stop + 1.
            stop = i;
            return out;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

// Compares exactly, case included, and answers the first match, so a later line of the same name
// is hidden from ValueOfName and SetValueOfName.
int IndexOfName(const QStringList& lines, const QString& name)
{
    for (int i = 0; i < lines.size(); ++i)
        if (NameOfLine(lines[i]) == name) return i;
    return -1;
}

// An unknown name and an empty value both come back as an empty string; IndexOfName tells them
// apart. The + 1 steps over the "=": for "Ok=Gut" and "Ok" the value starts at 3. A line without
// "=" is its own name and has an empty value.
QString ValueOfName(const QStringList& lines, const QString& name)
{
    const int i = IndexOfName(lines, name);
    return i < 0 ? QString() : lines[i].mid(name.size() + 1);
}

// Replaces the first line of that name in place, so the order stays, or appends a new one. An
// empty value keeps its line as "name=". The name should hold no "=", because NameOfLine cuts at
// the first one and would not find it again.
void SetValueOfName(QStringList& lines, const QString& name, const QString& value)
{
    const int i = IndexOfName(lines, name);
    if (i < 0) lines << name + QLatin1Char('=') + value;
    else lines[i] = name + QLatin1Char('=') + value;
}

QString NameOfLine(const QString& line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? line : line.left(eq);
}

TLang::TLang(TComponent* owner) : TZuvObject(owner) {}
TLang::~TLang() = default;

QStringList TLang::Languages() const
{
    QStringList out;
    for (const Language& l : languages_) out << l.code;
    return out;
}

// The pointer leads into languages_ itself: edits through it change the language, and it is good
// only until a language is added or a file loaded. An unknown code gives null.
QStringList* TLang::LangStr(const QString& code)
{
    for (Language& l : languages_)
        if (l.code == code) return &l.lines;
    return nullptr;
}

// An empty code or one already present is ignored, which keeps the codes unique, as LoadFromData
// also demands.
void TLang::AddLang(const QString& code)
{
    if (code.isEmpty() || LangStr(code)) return;
    languages_.append({code, {}});
}

// Parses into local lists and hands them to the object only at the end, so a fault at any line
// leaves the previous originals and languages as they were. The signature must come first, then
// sections, each collecting the entries below it.
void TLang::LoadFromData(const QByteArray& data, const QString& sourceName)
{
    if (data.size() > kMaxLngBytes) fault(sourceName, 0, QStringLiteral("the file is too large"));
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(data);
    if (decoder.hasError()) fault(sourceName, 0, QStringLiteral("the file is not UTF-8 text"));
    QStringList lines = text.split(QLatin1Char('\n'));
    QStringList originals;
    QList<Language> languages;
    enum { None, Originals, Lang } section = None;
    bool signed_ = false;
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        const int number = i + 1;
        // Accepts CRLF files. A carriage return that belongs to a text is written as the two
        // characters "\r", so nothing of a text is lost here.
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        if (!signed_) {
            // A byte order mark can stand only at the very start; left there, it would make the
            // signature comparison fail.
            if (i == 0 && line.startsWith(QChar(0xFEFF))) line.remove(0, 1);
            if (line.trimmed().isEmpty()) continue;
            if (line != kSignature)
                fault(sourceName, number, QStringLiteral("not a language file (\"%1\" expected)").arg(kSignature));
            signed_ = true;
            continue;
        }
        // Only truly empty lines are skipped from here on; a line of spaces is an entry, since the
        // spaces may be the text.
        if (line.isEmpty()) continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (line == QLatin1String("[Originals]")) {
                section = Originals;
                continue;
            }
            if (line.startsWith(QLatin1String("[Lang ")) && line.endsWith(QLatin1Char(']'))) {
                // "[Lang " takes six characters and the closing bracket one more: "[Lang de]" has
                // nine, so two are taken from position 6, giving "de". "[Lang ]" gives an empty
                // code and is refused.
                const QString code = line.mid(6, line.size() - 7);
                if (code.isEmpty() || code.contains(QLatin1Char(']'))
                    || std::any_of(code.begin(), code.end(), [](QChar c) { return c.isSpace(); }))
                    fault(sourceName, number, QStringLiteral("bad language code \"%1\"").arg(code));
                for (const Language& l : languages)
                    if (l.code == code)
                        fault(sourceName, number, QStringLiteral("language \"%1\" is given twice").arg(code));
                languages.append({code, {}});
                section = Lang;
                continue;
            }
            fault(sourceName, number, QStringLiteral("unknown section \"%1\"").arg(line));
        }
        qsizetype stop = -1;
        switch (section) {
        case None: fault(sourceName, number, QStringLiteral("an entry before any section"));
        case Originals: {
            const QString s = unescape(line, 0, false, stop, sourceName, number);
            if (!s.isEmpty()) originals << s;
            break;
        }
        case Lang: {
            // First the name up to the bare "=", then the value after it. In the value a further
            // "=" is plain text, so "a=b=c" gives the name "a" and the value "b=c".
            const QString name = unescape(line, 0, true, stop, sourceName, number);
            if (stop < 0) fault(sourceName, number, QStringLiteral("\"=\" is missing"));
            qsizetype none = -1;
            const QString value = unescape(line, stop + 1, false, none, sourceName, number);
            // An escaped "\=" can still put the character into the name. Entries are kept joined
            // as name=value and split at the first "=", so such a name would come apart in the
            // wrong place.
            if (name.contains(QLatin1Char('='))) fault(sourceName, number, QStringLiteral("a name holds \"=\""));
            languages.last().lines << name + QLatin1Char('=') + value;
            break;
        }
        }
    }
    // Reached with no signature when the data is empty or holds nothing but blank lines.
    if (!signed_) fault(sourceName, 1, QStringLiteral("not a language file (\"%1\" expected)").arg(kSignature));
    Original = originals;
    languages_ = languages;
}

// Writes what LoadFromData reads: signature, originals, then one section for each language in list
// order. Empty originals are left out, as an empty line means nothing to the loader. A line
// without "=" is written as a name with an empty value, because the loader insists on the "=".
QByteArray TLang::SaveToData() const
{
    QString out = kSignature + QLatin1Char('\n');
    out += QLatin1String("[Originals]\n");
    for (const QString& s : Original)
        if (!s.isEmpty()) out += escape(s, false) + QLatin1Char('\n');
    for (const Language& l : languages_) {
        out += QLatin1String("[Lang ") + l.code + QLatin1String("]\n");
        for (const QString& line : l.lines) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            const QString name = eq < 0 ? line : line.left(eq);
            const QString value = eq < 0 ? QString() : line.mid(eq + 1);
            out += escape(name, true) + QLatin1Char('=') + escape(value, false) + QLatin1Char('\n');
        }
    }
    return out.toUtf8();
}

void TLang::LoadFromFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) fault(fileName, 0, f.errorString());
    // Refuses by size before readAll would bring the whole file into memory.
    if (f.size() > kMaxLngBytes) fault(fileName, 0, QStringLiteral("the file is too large"));
    LoadFromData(f.readAll(), fileName);
}

void TLang::SaveToFile(const QString& fileName) const
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file in place.
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(SaveToData()) < 0 || !f.commit())
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, f.errorString()));
}

// Plain name=value text without signature, sections or escapes: a backslash stays a backslash. The
// first "=" splits, names and values are not trimmed, and repeated names are kept in order.
// Skipped blank lines still count in the line number of a fault.
QList<QPair<QString, QString>> ParseNameValueText(const QString& text, const QString& sourceName)
{
    QList<QPair<QString, QString>> out;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        if (line.trimmed().isEmpty()) continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) fault(sourceName, i + 1, QStringLiteral("\"=\" is missing"));
        out.append({line.left(eq), line.mid(eq + 1)});
    }
    return out;
}

namespace {
// Walks the tree depth first, a parent before its children, and adds each non-empty text once, so
// the result keeps the order of first appearance.
void collectTexts(TZuvObject* o, QStringList& out)
{
    QString text;
    if (auto* t = dynamic_cast<TTextControl*>(o)) text = t->Text;
    else if (auto* t = dynamic_cast<TText*>(o)) text = t->Text;
    if (!text.isEmpty() && !out.contains(text)) out << text;
    for (int i = 0; i < o->ChildrenCount(); ++i) collectTexts(o->Children(i), out);
}
} // namespace

QStringList CollectOpenFormStrings()
{
    QStringList out;
    // Widgets exist only under a QApplication; in a program with a mere core application, or none,
    // the list is empty.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = dynamic_cast<TFormWindow*>(w); window && window->isVisible())
            collectTexts(&window->Form(), out);
    return out;
}

} // namespace Zuv
