/*
 * Builds an explorer tree of drivers, connections and fields and carries out actions on it. Items
 * are described by expression texts such as Driver.GetConnectionNodes(), which resolve against the
 * Objects and Commands scopes of the root and the name given to a collection. AddDriverItems makes
 * the root and driver item, and the other Add functions hang further items or streams on an item
 * they are given. Refreshes and tabs go through the host's explorer service, which is looked up
 * anew and tested before use.
 */
#include "dbviewservices/DriverCommands.h"

#include "dbviewservices/DriverNodes.h"
#include "dbviewservices/StructureViewServices.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"

namespace DriverCommands {

IPtr<IOTADataExplorerService> Service() { return Supports<IOTADataExplorerService>(KestrixIDEServices()); }

// Makes a string literal for an expression by doubling inner quotes: a"b becomes "a""b".
QString Quoted(const QString& AText) { return u'"' + QString(AText).replace(u'"', QStringLiteral("\"\"")) + u'"'; }

// Strips one outer pair only, so doubled quotes inside stay doubled. The size test keeps a lone
// quote mark from counting as both ends.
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
        // Searching resumes behind the inserted text, so a %s inside an argument is not filled:
        // "%s in %s" with "a%s" and "b" gives "a%s in b". Surplus arguments are dropped and
        // surplus marks stay.
        from = at + a.size();
    }
    return AText;
}

IPtr<IOTADataExplorerItem> ItemOf(QObject* AItem)
{
    if (auto* item = dynamic_cast<TExprItem*>(AItem)) return item->AsItem();
    return {};
}

// Returns an empty string when the user cancels, enters nothing or keeps the current name, so
// callers need one test for "do nothing".
QString AskConnectionName(const QString& ACaption, const QString& APrompt, const QString& ACurrent,
                          const QStringList& ANames, const QString& ATakenMessage)
{
    QString value = ACurrent;
    for (;;) {
        QString answer = value;
        if (!InputQuery(ACaption, APrompt, answer) || answer.isEmpty()) return {};
        if (!ACurrent.isEmpty()) {
            if (answer == ACurrent) return {};
            // A change of case alone is accepted before the list is searched, because the current
            // name in ANames would otherwise match itself and be refused.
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
    // The caption is the tab's key: an existing tab is only activated, and AInit is not handed
    // over again.
    if (s->HasTab(ACaption)) s->ActivateTab(ACaption);
    else s->AddTab(ACaption, AFrameClass, AInit);
}

IPtr<TExprStaticNodeItem> AddDriverItems(const QString& ACaption, QObject* AFactory, QObject* ACommands,
                                         IPtr<IOTADataExplorerItem>& ARoot)
{
    IPtr<TExprRootItem> root(
        new TExprRootItem(QStringLiteral("Objects"), ACaption, ACaption,
                          {{QStringLiteral("Objects"), AFactory}, {QStringLiteral("Commands"), ACommands}}));
    // ARoot keeps the tree alive after return, since the driver item returned does not own its
    // parent.
    ARoot = root->AsItem();
    root->SetImageIndex(piConnection);
    auto drivers = root->AddCollectionItem(QStringLiteral("Driver"), QStringLiteral("Objects.GetDriverNodes()"));
    drivers->SetRefreshValue(TDEValueRec(QStringLiteral("Objects.DiscardDriverNodes()")));
    auto driver = drivers->AddStaticItem(QStringLiteral("Driver"), QStringLiteral("Driver.Name"),
                                         QStringLiteral("Driver.DisplayName"));
    // Set before the caller adds children, because a static child copies the image of its nearest
    // static ancestor once, when it is added.
    driver->SetImageIndex(piDatabase);
    return driver;
}

void AddFieldItems(const IPtr<TExprStaticNodeItem>& AParent, const QString& AEnumerator, const QString& ARefresh)
{
    auto fields = AParent->AddCollectionItem(QStringLiteral("Field"), AEnumerator);
    fields->SetRefreshValue(TDEValueRec(ARefresh));
    fields->AddStaticItem(QStringLiteral("Field"), QStringLiteral("Field.Name"), QStringLiteral("Field.Name"))
        ->SetImageIndex(piFields);
}

void AddNodeStreams(const IPtr<TExprStaticNodeItem>& AItem)
{
    AItem->GetComponentStreams()->Add(IPtr<IOTADataExplorerComponentStream>(
        static_cast<IOTADataExplorerComponentStreamForObject*>(new DriverNodes::TNodeComponentStream)));
}

IPtr<TExprStaticNodeItem> AddConnectionItems(const IPtr<TExprStaticNodeItem>& ADriver,
                                             const std::vector<std::pair<QString, QString>>& ACommands)
{
    auto connections =
        ADriver->AddCollectionItem(QStringLiteral("Connection"), QStringLiteral("Driver.GetConnectionNodes()"));
    connections->SetRefreshValue(TDEValueRec(QStringLiteral("Driver.DiscardConnectionNodes()")));
    auto connection = connections->AddStaticItem(QStringLiteral("Connection"), QStringLiteral("Connection.Name"),
                                                 QStringLiteral("Connection.Name"));
    // The two image numbers are written into the expression text, so the choice between them
    // follows Connection.Connected at each evaluation.
    connection->SetImageIndexValue(
        TDEValueRec(QStringLiteral("IfThen(Connection.Connected, %1, %2)").arg(piConnection).arg(piNoConnection)));
    // The first of the pair is plain text and must become a literal; the second is already an
    // expression.
    for (const auto& [caption, execute] : ACommands) connection->AddCommand(Quoted(caption), execute);
    return connection;
}

TCommands::~TCommands() = default;

void TCommands::CloseConnection(QObject* ConnObj)
{
    if (auto* conn = qobject_cast<DriverNodes::TConnectionNode*>(ConnObj)) conn->Close();
}

void TCommands::RefreshConnections(QObject* DriverObj, QObject* AItem) { RefreshNodes(DriverObj, AItem, true); }

void TCommands::RefreshNodes(QObject* AConnObj, QObject* AItem, bool AIncludeSubNodes)
{
    if (const auto s = Service()) s->RefreshNode(AConnObj, ItemOf(AItem), AIncludeSubNodes);
}

// Closes an open connection, refreshes its node and the children ARefreshChild picks, then opens
// it again. A connection that was closed stays closed.
void RefreshConnection(
    DriverNodes::TConnectionNode& AConnection, QObject* AItem,
    const std::function<bool(const IPtr<IOTADataExplorerItem>& AChild, const QString& AName)>& ARefreshChild,
    const std::function<void()>& ANoService)
{
    const bool reopen = AConnection.GetConnected();
    if (reopen) AConnection.Close();
    // Reopening in a destructor covers the early returns and exceptions too. The error is caught
    // there because an exception leaving a destructor would end the program.
    struct Reopen {
        DriverNodes::TConnectionNode& c;
        bool on;
        ~Reopen()
        {
            if (on) {
                try {
                    c.Open();
                } catch (const Exception&) {
                    // The node shows the connection closed.
                }
            }
        }
    } again{AConnection, reopen};
    const auto s = Service();
    if (!s) {
        if (ANoService) ANoService();
        return;
    }
    const IPtr<IOTADataExplorerItem> item = ItemOf(AItem);
    s->RefreshNode(&AConnection, item, true);
    if (!item) return;
    for (const IPtr<IOTADataExplorerItem>& child : item->GetItemsArray()) {
        // The name value is expression text, so a child named by the literal "Tables" is offered
        // to ARefreshChild as Tables, without its quotes.
        const QString name = Unquoted(child->GetNameValue().Text);
        if (ARefreshChild(child, name)) s->RefreshChildNode(&AConnection, item, name, true);
    }
}

} // namespace DriverCommands
