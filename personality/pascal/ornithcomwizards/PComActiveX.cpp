// The ActiveX control and ActiveForm experts: bodies of property accessors
// and methods of a class that wraps a Loom control (or is an ActiveForm), from the control's members as the Pascal
// compiler reads them (its type codes decide the casts), and the about box.
#include "ornithcomwizards/PComMgr.h"

#include "hostdesign/FormDesigner.h"
#include "ornithhostcore/PascalBrowserHost.h"
#include "ornithhostcore/PascalHostHooks.h"
#include "ornithhostcore/PascalSymbolCompiler.h"
#include "rtl/Format.h"

#include <QRegularExpression>

namespace PComMgr {

namespace {

// An empty but valid body, used wherever no code can be derived, so that the generated method
// still compiles and can be filled in by hand.
const QString kAxDefault = QStringLiteral("begin\r\n\r\nend;\r\n");

// Pascal identifiers ignore case, so names from the source and from the type library are compared
// this way.
bool paxSame(const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) == 0; }

// Type codes whose values move with a plain assignment, with a cast around them where the types
// differ. For example, 8 and 11 pass and 10 does not.
bool paxPlainCode(int V) { return (V >= 2 && V <= 8) || V == 11 || V == 12 || (V >= 16 && V <= 23); }

// The general and user tables: index 0 getter, 1 setter; HRESULT or safecall style.
QString paxGeneral(bool Getter, bool SafeCall, int V)
{
    // An empty text is a signal of its own: GenAccessor then stops and leaves the default body in
    // place.
    if (V == 14 || V == 15) return QString();
    if (Getter) {
        // The cast pieces %2, %3 and %4 are either all filled or all empty. For a member Width the
        // safecall line is "Result := FOrnithControl.Width;" without a cast and "Result :=
        // T(FOrnithControl.Width);" with OLE type T.
        if (paxPlainCode(V))
            return SafeCall
                       ? QStringLiteral("begin\r\n  Result := %2:s%3:s%5:s%0:s%4:s;\r\nend;\r\n")
                       : QStringLiteral("begin\r\n  Value := %2:s%3:s%5:s%0:s%4:s;\r\n  Result := S_OK;\r\nend;\r\n");
        // A getter for this code goes through Ord and uses no cast; the setter below shares the
        // plain assignment with its cast to the Loom type.
        if (V == 29)
            return SafeCall ? QStringLiteral("begin\r\n  Result := Ord(%5:s%0:s);\r\nend;\r\n")
                            : QStringLiteral("begin\r\n  Value := Ord(%5:s%0:s);\r\n  Result := S_OK;\r\nend;\r\n");
        return SafeCall ? kAxDefault : QStringLiteral("begin\r\n\r\nend;\r\n");
    }
    // Code 25 gets an assignment only in the HRESULT style; in a safecall setter it falls through
    // to the empty body.
    if (paxPlainCode(V) || V == 29 || (!SafeCall && V == 25))
        return SafeCall ? QStringLiteral("begin\r\n  %5:s%0:s := %1:s%3:sValue%4:s;\r\nend;\r\n")
                        : QStringLiteral("begin\r\n  %5:s%0:s := %1:s%3:sValue%4:s;\r\n  Result := S_OK;\r\nend;\r\n");
    return kAxDefault;
}

// Builds bodies for types known by name. Fonts, pictures and string lists go through helper calls:
// a safecall getter for kind Font gives "GetOleFont(FOrnithControl.Font, Result);", while the
// HRESULT style passes Value and then sets Result to S_OK.
QString paxUser(bool Getter, bool SafeCall, const QString& Kind)
{
    const QString end = SafeCall ? QStringLiteral("end;\r\n") : QStringLiteral("  Result := S_OK;\r\nend;\r\n");
    const QString target = SafeCall ? QStringLiteral("Result") : QStringLiteral("Value");
    // Reading an enumeration takes Ord of the property. Writing borrows the general table with
    // code 3, one of the plain codes, which supplies the assignment and its cast.
    if (Kind == u"enum")
        return Getter ? QStringLiteral("begin\r\n  ") + target + QStringLiteral(" := Ord(%5:s%0:s);\r\n") + end
                      : paxGeneral(false, SafeCall, 3);
    if (Kind == u"color") return paxGeneral(Getter, SafeCall, 3);
    const QString verb = Getter ? QStringLiteral("GetOle") : QStringLiteral("SetOle");
    const QString arg = Getter ? target : QStringLiteral("Value");
    return QStringLiteral("begin\r\n  ") + verb + Kind + QStringLiteral("(%5:s%0:s, ") + arg + QStringLiteral(");\r\n")
           + end;
}

// The interface of the library that holds the member; null when none does.
const TTypeLibInterface* paxOwner(const IPtr<IOTAProject>& Project, const TTypeLibMember& Member)
{
    // The search below compares addresses, not names, because several interfaces can have members
    // with the same name. Member must therefore refer to the entry inside the library; a copy
    // would find no owner.
    TTypeLibModule* m = GetTypeLibModule(Project);
    if (!m) return nullptr;
    for (TTypeLibType* t : m->Library()->Types())
        if (auto* i = dynamic_cast<TTypeLibInterface*>(t))
            for (const TTypeLibMember& x : i->Members)
                if (&x == &Member) return i;
    return nullptr;
}

// A user-defined type of the project's type library that is an enumeration.
bool paxIsEnum(const IPtr<IOTAProject>& Project, int VarType, const QString& TypeName)
{
    // Other type codes cannot name an enumeration, so they are rejected before the library is
    // consulted.
    if (VarType != vtcUserDefined && VarType != vtcPtr) return false;
    TTypeLibModule* m = GetTypeLibModule(Project);
    return m && m->Library()->FindEnum(TypeName);
}

} // namespace

// Translates the compiler's type code into the type library's, so that a Loom type and an OLE type
// can be compared. Codes without a counterpart give 0.
int TypeCodeToVarType(TTypeCode Code)
{
    switch (Code) {
    case tcInteger: return vtcInt;
    case tcBoolean: return vtcBool;
    case tcChar: return vtcByte;
    // An enumeration therefore matches a parameter declared as a user-defined type, not one
    // declared as a plain integer.
    case tcEnumeration: return vtcUserDefined;
    case tcFloat: return vtcDouble;
    case tcString:
    case tcWideString: return vtcBStr;
    case tcClass: return vtcDispatch;
    case tcInterface: return vtcUnknown;
    case tcVariant: return vtcVariant;
    case tcCurrency: return vtcCurrency;
    case tcInt64: return vtcInt64;
    default: return 0;
    }
}

// Accepts a class whose first ancestor is TActiveXControl and that has a FOrnithControl field. The
// type of that field names the wrapped control, whose compiler symbol the generating methods query
// later. A false result means the class is not one this expert can serve.
bool TActiveXControlCoClassExpert::ConnectToClass(const TPasClassPos& ClassSymbol)
{
    const TPasType* t = ClassSymbol.Type;
    if (!t || t->Ancestors.isEmpty() || t->Ancestors.first().toUpper() != u"TACTIVEXCONTROL") return false;
    QString loomClass;
    for (const TPasField& f : t->Fields)
        if (f.Name.toUpper() == u"FORNITHCONTROL") loomClass = f.Type;
    if (loomClass.isEmpty()) return false;
    // Generated code reaches the wrapped control through this field, so a property Caption becomes
    // "FOrnithControl.Caption".
    InternalClassPrefix = QStringLiteral("FOrnithControl.");
    // The class must be registered with the class registry's control group,
    // which names its unit; the compiler reads the class from that unit.
    const QString unitName = GetUnitFromComponentUtil(loomClass, {QStringLiteral("TControl")});
    if (unitName.isEmpty()) return false;
    PSymbol cls = FindLoomClass(unitName, loomClass);
    if (!cls) return false;
    OrnithClassSymbol = cls;
    CoClassName = t->Name;
    // Emptied first, so that a name found for an earlier class cannot survive; GenAux adds nothing
    // while it is empty.
    InitMethod.clear();
    for (const TPasRoutine& r : t->Methods)
        if (r.Name.toUpper() == u"INITIALIZECONTROL") InitMethod = r.Name;
    // Several ancestors can live in one unit, so each unit name is taken once. TWinControl ends
    // the walk and its own unit is not added on its account.
    ClassUnits.clear();
    // The units of the class and of each ancestor before TWinControl.
    for (PSymbol c = cls; c && !paxSame(c->Name, QStringLiteral("TWinControl"));
         c = FCompiler->GetObjectType(c, otAncestor))
        if (c->Unit && !ClassUnits.contains(c->Unit->Name, Qt::CaseInsensitive)) ClassUnits << c->Unit->Name;
    return true;
}

// Loads the unit with the active project's compiler settings and looks the class up in it. Without
// a project, a compiler, the unit or the class the result is null. FCompiler is set here as a side
// effect, and the generating methods depend on it.
PSymbol TActiveXControlCoClassExpert::FindLoomClass(const QString& UnitName, const QString& ClassName)
{
    const IPtr<IOTAProject> active = ActiveProject();
    // Falls back to Win32 when there is no project or it names no platform.
    const QString platform =
        active && !active->GetCurrentPlatform().isEmpty() ? active->GetCurrentPlatform() : QStringLiteral("Win32");
    FCompiler = Compiler(QStringLiteral("Ornith.Personality"), platform);
    if (!FCompiler || !active) return nullptr;
    PSymbol scope = FCompiler->LoadUnit(GetCompilerCommandLine(active, QString(), QString()), QString(), UnitName);
    if (!scope) return nullptr;
    PSymbol cls = FCompiler->FindSymbol(ClassName.toUtf8().constData(), scope, fsNoAncestors);
    // The name may belong to a variable or routine instead; only a type symbol is accepted.
    return cls && (FCompiler->GetSymbolFlags(cls) & sfClassMask) == pscType ? cls : nullptr;
}

// Here the ancestry comes from the form designer and not from the source text alone, so the module
// must have a form designer. The first ancestor class it reports has to be TActiveForm.
bool TActiveFormCoClassExpert::ConnectToClass(const TPasClassPos& ClassSymbol)
{
    const TPasType* t = ClassSymbol.Type;
    if (!t) return false;
    const auto form = Supports<IForm>(FindModuleDesigner(ClassManager->FileName()));
    if (!form) return false;
    const QStringList ancestors = form->GetAncestorClassNames();
    if (ancestors.isEmpty() || !paxSame(ancestors.first(), QStringLiteral("TACTIVEFORM"))) return false;
    CoClassName = t->Name;
    InitMethod.clear();
    for (const TPasRoutine& r : t->Methods)
        if (r.Name.toUpper() == u"INITIALIZE") InitMethod = r.Name;
    // The symbol is looked up only if the source itself names TActiveForm as first ancestor.
    // Otherwise it stays null and the connection still succeeds, but accessors and methods then
    // get empty bodies.
    OrnithClassSymbol = nullptr;
    if (!t->Ancestors.isEmpty() && t->Ancestors.first().toUpper() == u"TACTIVEFORM") {
        OrnithClassSymbol = FindLoomClass(QStringLiteral("Loom.AxCtrls"), t->Ancestors.first());
        if (!OrnithClassSymbol) return false;
    }
    ClassUnits = QStringList{QStringLiteral("Loom.AxCtrls")};
    // The form is itself the control, so members are written without a field in front: "Caption",
    // not "FOrnithControl.Caption".
    InternalClassPrefix.clear();
    return true;
}

// Appends to the caller's list and leaves what is already there.
void TActiveXControlCoClassExpert::GetUnits(QStringList& Units) { Units << ClassUnits; }

void TActiveXControlCoClassExpert::GenPropertyGet(const TTypeLibMember& Member, QString& Body)
{
    GenAccessor(Member, true, Body);
}
void TActiveXControlCoClassExpert::GenPropertySet(const TTypeLibMember& Member, QString& Body)
{
    GenAccessor(Member, false, Body);
}

// Shared by getters and setters. It finds the property of the same name on the control, picks a
// text by the OLE type and fills in the names. Body ends in one of three states: untouched if the
// owner is missing or a dispatch interface, the empty body if no code can be derived, or the
// finished accessor.
void TActiveXControlCoClassExpert::GenAccessor(const TTypeLibMember& Member, bool Getter, QString& Body)
{
    const TTypeLibInterface* owner = paxOwner(Project, Member);
    if (!owner || owner->Dispatch) return; // only interfaces: the caller's body stays
    // Set ahead of the checks, so that each early return below leaves a body that compiles.
    Body = kAxDefault;
    if (!OrnithClassSymbol || !FCompiler || Member.Params.isEmpty()) return;
    PSymbol prop = FCompiler->FindSymbol(Member.Name.toUtf8().constData(), OrnithClassSymbol, 0);
    if (!prop || (FCompiler->GetSymbolFlags(prop) & sfClassMask) != pscProperty) return;
    const QString loomType = prop->TypeName;
    const TTypeCode loomCode = FCompiler->GetTypeCode(prop);
    // The last parameter carries the value in both directions: the result of a getter and the new
    // value of a setter.
    const TTypeLibParameter& ole = Member.Params.last();
    const bool safeCall = Member.CallConv == TCallConv::SafeCall;
    QString oleType = VarTypeName(ole.VarType, ole.TypeName);
    QString text;
    // Types known by name choose their text by that name; a name not listed here keeps the empty
    // body. A pointer counts as such a type only when it has a type name.
    if (ole.VarType == vtcUserDefined || (ole.VarType == vtcPtr && !ole.TypeName.isEmpty())) {
        QString kind;
        if (paxIsEnum(Project, ole.VarType, ole.TypeName)) kind = QStringLiteral("enum");
        else if (paxSame(ole.TypeName, QStringLiteral("IFontDisp"))) kind = QStringLiteral("Font");
        else if (paxSame(ole.TypeName, QStringLiteral("IPictureDisp"))) kind = QStringLiteral("Picture");
        else if (paxSame(ole.TypeName, QStringLiteral("OLE_COLOR"))) kind = QStringLiteral("color");
        else if (paxSame(ole.TypeName, QStringLiteral("ISTRINGS"))) kind = QStringLiteral("Strings");
        else return;
        oleType = ole.TypeName;
        text = paxUser(Getter, safeCall, kind);
    } else {
        // In the safecall style the two types must match exactly. A Loom integer maps to vtcInt,
        // so against a vtcDouble parameter it keeps the empty body; the HRESULT style skips this
        // test and relies on the cast.
        if (safeCall && TypeCodeToVarType(loomCode) != ole.VarType) return;
        text = paxGeneral(Getter, safeCall, ole.VarType);
    }
    if (text.isEmpty()) return;
    // String properties take the OLE string type without a cast.
    const bool cast = !paxSame(oleType, loomType) && loomCode != tcString && loomCode != tcWideString;
    // The arguments follow the placeholders: %0 member, %1 Loom type for a setter's cast, %2 OLE
    // type for a getter's, %3 and %4 the parentheses, %5 the prefix. With Loom type TCursor and a
    // different OLE type, the setter reads "FOrnithControl.Cursor := TCursor(Value);".
    Body = Format(text, {Member.Name, cast ? loomType : QString(), cast ? oleType : QString(),
                         cast ? QStringLiteral("(") : QString(), cast ? QStringLiteral(")") : QString(),
                         InternalClassPrefix});
}

// Writes a call to the control's method of the same name, provided that result, parameter count
// and parameter types all fit. The first mismatch returns with the empty body set at the top, so a
// half-built call never reaches Body.
void TActiveXControlCoClassExpert::GenMethod(const TTypeLibMember& Member, QString& Body)
{
    Body = kAxDefault;
    if (!OrnithClassSymbol || !FCompiler) return;
    const bool safeCall = Member.CallConv == TCallConv::SafeCall;
    QList<TTypeLibParameter> oleParams = Member.Params;
    bool oleHasResult =
        Member.ResultType != vtcEmpty && Member.ResultType != vtcVoid && Member.ResultType != vtcHResult;
    // A result can also be delivered through a trailing parameter marked as the return value, as
    // in HRESULT methods.
    if (!oleParams.isEmpty() && (oleParams.last().Flags & pfRetval)) oleHasResult = true;
    PSymbol method = FCompiler->FindSymbol(Member.Name.toUtf8().constData(), OrnithClassSymbol, 0);
    if (!method || (FCompiler->GetSymbolFlags(method) & sfClassMask) != pscMethod) {
        // The about box has no counterpart on the control and gets its own body. The leading T of
        // the class name is dropped, so TGauge calls "ShowGaugeAbout;".
        if (Member.MemberId == -552 && paxSame(Member.Name, QStringLiteral("ABOUTBOX"))) {
            QString name = CoClassName;
            if (name.startsWith(u'T', Qt::CaseInsensitive)) name.remove(0, 1);
            Body = Format(QStringLiteral("begin\r\n  Show%sAbout;\r\n"), {name})
                   + (safeCall ? QString() : QStringLiteral("  Result := S_OK;\r\n")) + QStringLiteral("end;\r\n");
        }
        return;
    }
    const bool loomFunction = FCompiler->GetSymbolFlags(method) & sfFunction;
    QString statement, close;
    if (loomFunction && oleHasResult) {
        // An enumeration result is cast to the library's type.
        const TTypeLibParameter* result =
            !oleParams.isEmpty() && (oleParams.last().Flags & pfRetval) ? &oleParams.last() : nullptr;
        if (result && paxIsEnum(Project, result->VarType, result->TypeName)) {
            statement = Format(safeCall ? QStringLiteral("begin\r\n Result := %s(%s")
                                        : QStringLiteral("begin\r\n Value := %s(%s"),
                               {result->TypeName, InternalClassPrefix});
            close = QStringLiteral(")");
        } else {
            statement = (safeCall ? QStringLiteral("begin\r\n  Result := ") : QStringLiteral("begin\r\n  Value := "))
                        + InternalClassPrefix;
        }
    } else if (!loomFunction && (safeCall ? !oleHasResult : Member.ResultType == vtcHResult)) {
        statement = QStringLiteral("begin\r\n  ") + InternalClassPrefix;
    } else {
        // A function on one side and a procedure on the other cannot be joined, so the empty body
        // stays.
        return;
    }
    // Hidden parameters and Self are supplied by the compiler and have no place in a written call,
    // so they are left out before the counts are compared.
    QList<PSymbol> loomParams;
    for (PSymbol p : method->Members)
        if ((FCompiler->GetSymbolFlags(p) & sfClassMask) == pscParameter && !(p->Flags & sfHidden)
            && !paxSame(p->Name, QStringLiteral("SELF")))
            loomParams << p;
    // A Loom function needs one more parameter on the OLE side, which takes its result: two Loom
    // parameters need three OLE ones. This check also keeps oleParams[i] in range in the loop
    // below.
    if (loomParams.size() >= 256 || loomParams.size() != oleParams.size() - (loomFunction ? 1 : 0)) return;
    QStringList args;
    for (qsizetype i = 0; i < loomParams.size(); ++i) {
        // One parameter of another type gives up the whole call.
        if (TypeCodeToVarType(FCompiler->GetTypeCode(loomParams[i])) != oleParams[i].VarType) return;
        // An enumeration goes in as the Loom parameter's type.
        args << (paxIsEnum(Project, oleParams[i].VarType, oleParams[i].TypeName)
                     ? Format(QStringLiteral("%s(%s)"), {loomParams[i]->TypeName, oleParams[i].Name})
                     : oleParams[i].Name);
    }
    statement += Member.Name;
    if (!args.isEmpty()) statement += u'(' + args.join(QStringLiteral(", ")) + u')';
    // Closes the cast opened around an enumeration result; empty in the other cases. Such a call
    // reads "Result := TKind(FOrnithControl.Find(Name));".
    statement += close;
    Body = statement + QStringLiteral(";\r\n") + (safeCall ? QString() : QStringLiteral("  Result := S_OK;\r\n"))
           + QStringLiteral("end;\r\n");
}

// Derives the signature of an event handler from the control's event property. The property's type
// is followed to its declaration, which is then placed in a small unit and read by the normal
// Pascal parser. Null means that no handler can be made for this member.
std::unique_ptr<TMethodTypeInfo> TActiveXControlCoClassExpert::GetEventInfo(const TTypeLibMember& Member)
{
    if (!OrnithClassSymbol || !FCompiler) return nullptr;
    PSymbol prop = FCompiler->FindSymbol(Member.Name.toUtf8().constData(), OrnithClassSymbol, 0);
    if (!prop) return nullptr;
    const quint32 flags = FCompiler->GetSymbolFlags(prop);
    // An ordinary property of the same name is not enough; the symbol must be flagged as an event.
    if ((flags & sfClassMask) != pscProperty || !(flags & sfEvent)) return nullptr;
    // The event's method type as declared ("procedure(Sender: TObject) of object").
    QString decl;
    // An event type may be an alias of another, so type symbols are followed until a text mentions
    // "object". A symbol of a kind other than Other ends the search after its own text has been
    // tried.
    for (PSymbol t = FCompiler->GetTypeSymbol(prop); t && decl.isEmpty(); t = FCompiler->GetTypeSymbol(t)) {
        if (t->TypeName.contains(QStringLiteral("object"), Qt::CaseInsensitive)) decl = t->TypeName;
        if (t->Kind != TPasTypeKind::Other) break;
    }
    if (decl.isEmpty()) return nullptr;
    static const QRegularExpression ofObject(QStringLiteral("\\s*of\\s+object\\s*$"),
                                             QRegularExpression::CaseInsensitiveOption);
    // The parser is given a plain routine heading, in which "of object" has no place.
    decl.remove(ofObject);
    const bool isFunction = decl.startsWith(QStringLiteral("function"), Qt::CaseInsensitive);
    const bool oleHasResult = Member.ResultType != vtcEmpty && Member.ResultType != vtcVoid;
    // A function handler needs a member with a result and a procedure one without. Unlike in
    // GenMethod, an HRESULT counts as a result here.
    if (isFunction != oleHasResult) return nullptr;
    // Read the parameters with the declaration parser.
    const QString keyword = isFunction ? QStringLiteral("function") : QStringLiteral("procedure");
    // The routine needs a name to parse, so "procedure(Sender: TObject)" becomes "procedure
    // P(Sender: TObject);".
    const TPasUnit unit = ParsePascalUnit(QStringLiteral("unit E;\ninterface\n") + keyword + QStringLiteral(" P")
                                          + decl.mid(keyword.size()) + QStringLiteral(";\nimplementation\nend.\n"));
    if (unit.Routines.isEmpty()) return nullptr;
    const TPasRoutine& r = unit.Routines.first();
    auto info = std::make_unique<TMethodTypeInfo>();
    QString name = prop->Name;
    // OnClick gives the handler name ClickEvent; a name without "On" just gets the suffix.
    if (name.startsWith(QStringLiteral("On"), Qt::CaseInsensitive)) name.remove(0, 2);
    info->Name = name + QStringLiteral("Event");
    info->IsFunction = isFunction;
    info->ResultTypeName = r.ResultType;
    info->CallConv = QStringLiteral("register");
    // A const modifier is dropped, while others such as var are kept in lower case.
    for (const TPasParam& p : r.Params)
        info->Params << TMethodParam{p.Modifier.toLower() == u"const" ? QString() : p.Modifier.toLower(), p.Name,
                                     p.Type};
    return info;
}

// Writes the handler that passes a control's event on to FEvents. Parameters are matched by name
// between the library's member and the handler's signature to decide on casts. Without a member or
// signature the caller's body stays.
void TActiveXControlCoClassExpert::GenEvent(const TInterfaceMethod& Method, QString& Body)
{
    if (!Method.Member || !Method.TypeInfo) return;
    const TTypeLibMember& member = *Method.Member;
    const QString tlbUnit = GetTypeLibModuleUnitName(Project);
    QString vars, before, after;
    QStringList args;
    for (const TTypeLibParameter& p : member.Params) {
        const QString oleType = VarTypeName(p.VarType, p.TypeName);
        // A parameter without a namesake in the handler keeps the OLE type and so gets no cast.
        QString loomType = oleType;
        for (const TMethodParam& lp : Method.TypeInfo->Params)
            if (paxSame(lp.Name, p.Name)) loomType = lp.TypeName;
        // A cast expression cannot be passed where a value comes back, so a temporary is used. For
        // Cancel with OLE type WordBool and Loom type Boolean: "TempCancel := WordBool(Cancel);",
        // then the call with TempCancel, then "Cancel := Boolean(TempCancel);".
        if (p.Flags & pfOut) {
            vars += QStringLiteral("  Temp") + p.Name + QStringLiteral(": ") + oleType + QStringLiteral(";\r\n");
            before += QStringLiteral("  Temp") + p.Name + QStringLiteral(" := ") + oleType + u'(' + p.Name
                      + QStringLiteral(");\r\n");
            args << QStringLiteral("Temp") + p.Name;
            after += QStringLiteral("  ") + p.Name + QStringLiteral(" := ") + loomType + QStringLiteral("(Temp")
                     + p.Name + QStringLiteral(");\r\n");
        } else if (!paxSame(loomType, oleType)) {
            // A parameter with the same name as its type hides that type inside the handler, so
            // the type is qualified with the library's unit name.
            const QString qualified =
                paxSame(oleType, p.Name) && !tlbUnit.isEmpty() ? tlbUnit + u'.' + oleType : oleType;
            args << qualified + u'(' + p.Name + u')';
        } else {
            args << p.Name;
        }
    }
    // FEvents is nil while nobody listens. The copies back stand after this statement and still
    // run, but they then return the values that the temporaries were given at the start.
    QString call = QStringLiteral("  if FEvents <> nil then FEvents.") + member.Name;
    if (!args.isEmpty()) call += u'(' + args.join(QStringLiteral(", ")) + u')';
    Body = (vars.isEmpty() ? QString() : QStringLiteral("var\r\n") + vars) + QStringLiteral("begin\r\n") + before + call
           + QStringLiteral(";\r\n") + after + QStringLiteral("end;\r\n");
}

// Adds the line in the initialisation method that assigns the new handler to the control's event.
// Without such a method, or without its implementation in the source, nothing is queued.
void TActiveXControlCoClassExpert::GenAux(const TInterfaceMethod& Method, TCoClassUpdater& Updater)
{
    if (Method.Kind != TInterfaceMethodKind::imEvent || InitMethod.isEmpty() || !Method.Member) return;
    const QList<const TPasRoutine*> impls = ClassManager->Unit().Implementations(CoClassName, InitMethod);
    if (impls.isEmpty() || !impls.first()->Body.IsValid()) return;
    // At the first statement: the line after "begin".
    const QString& text = ClassManager->Text();
    const qsizetype begin = impls.first()->Body.Start.Offset;
    const qsizetype lineEnd = text.indexOf(u'\n', begin);
    // The line break must lie inside the body. When "begin" and "end" share a line there is no
    // following line to insert at, so nothing is added.
    if (lineEnd < 0 || lineEnd >= impls.first()->Body.End.Offset) return;
    // Made with the handler's change only: a rejected handler leaves no
    // assignment that names it.
    const QString line =
        Format(QStringLiteral("  %s%s := %s;\r\n"), {InternalClassPrefix, Method.Member->Name, Method.Name});
    // lineEnd + 1 is the first character of the line after "begin", so the text goes in as a line
    // of its own, such as "  FOrnithControl.OnClick := ClickEvent;".
    Updater.QueueWithLastChange(lineEnd + 1, line, QStringLiteral("Adding ") + line.trimmed());
}

} // namespace PComMgr
