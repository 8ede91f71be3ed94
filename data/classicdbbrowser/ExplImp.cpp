/*
 * Extracts check conditions, default values and NOT NULL from a server's definition texts, and
 * rebuilds a dictionary of an older format in the current one. The extraction picks a pair of
 * patterns by driver, takes the first group of the match and then tidies it. Conditions the engine
 * rejects are kept as SQL comments instead of being lost. The rebuild goes through an export file
 * that must prove readable and importable before the old dictionary is deleted, and that stays on
 * disk if a later step fails.
 */
#include "classicdbbrowser/ExplImp.h"

#include "classicdbbrowser/RegExp.h"

#include "rtl/CodePages.h"
#include "rtl/Exceptions.h"
#include "vqe/Errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

namespace ExplImp {

namespace {

// A null pattern means that nothing of that kind is extracted for the driver; Group1 treats it as
// no match.
struct Patterns {
    const char* domain;
    const char* deflt;
};

Patterns PatternsOf(const QString& driver)
{
    const QString d = driver.toUpper();
    if (d == QLatin1String("QUILLITE")) return {"CHECK\\_*\\((.*)\\)", "default\\_*(.*)"};
    if (d == QLatin1String("MSSQL") || d == QLatin1String("SYBASE"))
        return {"create\\_*rule.*as(.*)", "create\\_*default.*as(.*)"};
    if (d == QLatin1String("ORACLE")) return {nullptr, "default\\_*(.*)"};
    if (d == QLatin1String("DB2")) return {"CHECK\\_*\\((.*)\\)", nullptr};
    if (d == QLatin1String("INFORMIX")) return {"CHECK\\_*\\((.*)\\)", "with\\_*.default\\_*(.*)"};
    // Drivers not listed above get no check condition, only the general default pattern.
    return {nullptr, "with\\_*.default\\_*(.*)"};
}

QString Blanked(QString text, bool atSigns)
{
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control || (atSigns && c == u'@')) c = u' ';
    return text;
}

} // namespace

// The matched flag separates a group that is empty from a pattern that did not match, since both
// return an empty string.
QString Group1(const char* pattern, const QString& text, bool* matched)
{
    if (matched) *matched = false;
    if (!pattern) return {};
    RegExp::TRegularExpression expression(QByteArray(pattern), RegExp::reCaseInsensitive);
    if (!expression.Match(kx::toAnsi(text))) return {};
    if (matched) *matched = true;
    return expression.GetMatchPos(1) < 0 ? QString() : kx::fromAnsi(expression.GetMatch(1));
}

QString DomainText(const QString& driver, const QString& text)
{
    const QString d = driver.toUpper();
    // In these two dialects a rule refers to the value through a variable such as @x; with the
    // sign blanked, "@x > 0" becomes a condition on x.
    return Blanked(Group1(PatternsOf(driver).domain, text),
                   d == QLatin1String("MSSQL") || d == QLatin1String("SYBASE"));
}

TDefaultText DefaultText(const QString& driver, const QString& text)
{
    const QString d = driver.toUpper();
    const bool quillite = d == QLatin1String("QUILLITE");
    TDefaultText result;
    result.Required = text.contains(QLatin1String("NOT NULL"));
    QString value = Group1(PatternsOf(driver).deflt, text);
    // The first pattern takes everything behind the keyword, including a check that follows. For
    // "default 5 check (x > 0)" the second pattern stops before the check and leaves 5.
    if (quillite && (value.contains(QLatin1String("CHECK")) || value.contains(QLatin1String("check"))))
        value = Group1("default\\_*(.*)\\_*check", text);
    if (d != QLatin1String("DB2")) {
        bool cut = false;
        // A trailing NOT NULL belongs to the column, not to its default: "5 NOT NULL" becomes 5
        // with Required set. This match ignores case, unlike the search above.
        const QString without = Group1("\\_*(.*)\\_*NOT NULL", value, &cut);
        if (cut) {
            value = without;
            result.Required = true;
        }
    }
    value = Blanked(value, false).trimmed();
    if (quillite && value.compare(QLatin1String("'now'"), Qt::CaseInsensitive) == 0)
        value = QStringLiteral("getdate()");
    result.Default = value;
    return result;
}

QString CommentOut(const QString& text)
{
    return QStringLiteral("/*") + QString(text).replace(QLatin1String("*/"), QLatin1String("* /"))
           + QStringLiteral("*/");
}

QString CheckSQL(const QList<TDrFieldDesc>& fields, int kind, const QString& fieldName, const QString& text)
{
    if (text.trimmed().isEmpty()) return text;
    try {
        DrCheckExpression(fields, kind, fieldName, text);
        return text;
    } catch (const EDBEngineError&) {
        return CommentOut(text);
    }
}

void UpgradeDictionary(const QString& file, const QString& table)
{
    // Created exclusively, and kept until the new dictionary holds it.
    QTemporaryFile exported(QDir::temp().filePath(QStringLiteral("kdxupgrade-XXXXXX.kdx")));
    // The file must outlive this object, because after a failure it may be the only copy of the
    // dictionary.
    exported.setAutoRemove(false);
    if (!exported.open())
        throw EDBEngineError(
            VqeErr::CannotOpen,
            QStringLiteral("Cannot create a file for the dictionary's export: %1").arg(exported.errorString()));
    const QString path = exported.fileName();
    auto failed = [&](const QString& why) {
        throw EDBEngineError(
            VqeErr::Dictionary,
            QStringLiteral("The dictionary was not upgraded; its export is kept in \"%1\": %2").arg(path, why));
    };
    QByteArray bytes;
    try {
        // The old store lives only inside this block, so it is released before the dictionary is
        // deleted below.
        auto old = TDrStore::Open(file, table);
        bytes = old->ExportBytes();
    } catch (...) {
        // Nothing was exported, so there is nothing to keep.
        exported.remove();
        throw;
    }
    try {
        if (exported.write(bytes) != bytes.size() || !exported.flush()) failed(exported.errorString());
        exported.close();
        // Read back and imported into a scratch dictionary before anything goes.
        {
            QFile check(path);
            if (!check.open(QIODevice::ReadOnly) || check.readAll() != bytes)
                failed(QStringLiteral("the export does not read back"));
            // Importing into memory first shows that the export can be loaded while the old
            // dictionary still exists.
            auto scratch = TDrStore::Create(QStringLiteral(":memory:"), table);
            scratch->ImportFromFile(path);
        }
        // From here on the export is the only copy until the import below has finished.
        TDrStore::Delete(file, table);
        auto fresh = TDrStore::Create(file, table);
        fresh->ImportFromFile(path);
    } catch (const EDBEngineError& e) {
        // Errors raised by failed() already name the export file; without this test they would be
        // wrapped a second time.
        if (e.ErrorCode() == VqeErr::Dictionary
            && e.Message().startsWith(QLatin1String("The dictionary was not upgraded")))
            throw;
        failed(e.Message());
    }
    // Reached only after the new dictionary has been filled; every failure leaves by an exception
    // and keeps the file.
    QFile::remove(path);
}

} // namespace ExplImp
