// The host's MSBuild invocation: in-process targets by name, the lock and
// the property string's escaping.
#include "hostdesign/HostBuild.h"

#include "hostdesign/ToolsAPI.h"

#include <QHash>

namespace {
QHash<QString, TMSBuildTarget>& targets()
{
    static QHash<QString, TMSBuildTarget> t;
    return t;
}
bool needsEscape(QChar c)
{
    return c == u'%' || c == u'$' || c == u'@' || c == u'\'' || c == u';' || c == u'=' || c.unicode() < 0x20;
}
int hexValue(QChar c)
{
    if (c >= u'0' && c <= u'9') return c.unicode() - '0';
    if (c >= u'a' && c <= u'f') return c.unicode() - 'a' + 10;
    if (c >= u'A' && c <= u'F') return c.unicode() - 'A' + 10;
    return -1;
}
} // namespace

std::recursive_mutex& Comtypes()
{
    static std::recursive_mutex m;
    return m;
}

QString MSBuildEscape(const QString& Value)
{
    QString r;
    for (QChar c : Value) {
        if (needsEscape(c))
            r += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            r += c;
    }
    return r;
}

QString MSBuildUnescape(const QString& Value)
{
    QString r;
    for (int i = 0; i < Value.size(); ++i) {
        if (Value[i] == u'%' && i + 2 < Value.size()) {
            const int hi = hexValue(Value[i + 1]), lo = hexValue(Value[i + 2]);
            if (hi >= 0 && lo >= 0) {
                r += QChar(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        r += Value[i];
    }
    return r;
}

QMap<QString, QString> ParseMSBuildProperties(const QString& Properties)
{
    QMap<QString, QString> r;
    for (const QString& part : Properties.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int eq = part.indexOf(QLatin1Char('='));
        if (eq <= 0) continue;
        r.insert(part.left(eq).trimmed(), MSBuildUnescape(part.mid(eq + 1)));
    }
    return r;
}

bool InvokeMSBuild(const IPtr<IOTAProject>& Project, const QString& Target, const QString& Properties,
                   TBuildControl& Control, int Verbosity, const QString&)
{
    const auto messages = Supports<IOTAMessageServices>(KestrixIDEServices());
    if (Control.ClearMessages && messages) messages->ClearToolMessages(0);
    const TMSBuildTarget target = targets().value(Target);
    if (!Project || !target) {
        if (messages)
            messages->AddToolMessage(Project ? Project->GetFileName() : QString(),
                                     QStringLiteral("The target \"%1\" does not exist in the project.").arg(Target),
                                     QStringLiteral("MSBuild"), 0, 0, 0);
        return false;
    }
    return target(Project, ParseMSBuildProperties(Properties), Control, Verbosity);
}

namespace kx {
void setMSBuildTarget(const QString& Name, TMSBuildTarget Target)
{
    if (Target)
        targets().insert(Name, std::move(Target));
    else
        targets().remove(Name);
}
} // namespace kx
