#include "dbviewservices/DriverCommands.h"

#include "dbviewservices/StructureViewServices.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"

namespace DriverCommands {

IPtr<IOTADataExplorerService> Service() { return Supports<IOTADataExplorerService>(KestrixIDEServices()); }

QString Quoted(const QString& AText) { return u'"' + QString(AText).replace(u'"', QStringLiteral("\"\"")) + u'"'; }

QString Unquoted(const QString& AText)
{
    if (AText.size() >= 2 && AText.startsWith(u'"') && AText.endsWith(u'"')) return AText.mid(1, AText.size() - 2);
    return AText;
}

QString FormatText(QString AText, const QStringList& AArgs)
{
    qsizetype from = 0;
    for (const QString& a : AArgs) {
        const qsizetype at = AText.indexOf(QLatin1String("%s"), from);
        if (at < 0) break;
        AText.replace(at, 2, a);
        from = at + a.size();
    }
    return AText;
}

IPtr<IOTADataExplorerItem> ItemOf(QObject* AItem)
{
    if (auto* item = dynamic_cast<TExprItem*>(AItem)) return item->AsItem();
    return {};
}

QString AskConnectionName(const QString& ACaption, const QString& APrompt, const QString& ACurrent,
                          const QStringList& ANames, const QString& ATakenMessage)
{
    QString value = ACurrent;
    for (;;) {
        QString answer = value;
        if (!InputQuery(ACaption, APrompt, answer) || answer.isEmpty()) return {};
        if (!ACurrent.isEmpty()) {
            if (answer == ACurrent) return {};
            if (answer.compare(ACurrent, Qt::CaseInsensitive) == 0) return answer;
        }
        bool taken = false;
        for (const QString& n : ANames) taken = taken || n.compare(answer, Qt::CaseInsensitive) == 0;
        if (!taken) return answer;
        ShowMessage(ATakenMessage);
        // Asked again with nothing offered: the refused name is no default.
        value.clear();
    }
}

void OpenTab(const QString& ACaption, const TFrameClass& AFrameClass, const std::function<void(QWidget*)>& AInit)
{
    const auto s = Service();
    if (!s) return;
    if (s->HasTab(ACaption)) s->ActivateTab(ACaption);
    else s->AddTab(ACaption, AFrameClass, AInit);
}

} // namespace DriverCommands
