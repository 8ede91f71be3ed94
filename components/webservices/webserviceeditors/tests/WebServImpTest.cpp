// The legacy generator's interface declarations: reserved names renamed
// with a record, overloads, in-out parts, the text of an operation without
// parts, results, HTTP-bound port types left out, and renamed parts
// recorded under their own message; the "Web Services Import" dialog.
#include "webserviceeditors/WSDLImportDlg.h"
#include "webserviceeditors/WebServImp.h"

#include "loom/Dialogs.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

namespace {

using namespace WebServImp;

const char* const kLegacyWsdl =
    "<definitions name='L' targetNamespace='urn:legacy' xmlns='http://schemas.xmlsoap.org/wsdl/'"
    " xmlns:soap='http://schemas.xmlsoap.org/wsdl/soap/' xmlns:http='http://schemas.xmlsoap.org/wsdl/http/'"
    " xmlns:xsd='http://www.w3.org/2001/XMLSchema' xmlns:tns='urn:legacy'>"
    "<message name='BeginIn'><part name='a' type='xsd:string'/></message>"
    "<message name='BeginOut'/>"
    "<message name='EchoIn'><part name='text' type='xsd:string'/></message>"
    "<message name='EchoOut'><part name='return' type='xsd:string'/></message>"
    "<message name='Echo2In'><part name='n' type='xsd:int'/></message>"
    "<message name='SwapIn'><part name='value' type='xsd:int'/><part name='type' type='xsd:string'/></message>"
    "<message name='SwapOut'><part name='value' type='xsd:int'/><part name='extra' type='xsd:double'/></message>"
    "<portType name='Svc'>"
    "<operation name='begin'><input message='tns:BeginIn'/><output message='tns:BeginOut'/></operation>"
    "<operation name='Echo'><input message='tns:EchoIn'/><output message='tns:EchoOut'/></operation>"
    "<operation name='Echo'><input message='tns:Echo2In'/></operation>"
    "<operation name='Ping'/>"
    "<operation name='Swap'><input message='tns:SwapIn'/><output message='tns:SwapOut'/></operation>"
    "</portType>"
    "<portType name='HttpSvc'><operation name='Get'/></portType>"
    "<binding name='SvcBinding' type='tns:Svc'><soap:binding style='rpc' transport='http://schemas.xmlsoap.org/soap/http'/></binding>"
    "<binding name='HttpBinding' type='tns:HttpSvc'><http:binding verb='GET'/></binding>"
    "</definitions>";

TEST(WebServImp, InterfacesArgumentsAndRenamingRecords)
{
    soap::TWSDLItems items;
    items.LoadFromData(kLegacyWsdl, QStringLiteral("legacy.wsdl"));
    TWebServImp imp;
    QStringList list;
    imp.GetPascalInterface(items, list);
    ASSERT_EQ(list.size(), 8) << list.join('\n').toStdString();
    EXPECT_EQ(list[0], QStringLiteral("  Svc = interface(IInvokable)"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^    \\['\\{[0-9A-F-]{36}\\}'\\]$")).match(list[1]).hasMatch()) << list[1].toStdString();
    EXPECT_EQ(list[2], QStringLiteral("    procedure begin_(const a: string);  stdcall;"));
    EXPECT_EQ(list[3], QStringLiteral("    function Echo(const text: string): string;  stdcall; overload;"));
    EXPECT_EQ(list[4], QStringLiteral("    procedure Echo(const n: Integer);  stdcall; overload;"));
    EXPECT_EQ(list[5], QStringLiteral("    procedure Ping;  stdcall;"));
    EXPECT_EQ(list[6], QStringLiteral("    procedure Swap(var value: Integer; const type_: string; out extra: Double);  stdcall;"));
    EXPECT_EQ(list[7], QStringLiteral("  end;"));

    // Two renamed names: the operation and a part of the input message.
    const TInterfaceMapArray maps = imp.GetInterfaceMapList();
    ASSERT_EQ(maps.size(), 2);
    EXPECT_EQ(maps[0].ElementType, TWSDLElementType::wetOperation);
    EXPECT_EQ(maps[0].Tns, QStringLiteral("urn:legacy"));
    EXPECT_EQ(maps[0].PortTypeName, QStringLiteral("Svc"));
    EXPECT_EQ(maps[0].OperationName, QStringLiteral("begin"));
    EXPECT_EQ(maps[0].NewName, QStringLiteral("begin_"));
    EXPECT_EQ(maps[1].ElementType, TWSDLElementType::wetPart);
    EXPECT_EQ(maps[1].MessageName, QStringLiteral("SwapIn")) << "recorded under its own message";
    EXPECT_EQ(maps[1].PartName, QStringLiteral("type"));
    EXPECT_EQ(maps[1].NewName, QStringLiteral("type_"));
}

TEST(WebServImp, OneOutAsFunctionAndNames)
{
    soap::TWSDLItems items;
    items.LoadFromData(kLegacyWsdl, QStringLiteral("legacy.wsdl"));
    TWebServImp imp;
    imp.Options << TWSDLImportOption::wiOneOutAsFunction;
    bool hasReturn = false;
    const soap::TWSDLPortTypeOperation swap = items.PortTypes().first().Operations[4];
    EXPECT_EQ(imp.GetPascalArguments(items, swap, hasReturn), QStringLiteral("(var value: Integer; const type_: string): Double; "));
    EXPECT_TRUE(hasReturn);
    const soap::TWSDLPortTypeOperation ping = items.PortTypes().first().Operations[3];
    EXPECT_EQ(imp.GetPascalArguments(items, ping, hasReturn), QStringLiteral("; "));
    EXPECT_FALSE(hasReturn);

    const struct {
        const char* name;
        const char* valid;
    } names[] = {{"plain", "plain"}, {"my-name.x", "my_name_x"}, {"Begin", "Begin_"}, {"stdcall", "stdcall_"}, {"ÄÖ", "__"}};
    for (const auto& n : names) EXPECT_EQ(imp.ValidateName(QString::fromUtf8(n.name)), QString::fromUtf8(n.valid)) << n.name;
    imp.AutoValidate = false;
    EXPECT_EQ(imp.ValidateName(QStringLiteral("my-name")), QStringLiteral("my-name"));
    imp.StringType = QStringLiteral("WideString");
    EXPECT_EQ(imp.GetPascalDataType(QStringLiteral("xsd:string")), QStringLiteral("WideString"));
    EXPECT_EQ(imp.GetPascalDataType(QStringLiteral("xsd:ur-type")), QStringLiteral("Variant"));
    EXPECT_EQ(imp.GetPascalDataType(QStringLiteral("tns:Unknown")), QStringLiteral("Unknown"));
    EXPECT_EQ(imp.GetPascalDataType(QString()), QString());
}

} // namespace

namespace {

// The legacy generator's dialog.
TEST(WSDLImportDlg, GenerateNeedsALocationAndTheBaseClassComesBack)
{
    kx::DialogScript::clear();
    WSDLImportDlg::TWSDLImporter dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Web Services Import"));
    EXPECT_TRUE(dlg.WideStringRB->isChecked());
    EXPECT_TRUE(dlg.FromWSDLRB->isChecked());
    EXPECT_EQ(dlg.Edit1->text(), QStringLiteral("TRemotable"));
    EXPECT_FALSE(dlg.GenerateButton->isEnabled());
    dlg.GenerateButtonClick();
    EXPECT_FALSE(dlg.Generate());

    dlg.Edit1->clear();
    dlg.Edit1Exit();
    EXPECT_EQ(dlg.Edit1->text(), QStringLiteral("TRemotable"));
    dlg.Edit1->setText(QStringLiteral("TMyBase"));
    dlg.Edit1Exit();
    EXPECT_EQ(dlg.Edit1->text(), QStringLiteral("TMyBase"));

    // Browsing: a cancelled dialog changes nothing, a chosen file is the location.
    kx::DialogScript::push(mrCancel);
    dlg.FileOpen1Accept();
    EXPECT_TRUE(dlg.WSDLSource->text().isEmpty());
    kx::DialogScript::pushText(QStringLiteral("/home/u/service.wsdl"));
    dlg.FileOpen1Accept();
    EXPECT_EQ(dlg.WSDLSource->text(), QStringLiteral("/home/u/service.wsdl"));
    EXPECT_TRUE(dlg.GenerateButton->isEnabled());
    EXPECT_EQ(kx::DialogScript::asked().last().filter, QStringLiteral("WSDL Files (*.wsdl)|*.wsdl|XML( *.xml)|*.xml"));
    dlg.WSDLSource->clear();
    EXPECT_FALSE(dlg.GenerateButton->isEnabled());
    dlg.WSDLSource->setText(QStringLiteral("http://h.example/s.wsdl"));
    dlg.GenerateButtonClick();
    EXPECT_TRUE(dlg.Generate());
    EXPECT_EQ(dlg.result(), mrOk);
    kx::DialogScript::clear();
}

} // namespace
