// The SOAP server components on the palette and the units their selection
// editors ask for.
#include "webservicehosteditors/SOAPServerReg.h"

#include "hostcore/Registrations.h"
#include "soap/SOAPComponents.h"

#include <gtest/gtest.h>

namespace {

// Registers the server components against a fresh design registry, then checks the palette page
// and the units asked for per component. The units lambda puts one component in a selection, finds
// the selection editors for it and gathers their answers in order. The registry hook has to be in
// place before Register and is released last, after finalization has emptied the page again.
TEST(SOAPServerReg, TheServerComponentsAndTheirUnits)
{
    kx::RegistrationHandle hook = kx::installDesignRegistry();
    SOAPServerReg::Register();
    QStringList names;
    // The comparison below is between lists, so the order of the palette entries counts as well as
    // their names.
    for (const TPaletteEntry& e : PaletteEntries(QStringLiteral("WebServices")))
        names << QString::fromLatin1(e.Class->ClassName);
    EXPECT_EQ(names, (QStringList{QStringLiteral("THTTPSoapDispatcher"), QStringLiteral("TWSDLHTMLPublish"),
                                  QStringLiteral("THTTPSoapPascalInvoker"), QStringLiteral("THTTPSoapCppInvoker")}));

    TComponent root;
    IPtr<IDesigner> designer(new TRootDesigner(&root));
    const auto units = [&](TPersistent* selected) {
        IPtr<IDesignerSelections> sel(new TDesignerSelections);
        sel->Add(selected);
        QStringList r;
        for (const IPtr<ISelectionEditor>& e : GetSelectionEditors(sel, designer))
            e->RequiresUnits([&](const QString& u) { r << u; });
        return r;
    };
    THTTPSoapPascalInvoker invoker(&root);
    TWSDLHTMLPublish publisher(&root);
    THTTPSoapCppInvoker cppInvoker(&root);
    EXPECT_EQ(units(&invoker), (QStringList{QStringLiteral("Soap.InvokeRegistry"), QStringLiteral("Soap.WSDLIntf")}));
    EXPECT_EQ(units(&publisher), (QStringList{QStringLiteral("System.TypInfo"), QStringLiteral("Soap.WebServExp"),
                                              QStringLiteral("Soap.WSDLBind"), QStringLiteral("Xml.XMLSchema")}));
    // The C++ invoker is the counter-example: its selection asks for no units.
    EXPECT_TRUE(units(&cppInvoker).isEmpty());
    SOAPServerReg::finalization();
    EXPECT_TRUE(PaletteEntries(QStringLiteral("WebServices")).isEmpty());
    hook.reset();
}

} // namespace
