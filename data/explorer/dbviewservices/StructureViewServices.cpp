// Expression-driven explorer items, commands and component streams (see
// StructureViewServices.h).
#include "dbviewservices/StructureViewServices.h"

#include "bindwise/Bindings.h"
#include "hostdesign/DataExplorerAPI.h"
#include "rtl/Filer.h"

// Stays 0 until StructureViewServices::initialization() registers the format, so that must run
// before GetFormat() is of use.
quint16 CF_COMPONENTS = 0;

namespace {

// The item as its class, when it is one of ours.
template <class C>
C* as(const IPtr<IOTADataExplorerItem>& item)
{
    return dynamic_cast<C*>(item.get());
}

// An EInvalidCast of a result that must be Boolean, naming the expression.
bool booleanResult(const TValue& v, const QString& text)
{
    // Other kinds are refused rather than converted, so a command expression giving a number or
    // nothing raises here.
    if (!v.IsBoolean())
        throw EInvalidCast(QStringLiteral("Invalid class typecast: expression %1 gives a %2 value, not a Boolean")
                               .arg(bindwise::Quoted(text), TValue::KindName(v.kind())));
    return v.AsBoolean();
}

} // namespace

// ---- the child list ----------------------------------------------------------------------------

void TExprItems::Add(const IPtr<IOTADataExplorerItem>& Item)
{
    // Foreign implementations of the interface are listed too, but only the package's own items
    // get a parent and an image.
    FList.append(Item);
    auto* child = as<TExprItem>(Item);
    if (!child) return;
    child->SetParent(FOwner);
    auto* staticChild = dynamic_cast<TExprStaticNodeItem*>(child);
    if (!staticChild) return;
    // Takes the image of the nearest static ancestor, passing over collection items between. It is
    // a copy made once: later changes to the ancestor do not reach the child.
    for (TExprItem* a = FOwner; a; a = a->GetParent()) {
        auto* ancestor = dynamic_cast<TExprStaticNodeItem*>(a);
        if (!ancestor) continue;
        // An index of -1 marks an image given by expression, so the expression is copied instead
        // of the number.
        if (ancestor->GetImageIndex() == -1) staticChild->SetImageIndexValue(ancestor->GetImageIndexValue());
        else staticChild->SetImageIndex(ancestor->GetImageIndex());
        return;
    }
}

// ---- items -------------------------------------------------------------------------------------

TExprItem::TExprItem() : FScopes(new TScopes), FItems(new TExprItems(this)), FCommands(new TDECommands) {}

// The parent test spares a child that has meanwhile been added to another item and now belongs
// there.
TExprItem::~TExprItem()
{
    // Children outliving this item (held elsewhere) lose their parent.
    for (const IPtr<IOTADataExplorerItem>& c : FItems->ToArray())
        if (auto* child = as<TExprItem>(c); child && child->GetParent() == this) child->SetParent(nullptr);
}

IPtr<IOTADataExplorerItem> TExprItem::AsItem() { return IPtr<IOTADataExplorerItem>(static_cast<IExprItem*>(this)); }

bool TExprItem::IsRoot() { return bool(Supports<IOTADataExplorerRootItem>(static_cast<IExprItem*>(this))); }

bool TExprItem::getEnabled(const TScopeArray&) { return true; }

// Evaluates an expression with the names visible from this item: _Item for the item itself, the
// scopes of the item and its parents up to the root, then the caller's scopes. Empty text gives an
// empty value without evaluating anything.
TValue TExprItem::EvaluateValueRec(const TDEValueRec& Value, const TScopeArray& Scopes)
{
    const QString& text = Value.Text;
    if (text.isEmpty()) return {};
    auto names = std::make_shared<bindwise::TDictionaryScope>();
    try {
        names->Map(QStringLiteral("_Item"), bindwise::WrapObject(this));
        for (TExprItem* item = this; item; item = item->FParent)
            for (const TScope& s : item->FScopes->ToArray()) names->Map(s.Name, bindwise::WrapObject(s.Object));
    } catch (const EListError& e) {
        // The error is raised again with the expression's text, since the message from the name
        // table alone would not tell which expression was affected.
        throw EListError(QStringLiteral("Expression %1: %2").arg(bindwise::Quoted(text), e.Message()));
    }
    // Names from the item's own chain win: a caller's scope is added only when its name is still
    // free, and of two with the same name the first counts.
    for (const TScope& s : Scopes)
        if (!names->Contains(s.Name)) names->Map(s.Name, bindwise::WrapObject(s.Object));
    auto scope = std::make_shared<bindwise::TNestedScope>(bindwise::TBindingMethodsFactory::GetMethodScope(), names);
    return bindwise::TBindings::CreateExpression(scope, text)->Evaluate();
}

IPtr<TExprNodeCollectionItem> TExprItem::AddCollectionItem(const QString& EnumeratorScopeName,
                                                           const QString& EnumeratorValue)
{
    IPtr<TExprNodeCollectionItem> item(new TExprNodeCollectionItem);
    FItems->Add(item->AsItem());
    item->SetEnumeratorScopeName(EnumeratorScopeName);
    item->SetEnumeratorValue(TDEValueRec(EnumeratorValue));
    return item;
}

IPtr<TExprStaticNodeItem> TExprItem::AddStaticItem(const QString& Identity, const QString& Name,
                                                   const QString& DisplayName)
{
    IPtr<TExprStaticNodeItem> item(new TExprStaticNodeItem);
    FItems->Add(item->AsItem());
    item->SetDisplayNameValue(TDEValueRec(DisplayName));
    item->SetNameValue(TDEValueRec(Name));
    item->SetIdentityValue(TDEValueRec(Identity));
    // The identity doubles as the object expression: with the identity "Connection", the item's
    // object is whatever the name Connection stands for in its scopes. An empty identity leaves
    // the object value unset.
    if (!Identity.isEmpty()) item->SetObjectValue(TDEValueRec(Identity));
    return item;
}

// An empty expression is allowed for each part: Update then leaves the matching property as it
// was, and Execute does nothing.
void TExprItem::AddCommand(const QString& CaptionExpr, const QString& ExecuteExpr, const QString& EnabledExpr,
                           const QString& VisibleExpr)
{
    IPtr<TExpressionCommand> command(new TExpressionCommand);
    command->SetCaptionExpression(CaptionExpr);
    command->SetExecuteExpression(ExecuteExpr);
    command->SetEnabledExpression(EnabledExpr);
    command->SetVisibleExpression(VisibleExpr);
    FCommands->Add(IPtr<IOTADataExplorerCommand>(command.get()));
}

void TExprItem::AddCommand(const QString& CaptionExpr, const QString& ExecuteExpr)
{
    AddCommand(CaptionExpr, ExecuteExpr, QString(), QString());
}

TExprStaticNodeItem::TExprStaticNodeItem() : FComponentStreams(new TDEComponentStreams) {}

// Index and expression exclude each other. Setting the number clears the expression, and
// SetImageIndexValue puts the number back to -1.
void TExprStaticNodeItem::SetImageIndex(int Index)
{
    FImageIndex = Index;
    FImageIndexExpression.clear();
}

void TExprStaticNodeItem::SetImageIndexValue(const TDEValueRec& Value)
{
    FImageIndexExpression = Value.Text;
    FImageIndex = -1;
}

bool TExprStaticNodeItem::getEnabled(const TScopeArray& Scopes)
{
    // Without scopes from the caller the item's own array is used.
    const TValue v = EvaluateValueRec(GetEnabledValue(), Scopes.isEmpty() ? GetScopesArray() : Scopes);
    // Only a Boolean false disables the item. An empty expression, or a result of another kind,
    // leaves it enabled.
    return !(v.IsBoolean() && !v.AsBoolean());
}

TExprRootItem::TExprRootItem(const QString& Identity, const QString& Name, const QString& DisplayName,
                             const TScopeArray& Scopes)
{
    SetDisplayNameValue(TDEValueRec(DisplayName));
    SetNameValue(TDEValueRec(Name));
    SetIdentityValue(TDEValueRec(Identity));
    if (!Identity.isEmpty()) SetObjectValue(TDEValueRec(Identity));
    // Scopes held by the root are reachable from the expressions of all items below it, because
    // evaluation climbs the parent chain.
    for (const TScope& s : Scopes) GetScopes()->Add(s);
}

// ---- commands ----------------------------------------------------------------------------------

void TExpressionCommand::Update(const IPtr<IOTADataExplorerItem>& Item, const TScopeArray& Scopes)
{
    // Caption, enabled and visible are evaluated in this order, and an error passes to the caller.
    // If the enabled expression raises, the new caption is already stored while the visible state
    // keeps its old value.
    if (!Item) return;
    if (!FCaptionExpression.isEmpty())
        FCaption = Item->EvaluateValueRec(TDEValueRec(FCaptionExpression), Scopes).ToString();
    if (!FEnabledExpression.isEmpty())
        FEnabled = booleanResult(Item->EvaluateValueRec(TDEValueRec(FEnabledExpression), Scopes), FEnabledExpression);
    if (!FVisibleExpression.isEmpty())
        FVisible = booleanResult(Item->EvaluateValueRec(TDEValueRec(FVisibleExpression), Scopes), FVisibleExpression);
}

void TExpressionCommand::Execute(const IPtr<IOTADataExplorerItem>& Item, const TScopeArray& Scopes)
{
    // The command's work is the side effect of evaluating the expression, so the result is
    // dropped.
    if (Item && !FExecuteExpression.isEmpty()) Item->EvaluateValueRec(TDEValueRec(FExecuteExpression), Scopes);
}

// ---- component streams -------------------------------------------------------------------------

quint16 TDEComponentStream::GetFormat() { return CF_COMPONENTS; }

bool TExprComponentStreamForObject::GetStream(const IPtr<IOTADataExplorerItem>& Item, const TScopeArray& Scopes,
                                              QIODevice* Stream)
{
    // Returns false, without touching the stream, for an item that is not a static node, a value
    // that is no object or null, or an object that is not a TPersistent.
    const auto item = Supports<IOTADataExplorerStaticNodeItem>(Item);
    if (!item) return false;
    // The object is found by evaluating the item's object expression in the given scopes, so one
    // stream provider can serve different items.
    const TValue v = item->EvaluateValueRec(item->GetObjectValue(), Scopes);
    QObject* object = v.IsObject() ? v.AsObject() : nullptr;
    if (!object || !dynamic_cast<TPersistent*>(object)) return false;
    return GetStreamForObject(object, Stream);
}

namespace StructureViewServices {
void initialization() { CF_COMPONENTS = kx::registerClipboardFormat(QStringLiteral("Ornith Components")); }
} // namespace StructureViewServices
