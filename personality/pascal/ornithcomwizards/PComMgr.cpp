// The coclass updater: plans the changes a unit needs after its type
// library changed as update records (with the duplicate rule across runs),
// shows them, and makes the accepted ones through the source updater.
#include "ornithcomwizards/PComMgr.h"

#include "hostcomsupport/Tlbconst.h"
#include "hostcomsupport/UpdateDialog.h"
#include "hostdesign/FormDesigner.h"
#include "ornithhostcore/PascalScanner.h"
#include "rtl/Format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Tlbconst;

namespace PComMgr {

namespace {

// A local static is built on first use, so an expert can be registered from any start-up code
// without depending on the order in which units are initialised.
std::vector<TCoClassExpertClass>& expertClasses()
{
    static std::vector<TCoClassExpertClass> list;
    return list;
}

// Pascal identifiers ignore case, so names from the source and from the type library are compared
// this way throughout.
bool pcmSame(const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) == 0; }

const TPasRoutine* pcmFindMethod(const TPasClassPos& Pos, const QString& Name)
{
    for (const TPasRoutine* r : Pos.Methods())
        if (pcmSame(r->Name, Name)) return r;
    return nullptr;
}

// A name of the class's interface list (the ancestor left out).
const TPasListEntry* pcmFindInterface(const TPasClassPos& Pos, const QString& Name)
{
    for (qsizetype i = 1; i < Pos.List.size(); ++i)
        if (pcmSame(Pos.List[i].Name, Name)) return &Pos.List[i];
    return nullptr;
}

// Builds a method resolution clause such as "function IFoo.Bar = IFoo_Bar;". The interface side is
// read from M.Name, so the text has to be made before M.Rename gives the method its alias.
QString pcmClauseText(const TInterfaceMethod& M, const QString& Interface, const QString& Alias)
{
    return MethodPrefix(*M.TypeInfo) + u' ' + Interface + u'.' + M.Name + QStringLiteral(" = ") + Alias + u';';
}

// An abstract method reads like "procedure Bar; virtual; safecall; abstract;", with the calling
// convention between the two directives; an ordinary one ends after the calling convention.
QString pcmDeclaration(const TMethodTypeInfo& Info, bool Abstract)
{
    QString text = MethodPrefix(Info) + u' ' + Info.Name + MethodHeader(Info) + u';';
    if (Abstract) text += QStringLiteral(" virtual; ") + Info.CallConv + QStringLiteral("; abstract;");
    else text += u' ' + Info.CallConv + u';';
    return text;
}

QString pcmImplementationHeader(const TMethodTypeInfo& Info, const QString& ClassName)
{
    return MethodPrefix(Info) + u' ' + ClassName + u'.' + Info.Name + MethodHeader(Info) + u';';
}

// Accepts null, which counts as not abstract.
bool pcmIsAbstract(const TPasRoutine* R) { return R && R->Directives.contains(QStringLiteral("abstract")); }

} // namespace

// ---- experts ------------------------------------------------------------------------

void RegisterCoClassExpert(const TCoClassExpertClass& ExpertClass) { expertClasses().push_back(ExpertClass); }
int CoClassExpertCount() { return int(expertClasses().size()); }

// ---- TCoClassUpdater -------------------------------------------------------------------

TCoClassUpdater::TCoClassUpdater(TPascalClassManager* AClassManager) : TPascalCodeUpdater(AClassManager) {}
TCoClassUpdater::~TCoClassUpdater() = default;

// Groups tie together records that belong to one change. The number comes from the last record, so
// after group 4 the next is 5, and two calls with nothing queued between them return the same
// number. Fetch it once for records that must share a group.
int TCoClassUpdater::NextGroup() const { return BatchedUpdates.empty() ? 0 : BatchedUpdates.back()->Group() + 1; }

// Compares a record about to be queued with those left over from earlier runs or queued earlier in
// this one. Where the same change is found, its whole group is withdrawn, because a delete without
// its matching insert would damage the source. The new record takes the old heading and stands in
// for the old one.
bool TCoClassUpdater::IsNewUpdate(TUpdateInfoClass& Record)
{
    bool isNew = true;
    for (auto& earlier : BatchedUpdates) {
        if (!earlier->SameChange(Record)) continue;
        isNew = false;
        const int group = earlier->Group();
        // Withdrawn records stay in the list for now, as erasing here would upset the outer loop;
        // RetireAgedUpdates removes them at the end of the run.
        for (auto& r : BatchedUpdates)
            if (r->Group() == group) {
                r->SetSuperseded(true);
                r->SetDisplayable(false);
                r->SetAccepted(false);
            }
        Record.SetHeading(earlier->Heading());
    }
    return isNew;
}

// Takes ownership of the record. The result of the test isn't used, since a repeated record is
// still queued and it is the earlier group that gives way. Renames pass false and skip the test.
void TCoClassUpdater::Queue(std::unique_ptr<TUpdateInfoClass> Record, bool DuplicateTest)
{
    if (DuplicateTest) IsNewUpdate(*Record);
    BatchedUpdates.push_back(std::move(Record));
}

int TCoClassUpdater::RetireAgedUpdates()
{
    int removed = 0;
    // Walking from the back keeps the indexes still to be visited valid after an erase.
    for (auto i = BatchedUpdates.size(); i-- > 0;)
        if (BatchedUpdates[i]->Superseded() || BatchedUpdates[i]->Action() == suAddComment) {
            BatchedUpdates.erase(BatchedUpdates.begin() + qsizetype(i));
            ++removed;
        }
    return removed;
}

// Logging is switched on by the presence of a file .tlbpdlg in the current directory. It is never
// created here, and each run appends one line per record with its group, heading and action.
void TCoClassUpdater::LogDelayedUpdates()
{
    const QString path = QDir::current().filePath(QStringLiteral(".tlbpdlg"));
    if (!QFileInfo(path).isFile()) return;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) return;
    for (const auto& r : BatchedUpdates)
        f.write((QString::number(r->Group()) + u' ' + r->Heading() + u' ' + r->Action() + u'\n').toUtf8());
}

bool TCoClassUpdater::HasDisplayableUpdates() const
{
    if (!ShowUpdatesUI()) return false;
    for (const auto& r : BatchedUpdates)
        if (r->Displayable()) return true;
    return false;
}

int TCoClassUpdater::DisplayDelayedUpdates() { return Pcomupdui::ShowUpdates(BatchedUpdates, GetModuleName()); }

// Works in two passes. The accepted edits are planned against the present text and committed
// together; class renames follow, because they search the text for names and must see the code
// just inserted. Records that were not accepted stay queued for the next run's duplicate test.
void TCoClassUpdater::ExecuteDelayedUpdates()
{
    for (const auto& r : BatchedUpdates)
        if (r->Accepted()) r->Execute(*this);
    CommitUpdates();
    bool renamed = false;
    // One accepted rename record is enough to start RenameCoClasses, which goes through the whole
    // coclass list itself, so the flag stops it from running again for a second record.
    for (const auto& r : BatchedUpdates)
        if (r->Accepted() && r->Kind() == TUpdateKind::CoClassRename && !renamed) {
            RenameCoClasses(true);
            CommitUpdates();
            renamed = true;
        }
    std::erase_if(BatchedUpdates, [](const auto& r) { return r->Accepted(); });
}

// Lets an expert's GenAux attach more text to the change just queued: the insert takes the last
// record's group and heading. With an empty list it starts group 0 under its own action text.
void TCoClassUpdater::QueueWithLastChange(qsizetype Offset, const QString& Text, const QString& Action)
{
    const int group = BatchedUpdates.empty() ? 0 : BatchedUpdates.back()->Group();
    const QString heading = BatchedUpdates.empty() ? Action : BatchedUpdates.back()->Heading();
    Queue(TUpdateInfoClass::Insert(group, Offset, Text, 2, heading, Action));
}

void TCoClassUpdater::ReplaceUsesUnit(const QString& OldName, const QString& NewName)
{
    // The edit goes straight to the source updater and not through the update list, so it isn't
    // offered in the dialog. Just the length of the name is deleted, and whatever follows it in
    // the uses entry stays.
    const TPasUsedUnit* u = ClassManager()->FindUsedUnit(OldName);
    if (!u) return;
    DeleteLen(u->Span.Start.Offset, u->Name.size());
    Add(u->Span.Start.Offset, NewName);
}

// Pairs each class of the unit with its coclass by the old name, since the source still uses that
// until the rename is carried out. The name is tried as written first and then without a leading
// T, so TFoo matches a coclass Foo. The entries point into the type library and don't own the
// coclasses.
void TCoClassUpdater::BuildCoClassList()
{
    CoClasses.clear();
    if (!FModule) return;
    TTypeLibrary* lib = FModule->Library();
    for (const QString& name : ClassManager()->ClassNames()) {
        TTypeLibCoClass* co = lib->FindCoClassByOldLangName(name);
        if (!co && name.startsWith(u'T', Qt::CaseInsensitive)) co = lib->FindCoClassByOldLangName(name.mid(1));
        if (co) CoClasses << TCoClassEntry{name, co};
    }
}

// Replaces the type library unit in the uses clause when that unit has changed its name. A unit
// without coclasses is left alone, so BuildCoClassList has to run first.
void TCoClassUpdater::RenameTLB()
{
    if (CoClasses.isEmpty() || !FModule) return;
    const QString oldName = FModule->PreviousUnitName(), newName = FModule->UnitName();
    if (pcmSame(oldName, newName)) return;
    const TPasUsedUnit* u = ClassManager()->FindUsedUnit(oldName);
    if (!u) return;
    const int group = NextGroup();
    const qsizetype at = u->Span.Start.Offset;
    const QString heading = suReplacing + oldName + suWith + newName + suUsesListI;
    // The delete and the insert share a group and an offset, forming one replacement.
    Queue(TUpdateInfoClass::DeleteLen(group, at, u->Name.size(), heading, suDeleting + oldName + suUsesListF), false);
    Queue(TUpdateInfoClass::Insert(group, at, newName, 2, heading, suAdding + newName + suUsesList), false);
}

void TCoClassUpdater::UpdateUses(TCoClassExpert* Expert)
{
    // New units are added at the end of the interface uses clause, each with its own leading
    // comma, so the clause must already exist.
    const qsizetype at = ClassManager()->InterfaceUsesEnd();
    if (at < 0) return; // no interface uses clause to extend
    const auto addUnit = [&](const QString& Name, int Group) {
        Queue(TUpdateInfoClass::Insert(Group, at, QStringLiteral(", ") + Name, 2, suAdding + Name,
                                       suAdding + Name + suUsesList));
    };
    // Under this mapping the generated bodies name S_OK themselves, hence the Windows unit.
    const bool mapsNot = SafeCallMapping() == 2;
    if (Expert) {
        QStringList units;
        Expert->GetUnits(units);
        if (mapsNot) units << QStringLiteral("Windows");
        units << QStringLiteral("StdLoom");
        // Removes neighbouring repeats only. An expert list of Windows followed by the Windows
        // added above becomes one entry; index i stays put after a removal so that a run of three
        // is reduced as well.
        for (qsizetype i = 0; i + 1 < units.size();)
            if (pcmSame(units[i], units[i + 1])) units.removeAt(i);
            else ++i;
        for (const QString& entry : units) {
            if (ClassManager()->UsesUnit(entry)) continue;
            // A dotted entry counts as present when the source uses its short form: Winapi.Windows
            // is satisfied by Windows.
            if (entry.contains(u'.') && ClassManager()->UsesUnit(entry.section(u'.', -1))) continue;
            addUnit(entry, NextGroup());
        }
    }
    // Taken after the expert's units are queued, so these get a later group. Without an expert,
    // Windows and StdLoom share it and form one change.
    const int group = NextGroup();
    if (!Expert && mapsNot && !ClassManager()->UsesUnit(QStringLiteral("Windows"))
        && !ClassManager()->UsesUnit(QStringLiteral("Winapi.Windows")))
        addUnit(QStringLiteral("Windows"), group);
    if (!ClassManager()->UsesUnit(QStringLiteral("StdLoom"))
        && !ClassManager()->UsesUnit(QStringLiteral("System.Win.StdLoom")))
        addUnit(QStringLiteral("StdLoom"), group);
}

// Experts are tried from the last registered to the first, so a later registration takes
// precedence over the built-in ones. Each try makes a fresh instance, and Project is set before
// ConnectToClass because an expert may look up the type library through it. Null means that no
// expert claims the class.
std::unique_ptr<TCoClassExpert> TCoClassUpdater::FindExpert(const TPasClassPos& ClassSymbol)
{
    const auto& classes = expertClasses();
    for (auto i = classes.size(); i-- > 0;) {
        std::unique_ptr<TCoClassExpert> expert = classes[i](ClassManager());
        expert->Project = FProject;
        if (expert->ConnectToClass(ClassSymbol)) return expert;
    }
    return nullptr;
}

// Turns a type library interface into the list of Pascal methods the class should have, each under
// its old and its new name. The methods keep pointers to the library's members, so the description
// must not outlive them.
std::unique_ptr<TInterfaceDescription> TCoClassUpdater::Describe(const TTypeLibInterface& Intf,
                                                                 const TTypeLibCoClass& CoClass, bool Events,
                                                                 TCoClassExpert* Expert)
{
    auto d = std::make_unique<TInterfaceDescription>();
    d->FName = Intf.GetName();
    // An empty old name means the interface wasn't renamed; both names are then equal, and
    // UpdateInterface sees nothing to replace.
    d->FOldName = Intf.OldLangName.isEmpty() ? d->FName : Intf.OldLangName;
    d->FAbstractMethodsOnly = CoClass.AbstractOnly;
    d->Implement = !Events;
    // The interface's own members; with the inherited-members option those
    // of each ancestor the library holds follow (not the ones every
    // interface or every application server inherits).
    QList<const TTypeLibMember*> members;
    for (const TTypeLibMember& member : Intf.Members) members << &member;
    if (!Events && ImplementInheritedMembers() && FModule)
        for (const TTypeLibInterface* ancestor : FModule->Library()->AncestorsOf(Intf))
            for (const TTypeLibMember& member : ancestor->Members)
                if (!IsIDOfIUnknownOrIDispatchMethod(member.MemberId) && !IsIDOfIAppServerMethod(member.MemberId))
                    members << &member;
    for (const TTypeLibMember* pm : members) {
        const TTypeLibMember& member = *pm;
        auto m = std::make_unique<TInterfaceMethod>();
        m->Member = &member;
        const QString oldLang = member.OldLangName.isEmpty() ? member.Name : member.OldLangName;
        if (Events) {
            // The handler's shape comes from the expert alone. With no expert, or one that returns
            // null, a source interface yields no methods.
            std::unique_ptr<TMethodTypeInfo> info = Expert ? Expert->GetEventInfo(member) : nullptr;
            if (!info) continue;
            m->Kind = TInterfaceMethodKind::imEvent;
            m->Name = info->Name;
            m->OldName = oldLang;
            m->TypeInfo = std::move(info);
        } else {
            // Anything that is neither a getter nor a plain method counts as a setter, which
            // covers assignment by value and by reference alike.
            m->Kind = member.InvokeKind == TInvokeKind::PropertyGet ? TInterfaceMethodKind::imPropGet
                      : member.InvokeKind == TInvokeKind::Func      ? TInterfaceMethodKind::imMethod
                                                                    : TInterfaceMethodKind::imPropSet;
            // Old and new names get the same prefix, so a renamed property is looked up under its
            // old accessor name and declared under the new one.
            const QString prefix = AccessorPrefix(member.InvokeKind);
            m->Name = prefix + member.Name;
            m->OldName = prefix + oldLang;
            m->TypeInfo = std::make_unique<TMethodTypeInfo>(MethodTypeOf(member, m->Name));
        }
        m->Modified = member.Modified;
        d->FMethods.push_back(std::move(m));
    }
    return d;
}

// Brings the class's interface list, its methods and its resolution clauses in line with one
// interface. The steps queue records, apart from the removal of leftover clauses at the end, which
// goes directly to the source updater.
void TCoClassUpdater::UpdateInterface(TInterfaceDescription& Description, const TPasClassPos& ClassSymbol,
                                      TCoClassExpert* Expert, bool Quiet)
{
    const QString className = ClassSymbol.Type->Name;
    const TPasListEntry* listed = pcmFindInterface(ClassSymbol, Description.FOldName);
    if (Description.Implement) {
        // The interface is added only when it is listed under neither name. If the new name is
        // already there, an earlier run or the user has made the change. A negative ListClose
        // means there is no position to insert at, and nothing is queued.
        if (!listed && !pcmFindInterface(ClassSymbol, Description.FName)) {
            if (ClassSymbol.ListClose >= 0)
                Queue(TUpdateInfoClass::Insert(
                    NextGroup(), ClassSymbol.ListClose, QStringLiteral(", ") + Description.FName, 2,
                    suAdding + Description.FName + suInterfaceListT, suAdding + Description.FName + suInterfaceListT));
        } else if (listed && !pcmSame(Description.FOldName, Description.FName)) {
            const int group = NextGroup();
            const QString heading = suReplacing + Description.FOldName + suWith + Description.FName + suInterfaceListI;
            Queue(TUpdateInfoClass::DeleteLen(group, listed->Offset, listed->Length, heading,
                                              suDeleting + Description.FOldName + suInterfaceListF));
            Queue(TUpdateInfoClass::Insert(group, listed->Offset, Description.FName, 2, heading,
                                           suAdding + Description.FName + suInterfaceListT));
        }
    } else if (!Quiet && !pcmSame(Description.FOldName, Description.FName)) {
        const qsizetype at = ClassSymbol.NameStart;
        Queue(TUpdateInfoClass::Insert(NextGroup(), at, MakeComment(suEventUpdateWarning) + QStringLiteral("\r\n"), 2,
                                       suWarningCommenting, suWarningCommenting));
        const QString todo = QStringLiteral("  { TODO: ") + suChangeDemand + Description.FOldName + suToDemand
                             + Description.FName + suDemandFinished + QStringLiteral("}\r\n") + u' ';
        Queue(TUpdateInfoClass::Insert(NextGroup(), at, todo, 2, suTodoComment, suTodoComment));
    }
    // One flag for each resolution clause. MergeMethod sets the flag of the clause it matched; a
    // clause of this interface still unflagged afterwards refers to a method the interface no
    // longer has, and is deleted.
    QList<bool> used(ClassSymbol.Resolutions.size(), false);
    for (auto& m : Description.FMethods) MergeMethod(Description, *m, ClassSymbol, used, Expert);
    for (qsizetype i = 0; i < ClassSymbol.Resolutions.size(); ++i) {
        const TPasResolution& r = ClassSymbol.Resolutions[i];
        if (!used[i] && (pcmSame(r.Interface, Description.FOldName) || pcmSame(r.Interface, Description.FName)))
            Delete(r.Start, r.End);
    }
    (void)className;
}

// Has three outcomes: a matching method is left as it is, an outdated one has its declaration and
// implementation header rewritten, and a missing one is added. Where the name is taken by an
// unrelated member, an alias and a resolution clause join the interface's method to the class.
void TCoClassUpdater::MergeMethod(TInterfaceDescription& Description, TInterfaceMethod& M,
                                  const TPasClassPos& ClassSymbol, QList<bool>& ClauseUsed, TCoClassExpert* Expert)
{
    const QString className = ClassSymbol.Type->Name;
    const TPasVisibility section =
        M.Kind == TInterfaceMethodKind::imEvent ? TPasVisibility::Private : TPasVisibility::Protected;
    const QString intf = Description.FName;
    const auto findClause = [&](const QString& Name) -> qsizetype {
        for (qsizetype i = 0; i < ClassSymbol.Resolutions.size(); ++i) {
            const TPasResolution& r = ClassSymbol.Resolutions[i];
            // The clause may still carry the interface's old name, or already the new one, so both
            // are accepted.
            if ((pcmSame(r.Interface, Description.FOldName) || pcmSame(r.Interface, intf)) && pcmSame(r.Method, Name))
                return i;
        }
        return -1;
    };
    const auto uniqueAlias = [&]() {
        const QString base = intf + u'_' + M.Name;
        QString alias = base;
        // For IFoo and Bar the candidates are IFoo_Bar, IFoo_Bar1, IFoo_Bar2 and so on, until the
        // class has no method of that name.
        for (int n = 1; pcmFindMethod(ClassSymbol, alias); ++n) alias = base + QString::number(n);
        return alias;
    };
    // 1, 2: the clause and the implementing method under the old name, else the new one.
    qsizetype clause = findClause(M.OldName);
    // A clause decides which method implements the member, so its target is looked up instead of
    // the member's own name.
    const TPasRoutine* method =
        pcmFindMethod(ClassSymbol, clause >= 0 ? ClassSymbol.Resolutions[clause].Target : M.OldName);
    bool modified = M.Modified;
    bool renamed = M.Name != M.OldName;
    if (clause < 0 && !method) {
        // Nothing is left under the old name, so the change was made before or the member is new.
        // Clearing both flags keeps a method found under the new name from being treated as one
        // still to be renamed.
        modified = renamed = false;
        clause = findClause(M.Name);
        method = pcmFindMethod(ClassSymbol, clause >= 0 ? ClassSymbol.Resolutions[clause].Target : M.Name);
    }
    // Marks the clause as handled, or UpdateInterface would delete it as a leftover.
    if (clause >= 0) ClauseUsed[clause] = true;
    bool isNew = !method;
    if (method && (renamed || !IsCompatibleWith(*method, *M.TypeInfo))) {
        // The method may be rewritten only if it is known to belong to the interface: the library
        // says the member was modified, or a clause points to it. Otherwise it might be the user's
        // own method, and the alias path below leaves it untouched.
        if (modified || clause >= 0) {
            if (clause >= 0) {
                const TPasResolution& r = ClassSymbol.Resolutions[clause];
                // The clause names the member's old name and has to go. If the class already has a
                // method under the new name, a new clause with an alias replaces it; if not, the
                // implementing method takes the member's name and no clause is needed.
                if (!pcmSame(r.Method, M.Name)) {
                    const int group = NextGroup();
                    Queue(TUpdateInfoClass::Delete(group, r.Start, r.End,
                                                   suDeleting + r.Method + suMethodListFD + intf + suPunkt,
                                                   suDeleting + r.Method + suMethodListF));
                    if (pcmFindMethod(ClassSymbol, M.Name)) {
                        const QString alias = uniqueAlias();
                        // The new clause is put where the deleted one began and shares its group,
                        // so the swap is one change.
                        Queue(TUpdateInfoClass::Insert(group, r.Start, pcmClauseText(M, intf, alias), 1,
                                                       suReinsert + alias + suImproper,
                                                       suReinsert + alias + suImproper));
                        M.Rename(alias);
                    } else {
                        M.Rename(M.Name);
                    }
                } else {
                    // The clause already names the member correctly. The implementing method keeps
                    // the name the user chose, and just its signature is rewritten below.
                    M.Rename(r.Target);
                }
            } else if (!pcmSame(M.Name, M.OldName) && pcmFindMethod(ClassSymbol, M.Name)) {
                const QString alias = uniqueAlias();
                const QString text = pcmClauseText(M, intf, alias);
                Queue(TUpdateInfoClass::Insert(NextGroup(), method->Span.Start.Offset,
                                               text + QStringLiteral("\r\n    "), 1, suMethodAddMeta + text,
                                               suAliasing + M.Name + suTo + text + suInserting));
                M.Rename(alias);
            }
            // The declaration and the implementation header in their new form.
            const int group = NextGroup();
            const bool abstract = Description.FAbstractMethodsOnly || pcmIsAbstract(method);
            const QString decl = pcmDeclaration(*M.TypeInfo, abstract);
            const QString heading = suUpdatingImplementation + M.Name + suPeriod;
            Queue(TUpdateInfoClass::Delete(group, method->Span.Start.Offset, method->Span.End.Offset, heading,
                                           suDeletingDeclaration + method->Name + suPeriod));
            Queue(TUpdateInfoClass::Insert(group, method->Span.Start.Offset, decl, 2, heading,
                                           suAddingDeclaration + decl + suPeriod));
            if (!Description.FAbstractMethodsOnly && !abstract) {
                const QList<const TPasRoutine*> impls = ClassManager()->Unit().Implementations(className, method->Name);
                // A method that isn't abstract needs an implementation to rewrite. The exception
                // ends the whole run, and Update then discards the edits planned so far.
                if (impls.isEmpty() || !impls.first()->Span.IsValid())
                    throw Exception(Format(sMethodNotFound, {method->Name}));
                const TPasRoutine* impl = impls.first();
                Queue(TUpdateInfoClass::Delete(group, impl->Span.Start.Offset, impl->Span.End.Offset, heading,
                                               suDeletingDefinition + method->Name + suPeriod));
                // Only the header is replaced; the user's statements after it stay as they are.
                Queue(TUpdateInfoClass::Insert(group, impl->Span.Start.Offset,
                                               pcmImplementationHeader(*M.TypeInfo, className), 2, heading,
                                               suAddingDefinition + M.Name + suPeriod));
            }
            return;
        }
        // A member of the same name with another signature: the interface's method gets an alias.
        const QString alias = uniqueAlias();
        const QString text = pcmClauseText(M, intf, alias);
        Queue(TUpdateInfoClass::InsertBySection(NextGroup(), className, section, QStringLiteral("\r\n    ") + text, 1,
                                                suMethodAddMeta + text,
                                                suAliasing + M.Name + suTo + text + suInserting));
        // Renamed after the clause text is made, since the clause needs the member's real name and
        // the new method below needs the alias. The method found earlier stays, and a separate one
        // is added.
        M.Rename(alias);
        isNew = true;
    }
    // The method exists with a fitting signature and name, so no edit is needed.
    if (!isNew) return;
    // 5: a new method: its declaration and its body.
    const int group = NextGroup();
    const bool abstract = Description.FAbstractMethodsOnly;
    const QString decl = pcmDeclaration(*M.TypeInfo, abstract);
    const QString heading = suUpdateNewMethod + M.Name + suPunkt;
    Queue(TUpdateInfoClass::InsertBySection(group, className, section, QStringLiteral("\r\n    ") + decl, 2, heading,
                                            suAddingDeclaration + decl + suPeriod));
    if (!abstract) {
        // The member may be missing, so it is tested before its result type is read.
        const bool returnsHResult = M.Member && M.Member->ResultType == vtcHResult;
        QString body = SafeCallMapping() == 2
                           ? QStringLiteral("begin\r\n")
                                 + (returnsHResult ? QStringLiteral("   Result := S_OK;") : QString())
                                 + QStringLiteral("\r\nend;\r\n")
                           : QStringLiteral("begin\r\n\r\nend;\r\n");
        // The expert may replace the default body or leave it. The kind decides which generator is
        // asked, so getters can be given a provider and page methods an inherited call.
        if (Expert && M.Member) {
            switch (M.Kind) {
            case TInterfaceMethodKind::imPropGet: Expert->GenPropertyGet(*M.Member, body); break;
            case TInterfaceMethodKind::imPropSet: Expert->GenPropertySet(*M.Member, body); break;
            case TInterfaceMethodKind::imEvent: Expert->GenEvent(M, body); break;
            case TInterfaceMethodKind::imMethod: Expert->GenMethod(*M.Member, body); break;
            }
        }
        // Blank lines around it, whether it follows a body or precedes the unit's closing parts.
        const qsizetype at = ClassSymbol.ImplementationInsert;
        const QString& text = ClassManager()->Text();
        const bool afterBody = at > 0 && text.at(at - 1) == u';';
        // The final break is taken off so that the spacing added below gives exactly one blank
        // line, whichever side it is on.
        if (body.endsWith(QStringLiteral("\r\n"))) body.chop(2);
        const QString piece = pcmImplementationHeader(*M.TypeInfo, className) + QStringLiteral("\r\n") + body;
        // After a semicolon the new text follows an existing body and the blank line goes in
        // front; otherwise it goes behind, ahead of the unit's closing part.
        Queue(TUpdateInfoClass::Insert(
            group, at, afterBody ? QStringLiteral("\r\n\r\n") + piece : piece + QStringLiteral("\r\n\r\n"), 2, heading,
            suAddingDefinition + M.Name + suPeriod));
    }
    // Runs after the method's own records are queued, so that whatever the expert adds through
    // QueueWithLastChange joins this method's group and is accepted or refused with it.
    if (Expert) Expert->GenAux(M, *this);
}

void TCoClassUpdater::RenameCoClasses(bool Rebuild)
{
    // After a commit the text has changed, so the class manager is told and the list is built
    // again from the new source. The classes still bear their old names at this point, which is
    // how they are found.
    if (Rebuild) {
        ClassManager()->Modified();
        BuildCoClassList();
    }
    for (TCoClassEntry& e : CoClasses) {
        const QString oldName = e.CoClass->OldLangName, newName = e.CoClass->GetName();
        if (oldName.isEmpty() || pcmSame(oldName, newName)) continue;
        // Every place that names the class (identifiers only: comments and
        // strings stay); the leading T is kept when the class carries one.
        // The form of the module follows a coclass it is named after.
        if (const auto form = Supports<IForm>(FindModuleDesigner(ClassManager()->FileName()));
            form && pcmSame(form->GetFormName(), oldName)) {
            form->SetFormName(newName);
            form->Refresh();
        }
        // For old name Foo and class TFoo the lengths are 3 and 4, so the class carries the T. One
        // character of each occurrence is then skipped, and only Foo is replaced.
        const bool withT =
            e.ClassName.startsWith(u'T', Qt::CaseInsensitive) && e.ClassName.size() == oldName.size() + 1;
        const qsizetype skip = withT ? 1 : 0;
        TPascalScanner scanner(ClassManager()->Text());
        for (const TPascalToken* t = &scanner.Next(); t->Kind != ptkEnd; t = &scanner.Next()) {
            // Whole identifiers are compared, so renaming TFoo doesn't touch TFooBar.
            if (t->Kind != ptkIdentifier || !pcmSame(scanner.TokenText(*t).toString(), e.ClassName)) continue;
            DeleteLen(t->Position + skip, t->Length - skip);
            Add(t->Position + skip, newName);
        }
        e.ClassName = QStringLiteral("T") + newName;
    }
}

// Runs the whole plan for a project: matches classes with coclasses, queues the needed records,
// lets the user choose, and then edits the source. Without a project or a type library module it
// does nothing.
void TCoClassUpdater::Update(const IPtr<IOTAProject>& Project)
{
    FProject = Project;
    if (!FProject) return;
    Validate();
    FModule = GetTypeLibModule(FProject);
    if (!FModule) {
        FProject = nullptr;
        return;
    }
    // Records from earlier runs are kept for the duplicate test alone. Hidden and not accepted,
    // they can't be carried out now with offsets taken from an older text.
    for (auto& r : BatchedUpdates) {
        r->SetDisplayable(false);
        r->SetAccepted(false);
    }
    try {
        BuildCoClassList();
        RenameTLB();
        TTypeLibrary* lib = FModule->Library();
        for (const TCoClassEntry& e : CoClasses) {
            Validate();
            auto symbol = ClassManager()->ClassPos(e.ClassName);
            if (!symbol) continue;
            {
                // This expert is used just for the uses clause and released with the block; each
                // interface below gets its own.
                std::unique_ptr<TCoClassExpert> expert = FindExpert(*symbol);
                UpdateUses(expert.get());
            }
            const QString coName = e.CoClass->GetName();
            // The rename is only recorded here. The class is still addressed by its old name in
            // the records that follow, and ExecuteDelayedUpdates changes the names last.
            if (!e.CoClass->OldLangName.isEmpty() && e.CoClass->OldLangName != coName)
                Queue(TUpdateInfoClass::CoClassRename(NextGroup(), e.CoClass->OldLangName, coName,
                                                      suUpdatingCoClassName,
                                                      suReplacing + e.CoClass->OldLangName + suWith + coName + suPunkt),
                      false);
            for (const TImplementedInterface& impl : e.CoClass->Implemented) {
                const TTypeLibInterface* intf = lib->FindInterface(impl.InterfaceName);
                if (!intf) continue;
                auto classSymbol = ClassManager()->ClassPos(e.ClassName);
                std::unique_ptr<TCoClassExpert> expert = FindExpert(*classSymbol);
                // An interface flagged as a source is one whose events the class fires, so it is
                // described by handlers and not by methods to implement.
                auto description = Describe(*intf, *e.CoClass, (impl.Flags & ifSource) != 0, expert.get());
                UpdateInterface(*description, *classSymbol, expert.get(), e.CoClass->Quiet);
            }
        }
        if (!BatchedUpdates.empty()) LogDelayedUpdates();
        if (!CoClasses.isEmpty()) {
            // The last coclass decides whether the dialog appears. Its Quiet flag works once: it
            // suppresses the dialog for this run and is cleared, so the next run asks again.
            TTypeLibCoClass* last = CoClasses.last().CoClass;
            if (last->Quiet) last->Quiet = false;
            else if (HasDisplayableUpdates()) DisplayDelayedUpdates();
            ExecuteDelayedUpdates();
            RetireAgedUpdates();
        }
        // Carries out edits made directly on the source updater, even when the unit has no
        // coclasses and the block above was skipped.
        CommitUpdates();
    } catch (...) {
        // Nothing of a plan that failed half-way reaches the source.
        DiscardUpdates();
        CoClasses.clear();
        throw;
    }
    // The entries point into the type library and would dangle if it were changed or closed before
    // the next run, so they are dropped with the module and the project.
    CoClasses.clear();
    FProject = nullptr;
    FModule = nullptr;
}

// Passes the new name to the designer, where the module has one that supports it; otherwise
// nothing happens. The source text isn't changed here.
void TCoClassUpdater::RenameClass(const QString& OldName, const QString& NewName)
{
    if (const auto classes = Supports<IDesignerClasses>(FindModuleDesigner(ClassManager()->FileName())))
        classes->RenameClass(OldName, NewName);
}

// ClassName comes without the T. Nothing is shown when the class or the method isn't in the
// source.
void TCoClassUpdater::ShowMethod(const QString& ClassName, const TTypeLibMember& Member)
{
    Validate();
    const QString className = QStringLiteral("T") + ClassName;
    const auto pos = ClassManager()->ClassPos(className);
    if (!pos) return;
    const TPasRoutine* method = pcmFindMethod(*pos, AccessorPrefix(Member.InvokeKind) + Member.Name);
    if (!method) return;
    const QList<const TPasRoutine*> impls = ClassManager()->Unit().Implementations(pos->Type->Name, method->Name);
    // An abstract method has no implementation, so its declaration is shown instead.
    if (impls.isEmpty() || !impls.first()->Span.IsValid()) {
        ShowSource(method->Span.Start.Offset, method->Span.Start.Offset);
        return;
    }
    // The implementation's header at the top, the cursor on its first statement's line.
    const TPasRoutine* impl = impls.first();
    qsizetype code = impl->Span.Start.Offset;
    if (impl->Body.IsValid()) {
        const qsizetype lineEnd = ClassManager()->Text().indexOf(u'\n', impl->Body.Start.Offset);
        // The cursor goes to the line after the one where the body starts, usually the first
        // statement after begin. If the body is all on one line, that position would lie outside
        // it, and the start of the body is used.
        code = lineEnd >= 0 && lineEnd < impl->Body.End.Offset ? lineEnd + 1 : impl->Body.Start.Offset;
    }
    ShowSource(impl->Span.Start.Offset, code);
}

// Adds the class factory registration to the unit, so that the COM server can create the object.
// The edits are committed at once and don't pass through the update list.
void TCoClassUpdater::MakeComObject(const QString& ClassName, const QString& Instancing, const QStringList& Units)
{
    EnsureUnitsUsed(QStringList{QStringLiteral("ComServ"), QStringLiteral("ComObj"), QStringLiteral("LoomCom"),
                                QStringLiteral("StdLoom")}
                    + Units);
    // The uses clause may just have grown, so the unit is brought up to date before positions are
    // read from it.
    Validate();
    const TPasUnit& unit = ClassManager()->Unit();
    // ClassName fills two places: Foo with ciMultiInstance gives
    // "TComponentFactory.Create(ComServer, TFoo," and then "Class_Foo, ciMultiInstance);". The
    // leading break separates it from the initialization keyword.
    const QString factory =
        Format(QStringLiteral("\r\nTComponentFactory.Create(ComServer, T%0:s,\r\nClass_%0:s, %1:s);\r\n"),
               {ClassName, Instancing});
    // sizeof counts the closing zero byte, so one is subtracted to get the keyword's 14
    // characters.
    if (unit.InitializationStart.IsValid()) {
        // After the "initialization" keyword.
        Add(unit.InitializationStart.Offset + qsizetype(sizeof("initialization") - 1), factory);
    } else {
        // A unit without an initialization part gets one, and Pascal requires it to stand before
        // finalization, or before the closing end if there is no finalization either.
        const qsizetype at = unit.FinalizationStart.IsValid() ? unit.FinalizationStart.Offset : unit.EndPos.Offset;
        Add(at, QStringLiteral("initialization") + factory + QStringLiteral("\r\n"));
    }
    CommitUpdates();
}

// ---- unit life --------------------------------------------------------------------------

void initialization()
{
    RegisterCoClassExpert([](TPascalClassManager* m) { return std::make_unique<TActiveXControlCoClassExpert>(m); });
    RegisterCoClassExpert([](TPascalClassManager* m) { return std::make_unique<TActiveFormCoClassExpert>(m); });
    RegisterCoClassExpert([](TPascalClassManager* m) { return std::make_unique<TRemoteDataModuleCoClassExpert>(m); });
    RegisterCoClassExpert([](TPascalClassManager* m) { return std::make_unique<TActiveServerPageExpert>(m); });
}

// Drops every registered factory, including those other code has added, so FindExpert finds none
// until experts are registered again.
void finalization() { expertClasses().clear(); }

} // namespace PComMgr
