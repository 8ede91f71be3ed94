// Tests of the coclass experts that the updater consults: the Active
// Server Object, the ActiveX control forwarding to its loom control, the
// ActiveForm forwarding to its form, the remote data module's getters.
#include "CoClassUpdaterFixture.h"

// Checks the expert twice: called directly, where ConnectToClass and GenMethod can be seen one at
// a time, and then through update(), where the registered expert has to be found by the updater
// itself.
TEST_F(CoClassUpdaterTest, ActiveServerObjectExpert)
{
    open(QStringLiteral("Page"));
    TTypeLibInterface* intf = library()->FindInterface(QStringLiteral("IPage"));
    // The parameter name matters: the generated body passes it on by that name in the inherited
    // call, so it reappears in the expected text below.
    addMember(intf, QStringLiteral("OnStartPage"), TInvokeKind::Func,
              {param(QStringLiteral("AScriptingContext"), vtcUnknown)});
    addMember(intf, QStringLiteral("OnEndPage"), TInvokeKind::Func);
    const QString path = file(QStringLiteral("Page1.pas"));
    writeAll(path,
             QStringLiteral("unit Page1;\n\ninterface\n\nuses\n  ComObj, ASPTypeLibrary, Server1_TLB;\n\ntype\n"
                            "  TPage = class(TASPObject, IPage)\n  protected\n  end;\n\nimplementation\n\nend.\n"));
    // The expert keeps only a raw pointer to this manager, so the manager is declared first and
    // outlives it.
    TPascalClassManager manager(path);
    TActiveServerPageExpert expert(&manager);
    expert.Project = project_;
    auto pos = manager.ClassPos(QStringLiteral("TPage"));
    ASSERT_TRUE(pos);
    EXPECT_TRUE(expert.ConnectToClass(*pos));
    // A marker rather than an empty string: the comparison below then shows that GenMethod
    // replaces the text it is given instead of adding to it. The second call starts from the first
    // one's result for the same reason.
    QString body = QStringLiteral("x");
    expert.GenMethod(intf->Members[1], body);
    EXPECT_EQ(body, QStringLiteral("begin\r\n  inherited OnEndPage;\r\nend;\r\n"));
    // With this mapping the body must answer a result code itself: S_OK is set before the
    // inherited call, and an exception that escapes the call is turned into E_UNEXPECTED.
    SetSafeCallMapping(2);
    expert.GenMethod(intf->Members[0], body);
    EXPECT_EQ(body, QStringLiteral(
                        "begin\r\n  try\r\n    Result := S_OK;\r\n    inherited OnStartPage(AScriptingContext);\r\n"
                        "  except\r\n    Result := E_UNEXPECTED;\r\n  end;\r\nend;\r\n"));
    // Back to the plain form, because the text expected from update() at the end has no try block
    // around the inherited call.
    SetSafeCallMapping(0);
    // A third member: not an Active Server Object this expert handles.
    addMember(intf, QStringLiteral("Extra"), TInvokeKind::Func);
    // The class and its position are the same as in the successful call above; only the library
    // differs. The answer therefore depends on the interface's current members and not just on the
    // ancestor TASPObject.
    EXPECT_FALSE(expert.ConnectToClass(*pos));
    // Through the updater (the package's start-up registered the expert).
    intf->Members.removeLast();
    EXPECT_EQ(CoClassExpertCount(), 4); // ActiveX control, ActiveForm, remote data module, Active Server Object
    const QString text = update(path);
    comtest::expectParses(text, QStringLiteral("Page1"));
    EXPECT_TRUE(text.contains(QStringLiteral("procedure TPage.OnEndPage;\r\nbegin\r\n  inherited OnEndPage;\r\nend;")))
        << qPrintable(text);
}

namespace {

// Stands in for the control's unit, written as StdCtrls.pas for the Pascal compiler to read. Its
// members cover the different conversions: Caption needs none, Color is cast by type name,
// Alignment and Kind are enumerations, and OnKeyPress has a var parameter that the COM event
// declares with another type.
const char* const kLoomStub = R"(unit StdCtrls;

interface

type
  TColor = Integer;
  TAlignment = (taLeftJustify, taRightJustify, taCenter);
  TNotifyEvent = procedure(Sender: TObject) of object;
  TKeyPressEvent = procedure(Sender: TObject; var Key: Char) of object;
  TWinControl = class
  end;
  TButton = class(TWinControl)
  private
    FCaption: string;
    FColor: TColor;
    FAlignment: TAlignment;
  public
    procedure Click;
    function Measure(Width: Integer): Integer;
    procedure AlignTo(How: TAlignment);
    function Placement: TAlignment;
  published
    property Caption: string read FCaption write FCaption;
    property Color: TColor read FColor write FColor;
    property Alignment: TAlignment read FAlignment write FAlignment;
    property Kind: TAlignment read FAlignment write FAlignment;
    property OnClick: TNotifyEvent read FOnClick write FOnClick;
    property OnKeyPress: TKeyPressEvent read FOnKeyPress write FOnKeyPress;
  end;

implementation

procedure TButton.Click;
begin
end;

function TButton.Measure(Width: Integer): Integer;
begin
  Result := Width;
end;

procedure TButton.AlignTo(How: TAlignment);
begin
end;

function TButton.Placement: TAlignment;
begin
  Result := taCenter;
end;

end.
)";

// The implementation unit before the update. The type of the FOrnithControl field names the
// control class to forward to, and InitializeControl already exists so that the event wiring has a
// method to go into.
const char* const kButtonUnit = R"(unit ButtonImpl;

interface

uses
  ComObj, AxCtrls, StdCtrls, Server1_TLB;

type
  TButtonX = class(TActiveXControl, IButtonX)
  private
    FOrnithControl: TButton;
  protected
    procedure InitializeControl; override;
  end;

implementation

procedure TButtonX.InitializeControl;
begin
  FOrnithControl := Control as TButton;
end;

end.
)";

// Follows one control through the whole update: members are added to the library, the expert looks
// up their counterparts in the stub, and the resulting unit is compared as a whole and then rule
// by rule.
TEST_F(CoClassUpdaterTest, ActiveXControlForwardsToTheLoomControl)
{
    // The expert finds the control's class through the project's Pascal compiler; without a
    // registered compiler the lookup answers null and nothing could be forwarded.
    RegisterPascalCompilerTrait(QStringLiteral("Ornith.Personality"));
    kx::registerComponentClass({QStringLiteral("TButton"), QStringLiteral("StdCtrls"), QStringLiteral("TControl")});
    open(QStringLiteral("ButtonX"));
    TTypeLibInterface* intf = library()->FindInterface(QStringLiteral("IButtonX"));
    TTypeLibParameter oleColor = param(QStringLiteral("Value"), vtcUserDefined);
    oleColor.TypeName = QStringLiteral("OLE_COLOR");
    TTypeLibParameter oleAlign = param(QStringLiteral("Value"), vtcUserDefined, pfOut | pfRetval);
    oleAlign.TypeName = QStringLiteral("TxAlignment");
    // The generated code converts between TxAlignment and TAlignment by casts, not by value names,
    // so the values are listed in the same order as in the stub: left, right, center.
    TTypeLibEnum* alignment = library()->AddEnum(QStringLiteral("TxAlignment"));
    for (const char* v : {"taxLeft", "taxRight", "taxCenter"}) alignment->AddValue(QString::fromLatin1(v));
    // Each role needs its own copy because Flags decides what a parameter becomes: out and retval
    // together make it the function's result, while pfIn leaves it in the parameter list. Changing
    // oleAlign itself would spoil the getters that use it below.
    TTypeLibParameter oleAlignIn = oleAlign;
    oleAlignIn.Flags = pfIn;
    TTypeLibParameter how = oleAlignIn;
    how.Name = QStringLiteral("How");
    TTypeLibParameter oleColorOut = oleColor;
    oleColorOut.Flags = pfOut | pfRetval;
    addMember(intf, QStringLiteral("Caption"), TInvokeKind::PropertyGet,
              {param(QStringLiteral("Value"), vtcBStr, pfOut | pfRetval)});
    addMember(intf, QStringLiteral("Color"), TInvokeKind::PropertyGet, {oleColorOut});
    addMember(intf, QStringLiteral("Color"), TInvokeKind::PropertyPut, {oleColor});
    addMember(intf, QStringLiteral("Alignment"), TInvokeKind::PropertyGet, {oleAlign});
    addMember(intf, QStringLiteral("Alignment"), TInvokeKind::PropertyPut, {oleAlignIn});
    TTypeLibParameter oleKind = oleAlign;
    oleKind.TypeName = QStringLiteral("TxKind"); // not an enumeration of the library
    addMember(intf, QStringLiteral("Kind"), TInvokeKind::PropertyGet, {oleKind});
    addMember(intf, QStringLiteral("AlignTo"), TInvokeKind::Func, {how});
    addMember(intf, QStringLiteral("Placement"), TInvokeKind::Func, {oleAlign});
    addMember(intf, QStringLiteral("Click"), TInvokeKind::Func);
    // Two library parameters but one Pascal parameter: Value is the retval and becomes the Integer
    // result, so the call forwards Width alone.
    addMember(intf, QStringLiteral("Measure"), TInvokeKind::Func,
              {param(QStringLiteral("Width"), vtcInt), param(QStringLiteral("Value"), vtcInt, pfOut | pfRetval)});
    // The stub's TButton has no AboutBox. The body expected for this member calls ShowButtonXAbout
    // and does not go through FOrnithControl.
    addMember(intf, QStringLiteral("AboutBox"), TInvokeKind::Func).MemberId = -552;
    TTypeLibInterface* events = library()->FindInterface(QStringLiteral("IButtonXEvents"));
    addMember(events, QStringLiteral("OnClick"), TInvokeKind::Func);
    // In COM the key is a Smallint passed both ways, while the stub's event has a var Char, so the
    // handler cannot hand its own parameter on and needs a temporary variable.
    addMember(events, QStringLiteral("OnKeyPress"), TInvokeKind::Func,
              {param(QStringLiteral("Key"), vtcSmallint, pfIn | pfOut)});
    addMember(events, QStringLiteral("OnNothing"), TInvokeKind::Func); // no such Loom event: left out
    writeAll(file(QStringLiteral("StdCtrls.pas")), QString::fromUtf8(kLoomStub));
    const QString path = file(QStringLiteral("ButtonImpl.pas"));
    writeAll(path, QString::fromUtf8(kButtonUnit));
    const QString text = update(path);
    // The golden file fixes the complete text; the checks after it each name one rule, so that a
    // failure tells which conversion changed.
    comtest::expectGolden(QStringLiteral("activex_button.pas"), text);
    comtest::expectParses(text, QStringLiteral("ButtonImpl"));
    EXPECT_TRUE(text.contains(QStringLiteral("  Result := FOrnithControl.Caption;\r\n"))) << qPrintable(text);
    // The cast follows the direction of the value: the getter casts the control's TColor to
    // OLE_COLOR, and the setter casts Value back to TColor.
    EXPECT_TRUE(text.contains(QStringLiteral("  Result := OLE_COLOR(FOrnithControl.Color);\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("  FOrnithControl.Color := TColor(Value);\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("  Result := Ord(FOrnithControl.Alignment);\r\n")));
    // Enumerations of the library: cast both ways; another user-defined type keeps the empty body.
    EXPECT_TRUE(text.contains(QStringLiteral("function TButtonX.Get_Kind: TxKind;\r\nbegin\r\n\r\nend;")));
    EXPECT_TRUE(text.contains(QStringLiteral("  FOrnithControl.Alignment := TAlignment(Value);\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("begin\r\n  FOrnithControl.AlignTo(TAlignment(How));\r\nend;")))
        << qPrintable(text);
    // A method that returns a library enumeration casts to the enumeration's name, whereas the
    // Alignment getter above uses Ord. The line also starts with one space instead of two, so the
    // two bodies cannot share an expected string.
    EXPECT_TRUE(text.contains(QStringLiteral("begin\r\n Result := TxAlignment(FOrnithControl.Placement);\r\nend;")));
    EXPECT_TRUE(text.contains(QStringLiteral("  FOrnithControl.Click;\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("  Result := FOrnithControl.Measure(Width);\r\n"))); // Self left out
    EXPECT_TRUE(text.contains(QStringLiteral("  ShowButtonXAbout;\r\n")));
    // Events: handlers that fire the COM event, wired in InitializeControl.
    EXPECT_TRUE(text.contains(QStringLiteral("procedure TButtonX.ClickEvent(Sender: TObject);\r\nbegin\r\n"
                                             "  if FEvents <> nil then FEvents.OnClick;\r\nend;")));
    // The key makes a round trip. For 'a', TempKey becomes 97 and is handed to FEvents.OnKeyPress;
    // if the receiver sets it to 0, Key ends as Char(0). Without the last assignment the
    // receiver's change would never reach the control.
    EXPECT_TRUE(text.contains(
        QStringLiteral("procedure TButtonX.KeyPressEvent(Sender: TObject; var Key: Char);\r\nvar\r\n"
                       "  TempKey: Smallint;\r\nbegin\r\n  TempKey := Smallint(Key);\r\n"
                       "  if FEvents <> nil then FEvents.OnKeyPress(TempKey);\r\n  Key := Char(TempKey);\r\nend;")));
    // Lines put in by the update end in CR LF while the unit's own lines keep their bare LF, so
    // the expected string shows exactly which lines were added to the existing method.
    EXPECT_TRUE(text.contains(QStringLiteral(
        "begin\n  FOrnithControl.OnClick := ClickEvent;\r\n  FOrnithControl.OnKeyPress := KeyPressEvent;\r\n"
        "  FOrnithControl := Control as TButton;\nend;")));
    // The bare word catches every trace at once: a handler declaration, its body and a wiring line
    // would all contain it.
    EXPECT_FALSE(text.contains(QStringLiteral("Nothing")));
}

// The unit, the library and the stub stay the same throughout; only the component registration
// changes, so each answer can be put down to the registration alone.
TEST_F(CoClassUpdaterTest, ActiveXControlExpertNeedsTheClassRegisteredAsAControl)
{
    RegisterPascalCompilerTrait(QStringLiteral("Ornith.Personality"));
    open(QStringLiteral("ButtonX"));
    writeAll(file(QStringLiteral("StdCtrls.pas")), QString::fromUtf8(kLoomStub));
    const QString path = file(QStringLiteral("ButtonImpl.pas"));
    writeAll(path, QString::fromUtf8(kButtonUnit));
    TPascalClassManager manager(path);
    const auto pos = manager.ClassPos(QStringLiteral("TButtonX"));
    ASSERT_TRUE(pos);
    // A new expert for every attempt, so that no symbol, compiler or unit list from an earlier one
    // can influence the answer. The dash marks a refusal and cannot be confused with a connection
    // whose unit list is empty.
    const auto connects = [&] {
        TActiveXControlCoClassExpert expert(&manager);
        expert.Project = project_;
        return expert.ConnectToClass(*pos) ? expert.ClassUnits.join(u',') : QStringLiteral("-");
    };
    EXPECT_EQ(connects(), QStringLiteral("-")) << "not registered";
    kx::registerComponentClass({QStringLiteral("TButton"), QStringLiteral("StdCtrls"), QStringLiteral("TFmxObject")});
    EXPECT_EQ(connects(), QStringLiteral("-")) << "registered in another class group";
    // Drops the earlier registration of TButton, so that the one made next is the only one that
    // can decide the result.
    kx::resetPascalHostHooks();
    kx::registerComponentClass({QStringLiteral("TButton"), QStringLiteral("NoSuchUnit"), QStringLiteral("TControl")});
    EXPECT_EQ(connects(), QStringLiteral("-")) << "its unit does not load";
    kx::resetPascalHostHooks();
    // Registered in lower case while the field says TButton: class names are matched without
    // regard to case, as in Pascal. The answer is the unit that the class was registered with.
    kx::registerComponentClass({QStringLiteral("tbutton"), QStringLiteral("StdCtrls"), QStringLiteral("TControl")});
    EXPECT_EQ(connects(), QStringLiteral("StdCtrls"));
}

// The handler and the line that assigns it are separate edits of one change. Were the line made
// without the handler, the unit would refer to a ClickEvent that does not exist.
TEST_F(CoClassUpdaterTest, RejectedEventHandlerLeavesNoWiring)
{
    RegisterPascalCompilerTrait(QStringLiteral("Ornith.Personality"));
    kx::registerComponentClass({QStringLiteral("TButton"), QStringLiteral("StdCtrls"), QStringLiteral("TControl")});
    // The plan has to be shown, since a change can only be rejected in the dialog.
    SetShowUpdatesUI(true);
    open(QStringLiteral("ButtonX"));
    addMember(library()->FindInterface(QStringLiteral("IButtonXEvents")), QStringLiteral("OnClick"), TInvokeKind::Func);
    writeAll(file(QStringLiteral("StdCtrls.pas")), QString::fromUtf8(kLoomStub));
    const QString path = file(QStringLiteral("ButtonImpl.pas"));
    writeAll(path, QString::fromUtf8(kButtonUnit));
    kx::DialogAnswer a;
    bool shown = false;
    // Runs while update() has the dialog open. It unchecks the entry for ClickEvent and records
    // that it was found; without that record the test would also pass if no handler had been
    // planned at all.
    a.onForm = [&shown](QWidget* form) {
        auto* tree = form->findChild<QTreeWidget*>(QStringLiteral("Changes"));
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->text(0).contains(QStringLiteral("ClickEvent"))) {
                tree->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
                shown = true;
            }
    };
    a.press = {QStringLiteral("OKButton")};
    // The answer must be queued before update(), which opens the dialog and returns only after it
    // is closed.
    kx::DialogScript::push(a);
    const QString text = update(path);
    comtest::expectParses(text, QStringLiteral("ButtonImpl"));
    EXPECT_TRUE(shown) << "the handler's change was planned";
    // Shows that OK carried out the rest of the plan. Had the whole plan been dropped, the next
    // check would hold for the wrong reason.
    EXPECT_TRUE(text.contains(QStringLiteral("StdLoom"))); // the accepted change is made
    // Covers the declaration, the body and the assignment in InitializeControl, because all three
    // contain the handler's name.
    EXPECT_FALSE(text.contains(QStringLiteral("ClickEvent"))) << qPrintable(text);
}

} // namespace

namespace {

// The ancestor whose members an ActiveForm forwards to. One property and one event are enough to
// see a getter and a wired handler.
const char* const kAxCtrlsStub = R"(unit Loom.AxCtrls;

interface

type
  TNotifyEvent = procedure(Sender: TObject) of object;
  TActiveForm = class
  private
    FCaption: string;
    FOnClick: TNotifyEvent;
  published
    property Caption: string read FCaption write FCaption;
    property OnClick: TNotifyEvent read FOnClick write FOnClick;
  end;

implementation

end.
)";

// Updates the same unit three times, changing only what the form designer holds: no form, a form
// of the wrong ancestry, and an ActiveForm. Only the last may change the generated bodies.
TEST_F(CoClassUpdaterTest, ActiveFormForwardsToItsFormWhenTheDesignerHasIt)
{
    RegisterPascalCompilerTrait(QStringLiteral("Ornith.Personality"));
    const QString path = file(QStringLiteral("AF.pas"));
    // The starting unit is a golden file from the folder named by KX_COM_GOLDEN, read once and
    // written back unchanged before each update.
    const QString created =
        readAll(QDir(qEnvironmentVariable("KX_COM_GOLDEN")).filePath(QStringLiteral("activeform.pas")));
    // Sets up the library and the unit anew, because update() works on both and leftovers from the
    // previous case would make the results impossible to compare.
    const auto prepare = [&] {
        open(QStringLiteral("MyForm"));
        addMember(library()->FindInterface(QStringLiteral("IMyForm")), QStringLiteral("Caption"),
                  TInvokeKind::PropertyGet, {param(QStringLiteral("Value"), vtcBStr, pfOut | pfRetval)});
        addMember(library()->FindInterface(QStringLiteral("IMyFormEvents")), QStringLiteral("OnClick"),
                  TInvokeKind::Func);
        writeAll(path, created);
    };
    writeAll(file(QStringLiteral("Loom.AxCtrls.pas")), QString::fromUtf8(kAxCtrlsStub));
    // Without the form in the designer: no expert, the default bodies.
    prepare();
    QString text = update(path);
    EXPECT_TRUE(text.contains(QStringLiteral("function TMyForm.Get_Caption: WideString;\r\nbegin\r\n\r\nend;")))
        << qPrintable(text);
    EXPECT_FALSE(text.contains(QStringLiteral("ClickEvent")));
    // A form that is no ActiveForm: the same.
    prepare();
    kx::openFormDesigner(path, QStringLiteral("MyForm"), QStringLiteral("TMyForm"), {QStringLiteral("TForm")});
    // Comparing the whole text with the first result is stricter than looking for single lines: a
    // form without TActiveForm among its ancestors must make no difference anywhere.
    EXPECT_EQ(update(path), text);
    // The ActiveForm: forwarded to the form's own members, its events wired in Initialize.
    prepare();
    kx::openFormDesigner(path, QStringLiteral("MyForm"), QStringLiteral("TMyForm"),
                         {QStringLiteral("TActiveForm"), QStringLiteral("TForm")});
    text = update(path);
    comtest::expectGolden(QStringLiteral("activeform_updated.pas"), text);
    comtest::expectParses(text, QStringLiteral("AF"));
    // No FOrnithControl in front, unlike the ActiveX control: the form is itself the control, so
    // its members are named directly.
    EXPECT_TRUE(text.contains(QStringLiteral("begin\r\n  Result := Caption;\r\nend;"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("procedure TMyForm.ClickEvent(Sender: TObject);\r\nbegin\r\n"
                                             "  if FEvents <> nil then FEvents.OnClick;\r\nend;")));
    // The wiring goes into Initialize here, ahead of the inherited call, and not into
    // InitializeControl as for an ActiveX control.
    EXPECT_TRUE(text.contains(QStringLiteral("begin\n  OnClick := ClickEvent;\r\n  inherited Initialize;\nend;")));
    EXPECT_FALSE(text.contains(QStringLiteral("Loom.AxCtrls"))) << "AxCtrls is used already";
    // Its ancestor's unit must load for the expert to connect.
    QFile::remove(file(QStringLiteral("Loom.AxCtrls.pas")));
    // A new manager reads the updated unit. The form is still open in the designer with the right
    // ancestors, which leaves the removed unit as the only cause for a refusal.
    TPascalClassManager manager(path);
    TActiveFormCoClassExpert expert(&manager);
    expert.Project = project_;
    EXPECT_FALSE(expert.ConnectToClass(*manager.ClassPos(QStringLiteral("TMyForm"))));
}

TEST_F(CoClassUpdaterTest, RemoteDataModuleGettersAnswerTheProviderOfTheirComponent)
{
    open(QStringLiteral("DataSrv"));
    TTypeLibParameter server = param(QStringLiteral("Value"), vtcUnknown, pfOut | pfRetval);
    server.TypeName = QStringLiteral("IAppServer");
    TTypeLibInterface* intf = library()->FindInterface(QStringLiteral("IDataSrv"));
    addMember(intf, QStringLiteral("Orders"), TInvokeKind::PropertyGet, {server});
    addMember(intf, QStringLiteral("Customers"), TInvokeKind::PropertyGet, {server});
    // Added under one name and renamed through the returned reference, so the library holds a
    // method Refresh(Id) next to the two getters. It is no property getter and must keep the empty
    // body.
    addMember(intf, QStringLiteral("Orders"), TInvokeKind::Func, {param(QStringLiteral("Id"), vtcInt)}).Name =
        QStringLiteral("Refresh");
    const QString path = file(QStringLiteral("DataSrv1.pas"));
    writeAll(path,
             QStringLiteral(
                 "unit DataSrv1;\n\ninterface\n\nuses\n  Classes, DataBkr, Server1_TLB;\n\ntype\n"
                 "  TDataSrv = class(TRemoteDataModule, IDataSrv)\n  protected\n  end;\n\nimplementation\n\nend.\n"));
    TPascalClassManager manager(path);
    const auto pos = manager.ClassPos(QStringLiteral("TDataSrv"));
    ASSERT_TRUE(pos);
    // Closes the previous form first, so that each attempt sees only the ancestors it names; an
    // empty list stands for a module without a form. Project is not set, since the answer depends
    // on the module's form alone.
    const auto connects = [&](const QStringList& Ancestors) {
        kx::closeFormDesigners();
        if (!Ancestors.isEmpty())
            kx::openFormDesigner(path, QStringLiteral("DataSrv"), QStringLiteral("TDataSrv"), Ancestors);
        TRemoteDataModuleCoClassExpert expert(&manager);
        return expert.ConnectToClass(*pos);
    };
    EXPECT_FALSE(connects({}));
    EXPECT_FALSE(connects({QStringLiteral("TForm")}));
    // TDerived comes first in each list, so the search has to go past the direct class to the
    // later ancestors. The last name is in lower case and must match all the same.
    for (const char* base : {"TRemoteDataModule", "TDataModule", "TCorbaDataModule", "tmtsdatamodule"})
        EXPECT_TRUE(connects({QStringLiteral("TDerived"), QString::fromLatin1(base)})) << base;
    // Through the updater: Orders is a component of the module, Customers is not.
    kx::openFormDesigner(path, QStringLiteral("DataSrv"), QStringLiteral("TDataSrv"),
                         {QStringLiteral("TRemoteDataModule")})
        ->AddComponent(QStringLiteral("Orders"));
    const QString text = update(path);
    comtest::expectParses(text, QStringLiteral("DataSrv1"));
    // The component is found by the property's name: Get_Orders answers Orders.Provider because
    // the form has a component called Orders.
    EXPECT_TRUE(text.contains(
        QStringLiteral("function TDataSrv.Get_Orders: IAppServer;\r\nbegin\r\n  Result := Orders.Provider;\r\nend;")))
        << qPrintable(text);
    // Customers has the same kind and result type as Orders, so the missing component is the only
    // difference, and the default empty body stays.
    EXPECT_TRUE(text.contains(QStringLiteral("function TDataSrv.Get_Customers: IAppServer;\r\nbegin\r\n\r\nend;")));
    EXPECT_TRUE(text.contains(QStringLiteral("procedure TDataSrv.Refresh(Id: Integer);\r\nbegin\r\n\r\nend;")));
}

} // namespace
