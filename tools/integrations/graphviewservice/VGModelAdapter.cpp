// The graph model adapter (see VisualizationIDE.h).
#include "graphviewservice/VisualizationIDE.h"

#include "graphviewservice/VGAlpha.h"
#include "graphviewservice/VGProperties.h"
#include "graphviewservice/VisualizationConsts.h"
#include "graphviewservice/VisualizationForm.h"
#include "graphviewservice/VisualizationModule.h"

#include "hostdesign/HelpIntf.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Component.h"
#include "loom/Dialogs.h"
#include "rtl/Exceptions.h"

#include <QCursor>

namespace {

constexpr int kKeyHelpContext = 16212;

// Looked up afresh for each call, since the control can be registered and unregistered while an
// adapter lives. The answer is null without a service or a registered control, so callers test it.
IPtr<ILBDrawing> controlNow()
{
    TIDEVisualizationService* service = VisualizationIDEService();
    return service ? service->Drawing() : nullptr;
}

// An empty list, also given when there is no view, makes VGElementAlpha answer opaque for every
// element.
QStringList activeLayersNow()
{
    TGraphDrawingView* view = graphView();
    return view ? view->GetActiveLayers() : QStringList();
}

// Runs an operation: a failure goes to the exception handler and the
// operation answers success with what `Empty` left in its values.
template <class F>
HResult guarded(F&& Body, const std::function<void()>& Empty = {})
{
    try {
        Body();
    } catch (...) {
        // Has to be called inside this catch block, because it rethrows the current exception to
        // read its text.
        VGHandleException();
        if (Empty) Empty();
    }
    return S_OK;
}

} // namespace

TIDEVGModel::TIDEVGModel(IPtr<IVGModel> Model) : FModel(std::move(Model)) {}
TIDEVGModel::~TIDEVGModel() = default;

// Asking the adapter for IVGModel answers the graph's own model, not the adapter.
// TIDEVisualizationService::ActiveModel relies on this to get from the ILBModel it keeps back to
// the model behind it. An adapter built on a null model refuses the interface.
HResult TIDEVGModel::QueryInterface(const TGUID& iid, void** obj)
{
    if (iid == IVGModel::IID) {
        if (!FModel) {
            *obj = nullptr;
            return E_NOINTERFACE;
        }
        return FModel->QueryInterface(iid, obj);
    }
    return ::kx::detail::queryChains<TIDEVGModel, ILBModel>(this, iid, obj);
}

// The getters set their out value before the guarded body, so it is defined without a model, and
// set it again when the body fails, so no half-made answer gets out. Counts fall back to 0 and ids
// to -1.
HResult TIDEVGModel::getNodeCount(int& Count)
{
    Count = 0;
    return guarded(
        [&] {
            if (FModel) Count = FModel->NodeCount();
        },
        [&] { Count = 0; });
}

HResult TIDEVGModel::getNode(int Index, int& Id)
{
    Id = -1;
    return guarded(
        [&] {
            if (FModel) Id = FModel->Node(Index);
        },
        [&] { Id = -1; });
}

HResult TIDEVGModel::getSubNodeCount(int NodeId, int& Count)
{
    Count = 0;
    return guarded(
        [&] {
            if (FModel) Count = FModel->SubNodeCount(NodeId);
        },
        [&] { Count = 0; });
}

HResult TIDEVGModel::getSubNode(int NodeId, int Index, int& Id)
{
    Id = -1;
    return guarded(
        [&] {
            if (FModel) Id = FModel->SubNode(NodeId, Index);
        },
        [&] { Id = -1; });
}

HResult TIDEVGModel::getSubNodeParent(int Id, int& ParentId)
{
    ParentId = -1;
    return guarded(
        [&] {
            if (FModel) ParentId = FModel->SubNodeParent(Id);
        },
        [&] { ParentId = -1; });
}

HResult TIDEVGModel::getLinkCount(int& Count)
{
    Count = 0;
    return guarded(
        [&] {
            if (FModel) Count = FModel->LinkCount();
        },
        [&] { Count = 0; });
}

HResult TIDEVGModel::getLink(int Index, int& Id)
{
    Id = -1;
    return guarded(
        [&] {
            if (FModel) Id = FModel->Link(Index);
        },
        [&] { Id = -1; });
}

// The control is never told of a DestToSource link: the ends are exchanged here and getProperty
// reports SourceToDest. A link from 3 to 7 with DestToSource answers 7 as its source and 3 as its
// destination, so the arrow still points at 3.
HResult TIDEVGModel::getLinkSource(int LinkId, int& Id)
{
    Id = -1;
    return guarded(
        [&] {
            if (!FModel) return;
            const bool swap = LBSwapsLinkEnds(FModel->Property(LinkId, QStringLiteral("LinkDir")));
            Id = swap ? FModel->LinkTarget(LinkId) : FModel->LinkSource(LinkId);
        },
        [&] { Id = -1; });
}

// Mirrors getLinkSource and has to use the same swap test; if the two differed, both could answer
// the same end.
HResult TIDEVGModel::getLinkDest(int LinkId, int& Id)
{
    Id = -1;
    return guarded(
        [&] {
            if (!FModel) return;
            const bool swap = LBSwapsLinkEnds(FModel->Property(LinkId, QStringLiteral("LinkDir")));
            Id = swap ? FModel->LinkSource(LinkId) : FModel->LinkTarget(LinkId);
        },
        [&] { Id = -1; });
}

HResult TIDEVGModel::getProperty(int Id, const QString& Name, QString& Value)
{
    Value.clear();
    return guarded(
        [&] {
            if (!FModel) return;
            // The value rule looks at the mapped name, so the name has to be translated first.
            const QString mapped = LBPropertyName(Name);
            Value = LBPropertyValue(mapped, FModel->Property(Id, mapped));
        },
        [&] { Value.clear(); });
}

// Only the name is translated; the value goes to the model as the control gave it.
HResult TIDEVGModel::setProperty(int Id, const QString& Name, const QString& Value)
{
    return guarded([&] {
        if (FModel) FModel->SetProperty(Id, LBPropertyName(Name), Value);
    });
}

HResult TIDEVGModel::addNode(int Argument)
{
    Q_UNUSED(Argument);
    return S_OK;
}

// Names an element for the error messages. A sub node with caption Width on component Form1 reads
// "Form1.Width"; an unknown id gives an empty text. Callers have checked FModel already.
QString TIDEVGModel::displayText(int Id)
{
    const IPtr<IVGElement> e = FModel->Element(Id);
    if (!e) return QString();
    if (e->IsSubNode() && e->Component()) return e->Component()->Name() + QLatin1Char('.') + e->Caption();
    return e->Caption();
}

HResult TIDEVGModel::addLink(int Ignored, int SourceId, int DestId)
{
    Q_UNUSED(Ignored);
    return guarded([&] {
        if (!FModel) return;
        // CheckLink answers 0 when the link may be made; any other answer leads to the message
        // below.
        if (FModel->CheckLink(SourceId, DestId) == 0) {
            FModel->CreateLink(SourceId, DestId);
            return;
        }
        // When either end is unknown the message falls back to the two id numbers, as displayText
        // would leave a gap.
        const bool named = FModel->Element(SourceId) && FModel->Element(DestId);
        MessageDlg(named ? QStringLiteral("Cannot create this link from %1 to %2")
                               .arg(displayText(SourceId), displayText(DestId))
                         : QStringLiteral("Cannot create this link from %1 to %2").arg(SourceId).arg(DestId),
                   mtError, mbOK);
    });
}

// The ids are the end the link gives up and the end that replaces it, which is why equal ids mean
// there is nothing to do and no message is shown.
HResult TIDEVGModel::reroutLink(int LinkId, int SourceId, int DestId)
{
    return guarded([&] {
        if (!FModel || SourceId == DestId) return;
        if (FModel->CheckReroute(LinkId, SourceId, DestId) == 0) {
            FModel->RerouteLink(LinkId, SourceId, DestId);
            return;
        }
        const bool named = FModel->Element(SourceId) && FModel->Element(DestId);
        MessageDlg(named ? QStringLiteral("Cannot reroute this link from %1 to %2")
                               .arg(displayText(SourceId), displayText(DestId))
                         : QStringLiteral("Cannot reroute this link from %1 to %2").arg(SourceId).arg(DestId),
                   mtError, mbOK);
    });
}

// Carries the control's selection into the model. BeginSelectionSync answers false when a
// synchronisation may not start, and the call then does nothing; once it has answered true,
// EndSelectionSync has to follow on every way out, including an exception.
HResult TIDEVGModel::selectionChanged()
{
    return guarded([&] {
        if (!FModel) return;
        const IPtr<IVGModule> module = FModel->Module();
        if (!module || !module->BeginSelectionSync()) return;
        try {
            const IPtr<ILBDrawing> control = controlNow();
            if (control) {
                QList<int> ids;
                int count = 0;
                LBCheck(control->GetSelectedCount(count), "GetSelectedCount");
                for (int i = 0; i < count; ++i) {
                    int id = -1;
                    LBCheck(control->GetSelectedElement(i, id), "GetSelectedElement");
                    // Ids the model does not know are dropped, so the list can be shorter than the
                    // control's count.
                    if (const IPtr<IVGElement> e = FModel->Element(id)) ids << e->Id();
                }
                // The answer decides both the call and the clean-up: SelectElements runs inside a
                // modification that is ended even on failure, while a refused modification leaves
                // just SetSelection and nothing to end.
                if (module->BeginModification()) {
                    try {
                        FModel->SelectElements(ids);
                    } catch (...) {
                        module->EndModification();
                        throw;
                    }
                    module->EndModification();
                } else {
                    FModel->SetSelection(ids);
                }
                // Read after the selection has been handed over, so that the view gets the
                // shortcuts as the model gives them now.
                setViewShortcuts(FModel->Shortcuts());
                VGRefreshStep(control, module);
            }
        } catch (...) {
            module->EndSelectionSync();
            throw;
        }
        module->EndSelectionSync();
    });
}

// Body of the six change-list getters below. It expects an out parameter called Value, and Call
// may use the method's Index. The default stands without a model, without a module and after a
// failure.
#define VG_MODULE_VALUE(Call, Default)                                                                                 \
    Value = Default;                                                                                                   \
    return guarded(                                                                                                    \
        [&] {                                                                                                          \
            const IPtr<IVGModule> module = FModel ? FModel->Module() : nullptr;                                        \
            if (module) Value = module->Call;                                                                          \
        },                                                                                                             \
        [&] { Value = Default; })

HResult TIDEVGModel::getChangedCount(int& Value) { VG_MODULE_VALUE(ChangedCount(), 0); }
HResult TIDEVGModel::getChangedElement(int Index, int& Value) { VG_MODULE_VALUE(ChangedElement(Index), -1); }
HResult TIDEVGModel::getAddedCount(int& Value) { VG_MODULE_VALUE(AddedCount(), 0); }
HResult TIDEVGModel::getAddedElement(int Index, int& Value) { VG_MODULE_VALUE(AddedElement(Index), -1); }
HResult TIDEVGModel::getDeletedCount(int& Value) { VG_MODULE_VALUE(DeletedCount(), 0); }
HResult TIDEVGModel::getDeletedElement(int Index, int& Value) { VG_MODULE_VALUE(DeletedElement(Index), -1); }

#undef VG_MODULE_VALUE

// Kind 1 builds nothing: it runs the model's direct action on the ends that canApplyAction stored
// last and leaves Xml empty. Other kinds fill FMenu and FMenuDict, which executeAction later uses
// to find what a chosen id stands for.
HResult TIDEVGModel::buildMenu(const QString& Context, int Kind, QString& Xml)
{
    Xml.clear();
    return guarded(
        [&] {
            if (!FModel) return;
            if (Kind == 1) {
                FModel->DirectAction(FSrcID, FDestID);
                return;
            }
            // The two are emptied together because executeAction looks an id up in both; ids of
            // the previous menu are void from here on.
            FMenu.Reset();
            FMenuDict.clear();
            QString context = QStringLiteral("Unknown");
            if (Context.compare(QLatin1String("rightClick"), Qt::CaseInsensitive) == 0)
                context = QStringLiteral("RightClickContext");
            else if (Context.compare(QLatin1String("createLink"), Qt::CaseInsensitive) == 0)
                context = QStringLiteral("CreateLinkContext");
            QList<int> ids;
            // A right click passes no ids. The other contexts pass what the latest canApplyAction
            // stored, so that call has to come before this one.
            if (context != QLatin1String("RightClickContext")) ids = {FSrcID, FDestID, FLinkId};
            for (const IPtr<IVGMenuItem>& item : FModel->MenuItems(QCursor::pos(), context, ids)) {
                if (!item) continue;
                // The category is kept under the item's id, and executeAction compares it with the
                // built-in command names. An item in the sMenuRearrange category therefore runs
                // the control's Rearrange instead of its own Execute.
                FMenuDict.insert(FMenu.AddMenuItem(item), item->Category());
            }
            // These commands act on the control itself and have no IVGMenuItem behind them, so
            // their captions are stored as the text executeAction matches.
            const struct {
                const QString& caption;
                const char* shortcut;
            } scale[] = {
                {sMenuZoomIn, "Ctrl+"}, {sMenuZoomOut, "Ctrl-"}, {sMenuRestore, ""}, {sMenuFitWindow, "Ctrl/"}};
            for (const auto& s : scale)
                FMenuDict.insert(FMenu.AddItem(sMenuScaleCategory, s.caption, false, QLatin1String(s.shortcut)),
                                 s.caption);
            Xml = FMenu.XML();
        },
        [&] { Xml.clear(); });
}

// Valid for ids of the menu built last. Control commands are recognised by their stored text;
// anything else is a model item and is executed. An unknown id raises, which the user sees as a
// message while the control still gets S_OK.
HResult TIDEVGModel::executeAction(int ActionId)
{
    return guarded([&] {
        const IPtr<ILBDrawing> control = controlNow();
        if (!control) return;
        const auto it = FMenuDict.constFind(ActionId);
        if (it == FMenuDict.constEnd()) throw EListError(QStringLiteral("Item not found"));
        const QString& action = *it;
        if (action == sMenuRearrange) LBCheck(control->Rearrange(), "Rearrange");
        else if (action == sMenuZoomIn) LBCheck(control->ZoomIn(), "ZoomIn");
        else if (action == sMenuZoomOut) LBCheck(control->ZoomOut(), "ZoomOut");
        else if (action == sMenuFitWindow) LBCheck(control->FitInWindow(), "FitInWindow");
        else if (action == sMenuRestore) LBCheck(control->ActualSize(), "ActualSize");
        else {
            // Also run when the item fails, since it may have changed the model before it raised;
            // the exception then goes on to guarded.
            auto refresh = [&] {
                if (FModel && FModel->NeedsRefresh()) VGRefreshStep(control, FModel->Module());
            };
            try {
                if (const IPtr<IVGMenuItem> item = FMenu.MenuItem(ActionId)) item->Execute();
            } catch (...) {
                refresh();
                throw;
            }
            refresh();
        }
    });
}

// Judges a link action while it is under way. Result starts at 2 when an end is still open (-1)
// and at 1 when both are given; a check answering 2 raises it to 2 for a node paired with a sub
// node, and a check answering 1 lowers 1 to 0. A fixed target gives 0 at once, and so does a
// failure.
HResult TIDEVGModel::canApplyAction(int Action, int LinkId, int SourceId, int DestId, int& Result)
{
    Result = 0;
    return guarded(
        [&] {
            // Stored before any return, because buildMenu takes its ids from here.
            FSrcID = SourceId;
            FDestID = DestId;
            FLinkId = LinkId;
            if (!FModel) return;
            const IPtr<IVGElement> src = FModel->Element(SourceId);
            const IPtr<IVGElement> dst = FModel->Element(DestId);
            if (Action == 3) {
                // Action 3 needs a known source that is neither a node nor fixed, and touches
                // nothing in the model.
                Result = (!src || src->IsNode() || src->IsFixed()) ? 0 : 1;
                return;
            }
            // Neither a link nor a destination yet means that a new link is just being drawn from
            // SourceId.
            if (LinkId == -1 && DestId == -1) FModel->StartLink(SourceId, 0);
            FModel->TrackLinkAction(LinkId, SourceId, DestId);
            int result = (DestId == -1 || SourceId == -1) ? 2 : 1;
            // For an existing link, a is the end given up and b the end that takes its place, the
            // order CheckReroute also gets in reroutLink. Both stay -1 when neither given end
            // belongs to the link.
            int a = -1, b = -1;
            bool unchanged = false;
            if (LinkId != -1) {
                const IPtr<IVGElement> linkElement = FModel->Element(LinkId);
                if (const IPtr<IVGLink> link = Supports<IVGLink>(linkElement)) {
                    const int s = link->SourceId(), t = link->TargetId();
                    // Both ends are the link's own, in either order, so the final check below is
                    // skipped.
                    if ((s == DestId && t == SourceId) || (s == SourceId && t == DestId)) {
                        unchanged = true;
                        a = s;
                        b = t;
                    } else if (link->Direction() == 1) {
                        // With direction 1 the control sees the ends exchanged. For a link from 3
                        // to 7 it has 7 as source and 3 as destination; moving its source to 9
                        // gives SourceId 9 and DestId 3, so 3 is kept, a is 7 and b is 9.
                        if (s == DestId) a = t, b = SourceId;
                        else if (t == SourceId) a = s, b = DestId;
                    } else {
                        // Here the control's ends match the model's. Moving the source of a link
                        // from 3 to 7 onto 9 gives SourceId 9 and DestId 7, so a is 3 and b is 9.
                        if (t == DestId) a = s, b = SourceId;
                        else if (s == SourceId) a = t, b = DestId;
                    }
                }
            }
            if (src && dst) {
                if (dst->IsFixed()) {
                    Result = 0;
                    return;
                }
                // Just a node paired with a sub node is asked about answer 2; other pairs keep the
                // 1 they started with.
                if ((src->IsSubNode() && dst->IsNode()) || (src->IsNode() && dst->IsSubNode())) {
                    if (LinkId == -1) {
                        if (FModel->CheckLink(SourceId, DestId) == 2) result = 2;
                    } else if (FModel->CheckReroute(LinkId, a, b) == 2) {
                        result = 2;
                    }
                }
            }
            if (result == 1) {
                if (LinkId == -1) {
                    if (FModel->CheckLink(SourceId, DestId) == 1) result = 0;
                } else if (!unchanged && a != b && FModel->CheckReroute(LinkId, a, b) == 1) {
                    result = 0;
                }
            }
            Result = result;
        },
        [&] { Result = 0; });
}

// Builds an alpha-first colour from text: alpha "20" with "000000" gives 0x20000000. A missing
// property falls back to white for the foreground and black for the others.
quint32 TIDEVGModel::colour(int Id, int State, TColorEnum Kind)
{
    // Kind is the index into this table, so its order has to follow TColorEnum.
    static const QString names[] = {QStringLiteral("BackgroundColor"), QStringLiteral("ForegroundColor"),
                                    QStringLiteral("FooterColor")};
    QString rgb = FModel ? FModel->Property(Id, names[Kind]) : QString();
    if (rgb.isEmpty()) rgb = Kind == vcForeground ? QStringLiteral("FFFFFF") : QStringLiteral("000000");
    const QString alpha = VGElementAlpha(FModel, activeLayersNow(), Id, State);
    bool ok = false;
    const quint32 value = (alpha + rgb).toUInt(&ok, 16);
    // Text that is not hexadecimal or has more than six colour digits raises, and the calling
    // getter decides what the control receives.
    if (!ok || rgb.size() > 6)
        throw EConvertError(QStringLiteral("'$%1%2' is not a valid integer value").arg(alpha, rgb));
    return value;
}

// The control's state, by the model's selection: 1 unselected becomes 0, 0 selected becomes 1.
static int adjustedState(const IPtr<IVGModel>& Model, int Id, int State)
{
    // State 2 does not depend on the selection and passes through; VGElementAlpha answers opaque
    // for it.
    if (!Model || State == 2) return State;
    const bool selected = Model->IsSelected(Id);
    if (State == 1 && !selected) return 0;
    if (State == 0 && selected) return 1;
    return State;
}

// Painting also tells the model which element is hot: state 2 sets this element and any other
// state clears it with -1. A failure shows a message and leaves opaque black.
HResult TIDEVGModel::getBackground(int elemId, int elemState, quint32& Color)
{
    Color = 0xFF000000u;
    return guarded(
        [&] {
            if (FModel) FModel->SetHotElement(elemState == 2 ? elemId : -1);
            Color = colour(elemId, adjustedState(FModel, elemId, elemState), vcBackground);
        },
        [&] { Color = 0xFF000000u; });
}

HResult TIDEVGModel::getForeground(int elemId, int elemState, quint32& Color)
{
    Color = 0xFFFFFFFFu;
    return guarded(
        [&] {
            const int state = adjustedState(FModel, elemId, elemState);
            // Unlike getBackground, this leaves the hot element alone when the model does not know
            // the id.
            if (FModel && FModel->Element(elemId)) FModel->SetHotElement(state == 2 ? elemId : -1);
            Color = colour(elemId, state, vcForeground);
        },
        [&] { Color = 0xFFFFFFFFu; });
}

// Does not use guarded: a failure shows no message and reaches the control as E_FAIL with Color
// still 0. The hot element is not touched.
HResult TIDEVGModel::getFooterBackground(int elemId, int elemState, quint32& Color)
{
    Color = 0;
    try {
        Color = colour(elemId, adjustedState(FModel, elemId, elemState), vcFooter);
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

// The refresh runs after a failed click as well, as the model may have changed before it raised;
// the error is reported after that.
HResult TIDEVGModel::footerClicked(int Id)
{
    return guarded([&] {
        const IPtr<ILBDrawing> control = controlNow();
        if (!control || !FModel) return;
        auto refresh = [&] {
            if (FModel->NeedsRefresh()) VGRefreshStep(control, FModel->Module());
        };
        try {
            FModel->FooterClicked(Id);
        } catch (...) {
            refresh();
            throw;
        }
        refresh();
    });
}

HResult TIDEVGModel::keyPressed(int Key, int Flag1, int Flag2, int Further, int& Handled)
{
    Q_UNUSED(Further);
    Handled = 0;
    return guarded([&] {
        // Just key 112 with both flags zero is taken; for other keys Handled stays 0.
        if (Key != 112 || Flag1 != 0 || Flag2 != 0) return;
        // Set before the help service is looked up, so the key counts as handled even when there
        // is none.
        Handled = -1;
        if (const auto help = Supports<IOTAHelpServices>(KestrixIDEServices())) help->ShowContextHelp(kKeyHelpContext);
    });
}

// Answers 0 without a control. There is no guarded here, so a failing control raises to the
// caller, and the same holds for GetDrawingSelectedItem.
int TIDEVGModel::GetDrawingSelectedCount()
{
    const IPtr<ILBDrawing> control = controlNow();
    int count = 0;
    if (control) LBCheck(control->GetSelectedCount(count), "GetSelectedCount");
    return control ? count : 0;
}

int TIDEVGModel::GetDrawingSelectedItem(int AIndex)
{
    const IPtr<ILBDrawing> control = controlNow();
    if (!control) return -1;
    int id = -1;
    LBCheck(control->GetSelectedElement(AIndex, id), "GetSelectedElement");
    return id;
}
