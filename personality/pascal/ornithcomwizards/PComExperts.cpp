// Coclass experts: the base behaviour (default bodies), the remote data
// module expert (provider getters) and the Active Server Object expert,
// whose OnStartPage and OnEndPage call the inherited ones.
#include "ornithcomwizards/PComMgr.h"

#include "rtl/Format.h"

namespace PComMgr {

namespace {

// The blank line between begin and end is where the user types code. Line breaks are CR LF, which
// MergeMethod relies on when it chops the last one off a body.
const QString kEmptyBody = QStringLiteral("begin\r\n\r\nend;\r\n");

bool pceSame(const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) == 0; }

// Both the name and a parameter called AScriptingContext are needed, because the generated body
// passes that parameter on by name. Further parameters don't matter, and case is ignored as in
// Pascal.
bool pceIsStartPage(const TTypeLibMember& M)
{
    if (!pceSame(M.Name, QStringLiteral("OnStartPage"))) return false;
    for (const TTypeLibParameter& p : M.Params)
        if (pceSame(p.Name, QStringLiteral("AScriptingContext"))) return true;
    return false;
}

// Gives the statements between begin and end, each line ending in CR LF. With mapping 2 the method
// reports its own result, so S_OK is set first and an exception in the inherited call turns it
// into E_UNEXPECTED; otherwise the bare statement is enough.
QString pceAspBody(const QString& Statement)
{
    if (SafeCallMapping() != 2) return QStringLiteral("  ") + Statement + QStringLiteral("\r\n");
    return QStringLiteral("  try\r\n    Result := S_OK;\r\n    ") + Statement
           + QStringLiteral("\r\n  except\r\n    Result := E_UNEXPECTED;\r\n  end;\r\n");
}

} // namespace

TCoClassExpert::~TCoClassExpert() = default;
void TCoClassExpert::GetUnits(QStringList&) {}
// The default bodies replace whatever the caller passed in, so an expert that wants to keep the
// caller's text must override them.
void TCoClassExpert::GenPropertyGet(const TTypeLibMember&, QString& Body) { Body = kEmptyBody; }
void TCoClassExpert::GenPropertySet(const TTypeLibMember&, QString& Body) { Body = kEmptyBody; }
void TCoClassExpert::GenEvent(const TInterfaceMethod&, QString& Body) { Body = kEmptyBody; }

void TCoClassExpert::GenMethod(const TTypeLibMember& Member, QString& Body)
{
    // S_OK is written only for a member whose result is an HRESULT. It needs no semicolon, since
    // Pascal allows the last statement before end to go without one.
    if (SafeCallMapping() == 2)
        Body = QStringLiteral("begin\r\n\r\n")
               + (Member.ResultType == vtcHResult ? QStringLiteral("Result := S_OK") : QString())
               + QStringLiteral("\r\nend;\r\n");
    else Body = kEmptyBody;
}

// A null result makes Describe skip the member, so an expert that doesn't override this gets no
// event handlers generated.
std::unique_ptr<TMethodTypeInfo> TCoClassExpert::GetEventInfo(const TTypeLibMember&) { return nullptr; }
void TCoClassExpert::GenAux(const TInterfaceMethod&, TCoClassUpdater&) {}

// Accepts a class whose module has a form designer with one of the four data module classes among
// its ancestors. The form is kept in DataModule because GenPropertyGet needs it later.
bool TRemoteDataModuleCoClassExpert::ConnectToClass(const TPasClassPos&)
{
    const auto form = Supports<IForm>(FindModuleDesigner(ClassManager->FileName()));
    if (!form) return false;
    for (const QString& a : form->GetAncestorClassNames())
        for (const char* base : {"TREMOTEDATAMODULE", "TDATAMODULE", "TCORBADATAMODULE", "TMTSDATAMODULE"})
            if (pceSame(a, QLatin1String(base))) {
                DataModule = form;
                return true;
            }
    return false;
}

void TRemoteDataModuleCoClassExpert::GenPropertyGet(const TTypeLibMember& Member, QString& Body)
{
    // Only a getter named after a component on the data module gets the provider body: for a
    // member Orders it reads "Result := Orders.Provider;". Other members fall back to the empty
    // body.
    if (DataModule && Member.InvokeKind == TInvokeKind::PropertyGet && DataModule->HasComponent(Member.Name))
        Body = Format(QStringLiteral("begin\r\n  Result := %s.Provider;\r\nend;\r\n"), {Member.Name});
    else TCoClassExpert::GenPropertyGet(Member, Body);
}

// The class must descend directly from TASPObject, and its coclass must have a default interface
// with exactly the two page methods, in either order. An interface with a third member is left to
// the other experts.
bool TActiveServerPageExpert::ConnectToClass(const TPasClassPos& ClassSymbol)
{
    if (!ClassSymbol.Type || ClassSymbol.Type->Ancestors.isEmpty()
        || ClassSymbol.Type->Ancestors.first().toUpper() != u"TASPOBJECT")
        return false;
    TTypeLibModule* module = GetTypeLibModule(Project);
    if (!module) return false;
    TTypeLibrary* lib = module->Library();
    // The class name without its first letter is looked up as the coclass's old name, so TPage
    // finds Page even while a rename is pending.
    const TTypeLibCoClass* co = lib->FindCoClassByOldLangName(ClassSymbol.Type->Name.mid(1));
    const TTypeLibInterface* intf = co ? lib->DefaultInterfaceOf(*co) : nullptr;
    if (!intf || intf->Members.size() != 2) return false;
    const TTypeLibMember& a = intf->Members[0];
    const TTypeLibMember& b = intf->Members[1];
    return (pceIsStartPage(a) && pceSame(b.Name, QStringLiteral("OnEndPage")))
           || (pceIsStartPage(b) && pceSame(a.Name, QStringLiteral("OnEndPage")));
}

void TActiveServerPageExpert::GetUnits(QStringList& Units)
{
    // The bodies written under this mapping use S_OK and E_UNEXPECTED, which the Windows unit
    // declares. UpdateUses may append the same name right after it and then drops the repeat.
    if (SafeCallMapping() == 2) Units << QStringLiteral("Windows");
}

void TActiveServerPageExpert::GenMethod(const TTypeLibMember& Member, QString& Body)
{
    QString inner;
    if (pceIsStartPage(Member)) inner = pceAspBody(QStringLiteral("inherited OnStartPage(AScriptingContext);"));
    else if (pceSame(Member.Name, QStringLiteral("OnEndPage")))
        inner = pceAspBody(QStringLiteral("inherited OnEndPage;"));
    else return;
    // The format is %s followed directly by "end;". No break is needed between them because the
    // text from pceAspBody already ends in one.
    Body = Format(QStringLiteral("begin\r\n%send;\r\n"), {inner});
}

} // namespace PComMgr
