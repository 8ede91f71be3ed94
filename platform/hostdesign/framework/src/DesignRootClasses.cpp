// Roots whose class is their unit's own: the unit's declaration of the
// class, the design-time class records and the reading of such a root.
#include "hostdesign/DesignRootClasses.h"

#include "hostdesign/DocumentModules.h"
#include "loom/InstanceClass.h"
#include "rtl/FileUtils.h"
#include "rtl/ObjectStream.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <exception>
#include <map>
#include <mutex>
#include <utility>

namespace kx {
namespace {

// The source with its comments and the text of its string literals
// blanked out, line breaks kept: Pascal's { }, (* *), // and '...', or
// C++'s /* */, // and "...".
QString withoutComments(const QString& source, bool pascal)
{
    // Blanking keeps the length and the line breaks, so words on either side of a comment stay
    // apart and a `//` comment still ends at its line.
    QString out = source;
    const auto blank = [&out](qsizetype from, qsizetype to) {
        for (qsizetype j = from; j < std::min(to, out.size()); ++j)
            if (out[j] != u'\n') out[j] = u' ';
    };
    const auto at = [&out](qsizetype i, QLatin1StringView two) { return QStringView(out).mid(i).startsWith(two); };
    const QChar quote = pascal ? u'\'' : u'"';
    for (qsizetype i = 0; i < out.size();) {
        qsizetype end = -1; // just behind the comment
        if (out[i] == quote) {
            // The quotes stay and only the text between them is blanked, so a comment mark inside
            // a string starts nothing. Pascal's doubled quote needs no special case: 'it''s' is
            // read as two strings side by side. In C++ a backslash skips the next character, and
            // an unclosed string ends with its line.
            qsizetype j = i + 1;
            while (j < out.size() && out[j] != quote && (pascal || out[j] != u'\n'))
                j += !pascal && out[j] == u'\\' ? 2 : 1;
            blank(i + 1, j);
            i = j + 1;
            continue;
        }
        const QLatin1StringView close = pascal ? QLatin1StringView("*)") : QLatin1StringView("*/");
        if (at(i, QLatin1StringView("//"))) {
            end = out.indexOf(u'\n', i);
        } else if (pascal && out[i] == u'{') {
            end = out.indexOf(u'}', i + 1);
            if (end >= 0) ++end;
        } else if (at(i, pascal ? QLatin1StringView("(*") : QLatin1StringView("/*"))) {
            end = out.indexOf(close, i + 2);
            if (end >= 0) end += 2;
        } else {
            ++i;
            continue;
        }
        // An unclosed comment, or a line comment on the last line, reaches to the end of the
        // source.
        if (end < 0) end = out.size();
        blank(i, end);
        i = end;
    }
    return out;
}

// The last part of a qualified name ("ZUV.Forms.TForm", "Zuv::TForm").
QString unqualified(QString name)
{
    // The later of the two separators counts; "Zuv::TForm" has its last colon at 4 and gives
    // "TForm".
    const qsizetype dot = std::max(name.lastIndexOf(u'.'), name.lastIndexOf(u':'));
    return dot < 0 ? name : name.mid(dot + 1);
}

} // namespace

// Looks for the class's declaration first as Pascal, then as C++, whichever language the source is
// in, and returns the first base without its qualifier, or an empty string. The source is blanked
// anew for each, since Pascal's comment braces would swallow C++ bodies.
QString declaredAncestor(const QString& UnitSource, const QString& ClassName)
{
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_]\\w*$"));
    if (!ident.match(ClassName).hasMatch()) return {};
    const QString name = QRegularExpression::escape(ClassName);
    // From "TMain = class(TBase, IFoo)" this takes TBase. The leading group keeps the name from
    // matching the tail of a longer or dotted one.
    const QRegularExpression pascal(
        QStringLiteral("(?:^|[^\\w.])%1\\s*=\\s*class\\s*\\(\\s*([A-Za-z_][\\w.]*)").arg(name),
        QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = pascal.match(withoutComments(UnitSource, true)); m.hasMatch())
        return unqualified(m.captured(1));
    // Words between `class` and the name, such as an export macro, are allowed for. Unlike the
    // Pascal pattern, this one respects case.
    const QRegularExpression cpp(
        QStringLiteral(
            "\\bclass\\s+(?:[A-Za-z_]\\w*\\s+)*%1\\s*(?:final\\s*)?:\\s*(?:(?:public|protected|private|virtual)\\s+)*"
            "([A-Za-z_][\\w:]*)")
            .arg(name));
    if (const QRegularExpressionMatch m = cpp.match(withoutComments(UnitSource, false)); m.hasMatch())
        return unqualified(m.captured(1));
    return {};
}

QString unitSourceOf(const QString& FormFileName)
{
    if (FormFileName.isEmpty()) return {};
    const QFileInfo form(FormFileName);
    // The first unit that is open or readable wins, so a Pascal unit goes before a header and a
    // header before the C++ source.
    for (const char* ext : {"pas", "h", "hpp", "cpp"}) {
        const QString unit = form.dir().filePath(form.completeBaseName() + u'.' + QLatin1String(ext));
        // An open module is asked before the disk, as its buffer may hold edits not yet saved.
        if (const IPtr<TDocumentModule> open = findModule(unit)) return open->Buffer()->Text();
        QByteArray bytes;
        if (QFileInfo::exists(unit) && readFileBytes(unit, &bytes)) return QString::fromUtf8(bytes);
    }
    return {};
}

// Accepts the binary and the text form of a stream. A stream that cannot be read gives an empty
// name here, while readDesignRoot lets the error through.
QString rootClassOf(const QByteArray& Stream)
{
    try {
        const QByteArray binary = TestStreamFormat(Stream) == sofBinary ? Stream : ObjectTextToBinary(Stream);
        return QString::fromUtf8(ReadRootClassName(binary));
    } catch (const Exception&) {
        return {};
    }
}

// Lists candidate base classes, nearest first. With TMain = class(TBase) and TBase = class(TForm)
// in the unit, the chain is TBase, TForm; it ends there because the unit does not declare TForm.
QStringList rootAncestors(const QString& FormFileName, const QByteArray& Stream, const QString& Ancestor)
{
    QStringList chain;
    const QString source = unitSourceOf(FormFileName);
    QString cls = rootClassOf(Stream);
    // A unit may declare a base of its own between the form and the
    // library's class; a loop of declarations ends where it closes.
    while (!source.isEmpty() && !cls.isEmpty()) {
        cls = declaredAncestor(source, cls);
        if (cls.isEmpty() || chain.contains(cls, Qt::CaseInsensitive)) break;
        chain << cls;
    }
    if (!Ancestor.isEmpty()) {
        chain << Ancestor;
        // The ancestor may be given without its leading T, so "Form" adds both "Form" and "TForm".
        if (!Ancestor.startsWith(u'T', Qt::CaseInsensitive)) chain << u'T' + Ancestor;
    }
    chain.removeDuplicates();
    return chain;
}

// Returns one lasting record for each pair of class name and ancestor, so records can be compared
// by address. Names differing only in case share a record, which keeps the spelling of the first
// call.
TPersistentClass designTimeClass(const QString& ClassName, TPersistentClass Ancestor)
{
    if (!Ancestor || ClassName.isEmpty()) return nullptr;
    static std::mutex lock;
    // Never freed: instances answer to a record until they go, which may
    // be after this unit's statics at exit.
    static auto* records = new std::map<std::pair<QString, TPersistentClass>, std::unique_ptr<TPersistentClassInfo>>;
    const std::lock_guard guard(lock);
    // The lookup creates an empty slot for a new pair, which is filled below under the same lock.
    std::unique_ptr<TPersistentClassInfo>& record = (*records)[{ClassName.toUpper(), Ancestor}];
    if (!record) {
        record = std::make_unique<TPersistentClassInfo>();
        record->ClassName = ClassName.toUtf8();
        record->Parent = Ancestor;
        if (Ancestor->Create) {
            const TPersistentClass self = record.get();
            // An instance is made by the ancestor and then marked with this record. The raw `self`
            // stays valid because the records are never freed.
            record->Create = [self, Ancestor](TComponent* owner) -> TComponent* {
                TComponent* made = Ancestor->Create(owner);
                if (made) SetInstanceClass(*made, self);
                return made;
            };
        }
    }
    return record.get();
}

std::unique_ptr<TComponent> readDesignRoot(const QByteArray& Stream, const QStringList& Ancestors,
                                           const TComponentReadEvents& Events)
{
    const QByteArray binary = TestStreamFormat(Stream) == sofBinary ? Stream : ObjectTextToBinary(Stream);
    const QString name = QString::fromUtf8(ReadRootClassName(binary));
    if (name.isEmpty()) throw EReadError(QStringLiteral("The form's root names no class"));
    if (GetClass(name)) return std::unique_ptr<TComponent>(ReadRootComponent(binary, 0, nullptr, Events));
    QStringList tried;
    std::exception_ptr lastError;
    for (const QString& ancestor : Ancestors) {
        // The root's own name was just found unregistered, and a repeat in other case would only
        // fail the same way.
        if (ancestor.isEmpty() || ancestor.compare(name, Qt::CaseInsensitive) == 0
            || tried.contains(ancestor, Qt::CaseInsensitive))
            continue;
        tried << ancestor;
        const TPersistentClass cls = GetClass(ancestor);
        if (!cls || !cls->Create) continue;
        std::unique_ptr<TComponent> root(cls->Create(nullptr));
        if (!root) continue;
        // The class is set before reading, so the instance already answers to the form's own class
        // while its properties and children are read.
        SetInstanceClass(*root, designTimeClass(name, cls));
        try {
            // Each attempt reads into a fresh instance; after a failure the half-read root is
            // destroyed on leaving this pass. Errors other than EFilerError end the search at
            // once.
            ReadRootComponent(binary, 0, root.get(), Events);
        } catch (const EFilerError&) {
            // The next ancestor may take what this one does not.
            lastError = std::current_exception();
            continue;
        }
        return root;
    }
    // A failed read tells more than a missing class, so the last such error is preferred.
    // Otherwise the message names the ancestors that were tried, if there were any.
    if (lastError) std::rethrow_exception(lastError);
    if (tried.isEmpty()) throw EClassNotFound(QStringLiteral("Class %1 not found").arg(name));
    throw EClassNotFound(QStringLiteral("Class %1 not found, nor a registered class it descends from (%2)")
                             .arg(name, tried.join(QStringLiteral(", "))));
}

} // namespace kx
