// The host's template filter: variables, [!Name] fields and [!if]/[!endif]
// sections.
#include "hostdesign/ExpertFilter.h"

#include "rtl/FileUtils.h"
#include "rtl/Paths.h"

#include <QHash>
#include <QRegularExpression>

namespace {

class TExpertFilter : public TInterfacedObject, public IExpertFilter {
public:
    KX_INTERFACES(IExpertFilter)

    void SetVariable(const QString& Name, const QString& Value) override { vars_.insert(Name.toUpper(), Value); }
    QString GetVariable(const QString& Name) override { return vars_.value(Name.toUpper()); }
    void Reset() override { vars_.clear(); }

    QString FilterText(const QString& Template) override
    {
        static const QRegularExpression ifLine(QStringLiteral("^\\s*\\[!if=\\(([^)\\]]*)\\)\\]\\s*$"),
                                               QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression endifLine(QStringLiteral("^\\s*\\[!endif\\]\\s*$"),
                                                  QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression field(QStringLiteral("\\[!([A-Za-z_][A-Za-z0-9_.]*)\\]"));

        QString out;
        QList<bool> open; // the keep-state of every open section
        int lineNo = 0;
        qsizetype pos = 0;
        while (pos < Template.size()) {
            qsizetype end = Template.indexOf(QLatin1Char('\n'), pos);
            end = end < 0 ? Template.size() : end + 1;
            const QString line = Template.mid(pos, end - pos);
            pos = end;
            ++lineNo;
            const QString bare = QString(line).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
            const bool keeping = !open.contains(false);
            if (const auto m = ifLine.match(bare); m.hasMatch()) {
                open.append(GetVariable(m.captured(1).trimmed()).compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0);
                continue;
            }
            if (endifLine.match(bare).hasMatch()) {
                if (open.isEmpty())
                    throw EExpertFilterError(QStringLiteral("Line %1: [!endif] without [!if]").arg(lineNo));
                open.removeLast();
                continue;
            }
            if (!keeping) continue;
            QString filled;
            qsizetype last = 0;
            for (auto it = field.globalMatch(line); it.hasNext();) {
                const auto m = it.next();
                filled += line.mid(last, m.capturedStart() - last);
                filled += GetVariable(m.captured(1));
                last = m.capturedEnd();
            }
            filled += line.mid(last);
            out += filled;
        }
        if (!open.isEmpty()) throw EExpertFilterError(QStringLiteral("[!if] without [!endif] at the end of the template"));
        return out;
    }

    QString FilterTemplate(const QString& Folder, const QString& FileName) override
    {
        const QString path = Folder.isEmpty() ? FileName : TPath::Combine(Folder, FileName);
        QByteArray bytes;
        QString error;
        if (!kx::readFileBytes(path, &bytes, &error))
            throw EFOpenError(QStringLiteral("Cannot open %1: %2").arg(path, error));
        return FilterText(QString::fromUtf8(bytes));
    }

private:
    QHash<QString, QString> vars_;
};

} // namespace

IPtr<IExpertFilter> CoExpertFilter::Create()
{
    return IPtr<IExpertFilter>(new TExpertFilter);
}
