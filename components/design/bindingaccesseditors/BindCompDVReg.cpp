/*
 * Puts a bind source, a data set and, where needed, a connection on the designer's root from the
 * answers given on a wizard page. The factory makes a manager, the manager makes one wizard frame
 * and keeps it, and the frame holds the page. The frame's CreateScope copies the page's answers
 * into a plain struct and hands it to CreateDVScope, which creates the components and deletes them
 * again if a step throws. CreateFrame has to run before CreateScope. Registration rests on one
 * shared handle, so a repeated Register or Unregister does nothing.
 */
#include "bindingaccesseditors/BindCompDVReg.h"

#include "bindwise/BindSource.h"
#include "dadovad/Classes.h"
#include "dadovad/Connection.h"
#include "dadovad/DesignTime.h"
#include "hostcore/DemandLoad.h"
#include "hostdesign/PropertyEditors.h"
#include "loom/Classes.h"
#include "loom/ExceptionHandler.h"

#include <QList>

#include <memory>
#include <optional>

namespace BindCompDVReg {

const QString SDadoVAD = QStringLiteral("DadoVAD");

// Drops double quotes and turns what can't stand in an identifier into underscores, so "my
// db".orders gives my_db_orders. A leading digit is replaced rather than prefixed: 2024 gives
// _024. Empty text stays empty.
QString IdentifierOf(const QString& Text)
{
    QString id = Text;
    id.remove(QLatin1Char('"'));
    for (qsizetype i = 0; i < id.size(); ++i) {
        const QChar c = id.at(i);
        const bool letter = c.isLetter() || c == QLatin1Char('_');
        if (i == 0 ? !letter : !(letter || c.isDigit())) id[i] = QLatin1Char('_');
    }
    return id;
}

namespace {

template <class T>
T* create(IDesigner& Designer, const char* ClassName, QList<TComponent*>& Made)
{
    TComponent* c = Designer.CreateComponent(FindClass(QString::fromLatin1(ClassName)));
    // Recorded before the type is checked, so a component of the wrong class is still deleted when
    // the throw below reaches CreateDVScope.
    if (c) Made.append(c);
    auto* typed = dynamic_cast<T*>(c);
    if (!typed) throw Exception(QStringLiteral("The designer made no %1").arg(QString::fromLatin1(ClassName)));
    return typed;
}

// Names the component unless the root has a component of that name.
void nameIfFree(IDesigner& Designer, TComponent* Component, const QString& Name)
{
    if (!Designer.GetComponent(Name)) Component->SetName(Name);
}

// Matches the exact class name, ignoring case, because the driver link's class is known here just
// as a string; a descendant class doesn't count as a match.
bool rootHasClass(TComponent* Root, const QString& ClassName)
{
    for (TComponent* c : Root->ComponentList())
        if (const TPersistentClass cls = ClassOf(*c))
            if (QString::fromLatin1(cls->ClassName).compare(ClassName, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// The cast also accepts descendants of the wait cursor class, unlike the name comparison above.
bool rootHasWaitCursor(TComponent* Root)
{
    for (TComponent* c : Root->ComponentList())
        if (dynamic_cast<TDVGUIxWaitCursor*>(c)) return true;
    return false;
}

} // namespace

TBindSourceDB* CreateDVScope(IDesigner& Designer, const TBindDVScopeAnswers& Answers)
{
    TComponent* root = Designer.GetRoot();
    if (!root) throw Exception(QStringLiteral("The designer has no root"));
    // Holds just the components made here, so a rollback can't delete a connection that was
    // already on the root.
    QList<TComponent*> made;
    TBindSourceDB* source = nullptr;
    TDVDataSet* dataSet = nullptr;
    try {
        TDVConnection* connection = Answers.ConnectionComponent;
        // A connection component the user picked is used as it stands; the definition, login,
        // driver link and wait cursor steps apply to a new one.
        if (!connection) {
            connection = create<TDVConnection>(Designer, "TDVConnection", made);
            if (!Answers.ConnectionDefName.isEmpty())
                nameIfFree(Designer, connection,
                           QStringLiteral("DVConnection") + IdentifierOf(Answers.ConnectionDefName));
            connection->DriverName = Answers.ConnectionDefDriverName;
            connection->SetConnectionDefName(Answers.ConnectionDefName);
            if (!Answers.UserName.isEmpty()) connection->Params.append({QStringLiteral("User_Name"), Answers.UserName});
            if (!Answers.PasswordRequired) connection->LoginPrompt = false;
            const QString link = DVPhysDriverLinkClassName(Answers.ConnectionDefDriverName);
            // A link is added once per root, and skipped without an error when GetClass finds no
            // class of that name.
            if (!link.isEmpty() && !rootHasClass(root, link))
                if (const TPersistentClass cls = GetClass(link)) {
                    if (TComponent* c = Designer.CreateComponent(cls)) made.append(c);
                }
            if (!rootHasWaitCursor(root)) create<TDVGUIxWaitCursor>(Designer, "TDVGUIxWaitCursor", made);
        }
        if (Answers.CommandType == TCommandType::Table) {
            source = create<TBindSourceDB>(Designer, "TBindSourceDB", made);
            auto* table = create<TDVTable>(Designer, "TDVTable", made);
            const QString id = IdentifierOf(Answers.CommandText);
            // For a table named orders the names are BindSourceorders and DVTableorders; if one is
            // taken, that component keeps the name it has.
            nameIfFree(Designer, source, QStringLiteral("BindSource") + id);
            nameIfFree(Designer, table, QStringLiteral("DVTable") + id);
            table->TableName = Answers.CommandText;
            dataSet = table;
        } else {
            source = create<TBindSourceDB>(Designer, "TBindSourceDB", made);
            auto* query = create<TDVQuery>(Designer, "TDVQuery", made);
            query->SQL = Answers.CommandText;
            dataSet = query;
        }
        dataSet->Connection = connection;
        source->SetDataSet(dataSet);
    } catch (...) {
        // Newest first: the data sets go before their connection.
        for (auto it = made.rbegin(); it != made.rend(); ++it) delete *it;
        throw;
    }
    // Opening comes after the rollback block on purpose: a failure is reported, but the new
    // components stay and the source is still returned.
    try {
        dataSet->Open();
    } catch (const std::exception& e) {
        kx::HandleException(e);
    }
    return source;
}

// ---- the wizard plug-in ------------------------------------------------------

TBindSourceDVControlFrame::~TBindSourceDVControlFrame() = default;

void TBindSourceDVControlFrame::CreateFrame(const std::function<void(QWidget* Page)>& Init)
{
    // A second call keeps the existing page and ignores its Init.
    if (FFrame) return;
    FFrame = std::make_unique<BindDVDataSetFrameUnit::TBindDVDataSetFrame>();
    FFrame->OnChange = [this] { Changed(); };
    // Init runs before Initialize, so what it sets on the page is held as a preset and then
    // matched against the filled lists.
    if (Init) Init(FFrame.get());
    FFrame->Designer = Designer();
    FFrame->Initialize();
}

TBindSourceDB* TBindSourceDVControlFrame::CreateScope()
{
    if (!FFrame || !Designer()) throw Exception(QStringLiteral("The DadoVAD page was not made"));
    TBindDVScopeAnswers a;
    a.ConnectionComponent = FFrame->ConnectionComponent();
    a.ConnectionDefName = FFrame->ConnectionDefName();
    a.ConnectionDefDriverName = FFrame->ConnectionDefDriverName();
    a.UserName = FFrame->UserName();
    a.PasswordRequired = FFrame->PasswordRequired();
    // The page and the scope answers each have their own TCommandType, so the value is mapped by
    // name and not cast.
    a.CommandType = FFrame->CommandType() == BindDVDataSetFrameUnit::TBindDVDataSetFrame::TCommandType::Query
                        ? TCommandType::Query
                        : TCommandType::Table;
    a.CommandText = FFrame->CommandText();
    return CreateDVScope(*Designer(), a);
}

// The data set belongs to the page and lives no longer than it. It is returned even when opening
// failed, so a caller can't assume it is active; null means the page hasn't been made.
TDataSet* TNewBindSourceDVManager::GetDataSet()
{
    auto* frame = dynamic_cast<TBindSourceDVControlFrame*>(GetWizardFrame());
    if (!frame || !frame->Page()) return nullptr;
    TDVDataSet* dataSet = frame->Page()->DVCustomQuery();
    try {
        dataSet->Open();
    } catch (const std::exception& e) {
        kx::HandleException(e);
    }
    return dataSet;
}

hostbindingdesign::TWizardFrame* TNewBindSourceDVManager::GetWizardFrame()
{
    // Made on first use and owned by this manager; callers get a plain pointer that they must not
    // delete.
    if (!FFrame) FFrame = CreateWizardFrame(FOwner);
    return FFrame.get();
}

std::unique_ptr<hostbindingdesign::TWizardFrame> TNewBindSourceDVManager::CreateWizardFrame(TComponent* Owner)
{
    return std::make_unique<TBindSourceDVControlFrame>(Owner, FDesigner);
}

TComponent* TNewBindSourceDVManager::CreateScope()
{
    auto* frame = dynamic_cast<TBindSourceDVControlFrame*>(GetWizardFrame());
    return frame ? frame->CreateScope() : nullptr;
}

std::unique_ptr<hostbindingdesign::TNewBindScopeManager> TBindSourceDVFrameFactory::CreateManager(TComponent* Owner)
{
    return std::make_unique<TNewBindSourceDVManager>(Designer(), Owner);
}

namespace {
std::optional<kx::RegistrationHandle>& registration()
{
    static std::optional<kx::RegistrationHandle> h;
    return h;
}
} // namespace

void Register()
{
    // The handle doubles as the registered flag. It is set last, so if a step below throws, a
    // later call runs the steps again.
    if (registration()) return;
    ForceDemandLoadState(dlDisable);
    RegisterDadoVADClasses();
    bindwise::RegisterBindSourceClasses();
    registration() = hostbindingdesign::RegisterControlFrameFactory(
        [](IPtr<IDesigner> Designer) { return std::make_unique<TBindSourceDVFrameFactory>(std::move(Designer)); });
}

void Unregister()
{
    if (!registration()) return;
    // The handle goes first, before the classes its factory relies on are unregistered.
    registration().reset();
    bindwise::UnregisterBindSourceClasses();
    UnregisterDadoVADClasses();
}

void finalization() { Unregister(); }

} // namespace BindCompDVReg
