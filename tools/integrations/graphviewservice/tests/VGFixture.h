// A host for the graph service's tests: the package's units started as the
// loader starts them, the commands module made as at main-form creation,
// and the stand-in drawing control loaded through the host's add-in
// loader on request.  Everything goes again after each case.
#pragma once

#include "VGModelDouble.h"

#include "graphcontrol/GraphControlTest.h"
#include "graphviewservice/VisualizationForm.h"
#include "graphviewservice/VisualizationIDE.h"
#include "graphviewservice/VisualizationModule.h"

#include "hostdesign/ToolsAPI.h"
#include "hostdotnet/ManagedAddIns.h"
#include "loom/Dialogs.h"

#include <gtest/gtest.h>

namespace vgtest {

class GraphHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        VisualizationIDE::initialization();
        VisualizationModule::initialization();
        ProductStartup()->MainFormCreated();
        Service = VisualizationIDEService();
    }
    void TearDown() override
    {
        Control = nullptr;
        ControlTest = nullptr;
        VisualizationModule::finalization();
        VisualizationIDE::finalization();
        kx::resetIDEServices();
    }
    // The control, loaded as the graph view loads it, and registered.
    void loadControl(bool Register = true)
    {
        ManagedAddInLoader()->LoadAssembly(QStringLiteral("Vantrel.Studio.Visualization.dll"));
        Control = Supports<ILBDrawing>(KestrixIDEServices());
        ControlTest = Supports<ILBDrawingTest>(Control);
        ASSERT_TRUE(Control && ControlTest);
        if (Register) Service->RegisterDrawingControl(Control);
    }
    // A handler with one module (its current one) over a small graph:
    // nodes 1 and 2, sub-node 3 of node 1, link 4 from 3 to 2.
    IPtr<THandler> handlerWithGraph(const QString& Id)
    {
        IPtr<THandler> h(new THandler(Id));
        IPtr<TModule> m(new TModule);
        TElementData n1;
        n1.name = n1.caption = "Button1";
        TElementData n2;
        n2.name = n2.caption = "Table1";
        TElementData sub;
        sub.kind = TElementData::SubNode;
        sub.caption = "OnClick";
        sub.parent = 1;
        TElementData link;
        link.kind = TElementData::Link;
        link.ends[0] = 1, link.ends[1] = 3, link.ends[2] = 2, link.ends[3] = 2;
        m->M->add(1, n1);
        m->M->add(2, n2);
        m->M->add(3, sub);
        m->M->add(4, link);
        m->M->Props.insert({1, "Name"}, "Button1");
        m->M->Props.insert({2, "Name"}, "Table1");
        h->Modules << m;
        h->Current = IPtr<IVGModule>(m.get());
        return h;
    }
    static TModule* moduleOf(const IPtr<THandler>& H) { return H->Modules.first().get(); }
    static QStringList dialogs()
    {
        QStringList r;
        for (const kx::DialogRecord& d : kx::DialogScript::asked()) r << d.text;
        return r;
    }

    TIDEVisualizationService* Service = nullptr;
    IPtr<ILBDrawing> Control;
    IPtr<ILBDrawingTest> ControlTest;
};

} // namespace vgtest
