// The Code Explorer's Pascal nodes: what classes, interfaces, members and
// overloads show with declaration syntax on and off, the visibility groups
// (members before any keyword under Published, nested types under Public),
// the seven tables without groups, the categories' sort strings, incomplete
// properties and the change a refresh reports, and the option cache.
#include "ornithworkbenchextras/UnitInfoModel.h"

#include "ExplorerTestSupport.h"

#include "hostdesign/ModExplorerOptions.h"
#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

using namespace PascalParserNodes;
using PNode = PascalParserNodes::TNode;

namespace {

// The tests rely on the exact text: they search it for offsets and replace pieces of it, and a
// replacement that finds nothing changes nothing. FLoose and TLooseKind stand before any
// visibility keyword, Loose has neither read nor write, and Draw is overloaded.
const char* const kNodesUnit = R"(unit Nodes;

interface

uses Classes;

type
  IShape = interface
    procedure Paint;
  end;
  ILine = interface(IShape)
  end;
  TFoo = class
  end;
  TBar = class(TPersistent, IShape)
    FLoose: Integer;
    type TLooseKind = (lkA, lkB);
  private
    FCount: Integer;
    procedure SetCount(Value: Integer);
  protected
    type TInner = class end;
    type IInner = interface end;
  public
    procedure Draw; overload;
    procedure Draw(Scale: Double); overload;
    function Area: Double;
    property Count: Integer read FCount write SetCount;
    property Loose: Integer;
  end;

implementation

procedure TBar.SetCount(Value: Integer); begin end;
procedure TBar.Draw; begin end;
procedure TBar.Draw(Scale: Double); begin end;
function TBar.Area: Double; begin Result := 0; end;
procedure IShapePaint; begin end;

end.
)";

// Opens a model over a unit written to the test's own folder. The nodes that tests take from it
// are plain pointers, so the model must be kept in a variable for as long as they are used.
class PascalParserNodesTest : public ExplorerTestBase {
protected:
    // The model over the unit, parsed; its root generated.
    IPtr<TUnitInfoModel> Open(const QString& Text)
    {
        // The file must be there before Parse. Each call writes the same nodes.pas and makes a new
        // model, so a second Open shows the unit under the options set by then.
        FPath = WriteUnit(QStringLiteral("nodes.pas"), Text);
        IPtr<TUnitInfoModel> m(new TUnitInfoModel);
        m->NewModule(MakeModule(FPath));
        m->Parse();
        // The parse thread may still be working, so the model is handed out only once it is idle.
        EXPECT_TRUE(Pasmgr::ParseThread().WaitIdle(10000));
        return m;
    }
    QString FPath;
};

} // namespace

TEST_F(PascalParserNodesTest, ShowsDeclarationsWithAndWithoutSyntax)
{
    const auto m = Open(QString::fromUtf8(kNodesUnit));
    PNode* root = m->RootNode();
    EXPECT_EQ(root->GetString(), QStringLiteral("Unit Nodes"));
    EXPECT_EQ(ChildTexts(root), (QStringList{"Classes", "Interfaces", "Procedures", "Uses"}));
    // Only the free routine is listed. The bodies of TBar's methods in the implementation do not
    // count as procedures of the unit.
    EXPECT_EQ(ChildTexts(Path(root, {"Procedures"})), QStringList{"IShapePaint"});
    // A type without a stated ancestor shows the implied one: TObject for TFoo, IInterface for
    // IShape. For TBar only the class ancestor is in the caption; its interface IShape has a group
    // of its own.
    EXPECT_EQ(ChildTexts(Path(root, {"Classes"})), (QStringList{"TBar(TPersistent)", "TFoo(TObject)"}));
    EXPECT_EQ(ChildTexts(Path(root, {"Interfaces"})), (QStringList{"ILine(IShape)", "IShape(IInterface)"}));
    PNode* pub = Path(root, {"Classes", "TBar(TPersistent)", "Public"});
    EXPECT_EQ(ChildTexts(Path(pub, {"Methods"})), (QStringList{"Area: Double", "Draw"}));
    EXPECT_EQ(ChildTexts(Path(pub, {"Properties"})), (QStringList{"Count: Integer", "Loose: Integer"}));
    // An overloaded method: its bare name, one child per overload.
    EXPECT_EQ(ChildTexts(Path(pub, {"Methods", "Draw"})), (QStringList{"Draw", "Draw(Scale: Double)"}));

    // An options change rebuilds the cache and tells its listeners.
    int modified = 0;
    // The handler captures a local by reference, so it must be removed by its cookie before the
    // test ends.
    const int cookie = OptionCache().EvModified.Add([&](TOptionCache* Sender) {
        EXPECT_EQ(Sender, &OptionCache());
        ++modified;
    });
    ModExplorerOpts()->SetBool(QStringLiteral("DeclarationSyntax"), false);
    OptionCache().EvModified.Remove(cookie);
    // One option set gives exactly one notice.
    EXPECT_EQ(modified, 1);
    EXPECT_TRUE(OptionCache().IsListening());
    EXPECT_FALSE(OptionCache().DeclarationSyntax());
    // There is no new Parse in between. The nodes fetched before the change, pub among them, now
    // give the short captions.
    EXPECT_EQ(ChildTexts(Path(root, {"Classes"})), (QStringList{"TBar", "TFoo"}));
    EXPECT_EQ(ChildTexts(Path(pub, {"Methods"})), (QStringList{"Area", "Draw"}));
    // Without the parameters both overloads read the same, but each keeps its own child.
    EXPECT_EQ(ChildTexts(Path(pub, {"Methods", "Draw"})), (QStringList{"Draw", "Draw"}));
    EXPECT_EQ(ChildTexts(Path(pub, {"Properties"})), (QStringList{"Count", "Loose"}));
    EXPECT_EQ(ChildTexts(Path(root, {"Uses", "Interface"})), QStringList{"Classes"});
}

TEST_F(PascalParserNodesTest, GroupsMembersByVisibility)
{
    const auto m = Open(QString::fromUtf8(kNodesUnit));
    PNode* bar = Path(m->RootNode(), {"Classes", "TBar(TPersistent)"});
    // Groups follow the category order text; empty groups are dropped.
    EXPECT_EQ(ChildTexts(bar), (QStringList{"Interfaces", "Private", "Protected", "Public", "Published"}));
    EXPECT_EQ(ChildTexts(Path(bar, {"Interfaces"})), QStringList{"IShape"});
    // Before any keyword: the field under Published, the nested type under Public.
    EXPECT_EQ(ChildTexts(Path(bar, {"Published"})), QStringList{"Fields"});
    EXPECT_EQ(ChildTexts(Path(bar, {"Published", "Fields"})), QStringList{"FLoose: Integer"});
    EXPECT_EQ(ChildTexts(Path(bar, {"Public", "Types"})), QStringList{"TLooseKind"});
    EXPECT_EQ(ChildTexts(Path(bar, {"Protected"})), (QStringList{"Classes", "Interfaces"}));
    EXPECT_EQ(ChildTexts(Path(bar, {"Private"})), (QStringList{"Fields", "Methods"}));
    // Class names of members, and the field's top: the class's declaration.
    auto* count = dynamic_cast<TPascalFieldSymbolNode*>(Path(bar, {"Private", "Fields", "FCount: Integer"}));
    // The cast also checks the kind of node: a caption alone would not show that a field node was
    // built.
    ASSERT_TRUE(count);
    EXPECT_EQ(count->GetClassName(), QStringLiteral("TBar"));
    EXPECT_EQ(count->GetTop(), 0); // its table belongs to a group, not to the class
    auto* inner = dynamic_cast<TClassSymbolNode*>(Path(bar, {"Protected", "Classes", "TInner(TObject)"}));
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->GetIndex(), 2);

    // Without the visibility switches: the seven tables, no groups.
    for (const char* s :
         {"ShowPrivate", "ShowStrictPrivate", "ShowProtected", "ShowStrictProtected", "ShowPublic", "ShowPublished"})
        ModExplorerOpts()->SetBool(QLatin1String(s), false);
    // The switches are set before this Open, so the new model is built without visibility groups.
    const auto flat = Open(QString::fromUtf8(kNodesUnit));
    PNode* flatBar = Path(flat->RootNode(), {"Classes", "TBar(TPersistent)"});
    // The order here is fixed and not alphabetical. "Interfaces" occurs twice, and Path would take
    // the first of the two.
    EXPECT_EQ(ChildTexts(flatBar),
              (QStringList{"Interfaces", "Fields", "Properties", "Methods", "Classes", "Interfaces", "Types"}));
    auto* field = dynamic_cast<TPascalFieldSymbolNode*>(Path(flatBar, {"Fields", "FCount: Integer"}));
    ASSERT_TRUE(field);
    // With the table directly below the class, the field's top is the character offset of the
    // class's declaration in the source.
    EXPECT_EQ(field->GetTop(), QString::fromUtf8(kNodesUnit).indexOf(u"TBar = class"));
}

TEST_F(PascalParserNodesTest, SortsCategoriesByTheOrderTextWithUnlistedOnesFirst)
{
    ModExplorerOpts()->SetText(QStringLiteral("CategoryOrder"), QStringLiteral("Public;Private;Strict Private"));
    // The number is the place of the name in the order text, counted from 1 and padded to three
    // characters: Private follows the seven characters of "Public;" and gets 8, Strict Private
    // follows fifteen and gets 16. A name not listed gets 0. The padding makes the text sort like
    // the numbers, with "  8" before " 16".
    EXPECT_EQ(OptionCache().SortString(sPublished), QChar(0xFF) + QStringLiteral("  0Published"));
    EXPECT_EQ(OptionCache().SortString(sPrivate), QChar(0xFF) + QStringLiteral("  8Private"));
    EXPECT_EQ(OptionCache().SortString(sStrictPrivate), QChar(0xFF) + QStringLiteral(" 16Strict Private"));
    const auto m = Open(QString::fromUtf8(kNodesUnit));
    PNode* bar = Path(m->RootNode(), {"Classes", "TBar(TPersistent)"});
    // Protected and Published are both unlisted, so both have 0 and the name decides between them.
    // Public with 1 and Private with 8 follow.
    EXPECT_EQ(ChildTexts(bar), (QStringList{"Interfaces", "Protected", "Published", "Public", "Private"}));
    // Category options: prefix + "Visible" and prefix + "Expand".
    EXPECT_EQ(OptionCache().PrefixFor(sVariables), QStringLiteral("Variables"));
    // A category without a prefix of its own uses its name.
    EXPECT_EQ(OptionCache().PrefixFor(QStringLiteral("Other")), QStringLiteral("Other"));
    // The key is the category's name with its space, followed by the suffix.
    ModExplorerOpts()->SetBool(QStringLiteral("Strict PrivateVisible"), false);
    ModExplorerOpts()->SetBool(QStringLiteral("ProtectedVisible"), false);
    ModExplorerOpts()->SetBool(QStringLiteral("PublicExpand"), true);
    EXPECT_FALSE(OptionCache().IsVisible(sStrictPrivate));
    EXPECT_TRUE(OptionCache().IsVisible(sPrivate));
    const auto again = Open(QString::fromUtf8(kNodesUnit));
    PNode* bar2 = Path(again->RootNode(), {"Classes", "TBar(TPersistent)"});
    // Protected has members but is hidden by its option, so the whole group is left out.
    EXPECT_EQ(ChildTexts(bar2), (QStringList{"Interfaces", "Published", "Public", "Private"}));
    EXPECT_TRUE(bar2->GetExpanded());
    EXPECT_TRUE(Path(bar2, {"Public"})->GetExpanded());
    EXPECT_FALSE(Path(bar2, {"Private"})->GetExpanded());
}

TEST_F(PascalParserNodesTest, AnIncompletePropertyBecomesCompleteAndReportsTheChange)
{
    const QString text = QString::fromUtf8(kNodesUnit);
    const auto m = Open(text);
    // This group node is fetched once and used again after the second parse, which works only
    // because a refresh keeps the nodes that still apply.
    PNode* props = Path(m->RootNode(), {"Classes", "TBar(TPersistent)", "Public", "Properties"});
    auto* loose = dynamic_cast<TPropertySymbolNode*>(Path(props, {"Loose: Integer"}));
    auto* count = dynamic_cast<TPropertySymbolNode*>(Path(props, {"Count: Integer"}));
    ASSERT_TRUE(loose && count);
    // Loose has neither a read nor a write part and counts as incomplete; Count has both.
    EXPECT_TRUE(loose->GetIncomplete(loose->Symbol()));
    EXPECT_FALSE(count->GetIncomplete(count->Symbol()));
    IPtr<TRecordingListener> events(new TRecordingListener);
    // The listener is added after the first parse, so it records the refresh alone. The test keeps
    // its own reference in events to read the record afterwards.
    m->AddModelListener(IPtr<IGraphModelListener>(events.get()));
    WriteUnit(QStringLiteral("nodes.pas"),
              QString(text).replace(QStringLiteral("property Loose: Integer;"),
                                    QStringLiteral("property Loose: Integer read FCount;")));
    // No WaitIdle follows: the checks below count on the refresh being done when Parse returns.
    m->Parse();
    // The same node object, now complete, reported changed.
    EXPECT_EQ(Path(props, {"Loose: Integer"}), loose);
    EXPECT_FALSE(loose->GetIncomplete(loose->Symbol()));
    EXPECT_TRUE(events->Changed(loose));
    EXPECT_FALSE(events->Changed(count));
    // The whole refresh is bracketed by a single begin and end, however many nodes it touches.
    EXPECT_EQ(events->Begins, 1);
    EXPECT_EQ(events->Ends, 1);
}

TEST_F(PascalParserNodesTest, TheUnitNodeRefreshesInPlace)
{
    const QString text = QString::fromUtf8(kNodesUnit);
    const auto m = Open(text);
    PNode* classes = Path(m->RootNode(), {"Classes"});
    PNode* foo = Path(classes, {"TFoo(TObject)"});
    IPtr<TRecordingListener> events(new TRecordingListener);
    m->AddModelListener(IPtr<IGraphModelListener>(events.get()));
    // Three changes in one refresh: TFoo gets an ancestor, the unit a new name, and ILine goes.
    // The replacements work on a copy, so the original text stays as it was.
    WriteUnit(QStringLiteral("nodes.pas"),
              QString(text)
                  .replace(QStringLiteral("TFoo = class\n"), QStringLiteral("TFoo = class(TComponent)\n"))
                  .replace(QStringLiteral("unit Nodes;"), QStringLiteral("unit Nodes2;"))
                  .replace(QStringLiteral("  ILine = interface(IShape)\n  end;\n"), QString()));
    m->Parse();
    EXPECT_EQ(m->RootNode()->GetString(), QStringLiteral("Unit Nodes2"));
    EXPECT_TRUE(events->Changed(m->RootNode()));
    // TFoo keeps its node although its caption changed, so a refresh does not tell nodes apart by
    // caption. Pointers to a surviving node stay good.
    EXPECT_EQ(Path(m->RootNode(), {"Classes", "TFoo(TComponent)"}), foo);
    EXPECT_TRUE(events->Changed(foo));
    EXPECT_EQ(ChildTexts(Path(m->RootNode(), {"Interfaces"})), QStringList{"IShape(IInterface)"});
    // Only ILine was taken out. A second removal would mean that a changed node had been replaced
    // instead of updated.
    EXPECT_EQ(events->Count(gmeRemoved), 1);
}
