// The modeling bridge's tests start the package as the host does: the
// stand-in engine ("Vantrel.Studio.Modeling.so" in the tests' bin folder)
// is created through hostdotnet, the main form is created and destroyed,
// and everything the package registered goes again.
#pragma once

#include "modelbridge/CodeFormatServices.h"
#include "modelbridge/Tessaly.h"
#include "modelbridge/TessalyCmds.h"
#include "modelbridge/TessalyReg.h"
#include "modelengine/ModelEngineTest.h"

#include "hostcore/HostEvents.h"
#include "hostdesign/IDEUtils.h"
#include "hostdesign/MainMenu.h"
#include "hostdesign/OptionsDialog.h"
#include "hostdesign/Personalities.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/ToolsAPI.h"
#include "hostdotnet/ManagedAddIns.h"
#include "loom/Shell.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class ModelBridgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kx::resetMainMenu();
        InitPersonalityServices();
        PersonalityServices()->AddPersonality(sOrnithPersonality);
        ASSERT_TRUE(Dir.isValid());
        CodeFormatServices::IDERegister();
        TessalyReg::IDERegister();
        Engine = Supports<IModelEngineTest>(KestrixIDEServices());
        ASSERT_TRUE(Engine) << "the stand-in engine did not load";
        kx::fireMainFormCreated();
    }
    void TearDown() override
    {
        kx::mainFormDestroyed();
        TessalyReg::finalization();
        CodeFormatServices::finalization();
        Engine = nullptr;
        kx::setOptionsDialogRunner(nullptr);
        kx::resetDesignerStates();
        kx::resetDefaultImageIndexes();
        kx::clearShellOpened();
        kx::resetPersonalityServices();
        kx::resetIDEServices();
    }
    // A file of the test's folder with that text.
    QString write(const QString& Name, const QByteArray& Text)
    {
        const QString path = Dir.filePath(Name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Text);
        return path;
    }
    QString diagram(const QString& Name, const QStringList& Elements)
    {
        QByteArray text = "<diagram name=\"" + Name.toUtf8() + "\" kind=\"class\">";
        for (const QString& e : Elements) text += "<element name=\"" + e.toUtf8() + "\"/>";
        return write(Name, text + "</diagram>");
    }
    int count(const QString& Call) const { return int(Engine->Calls().count(Call)); }

    QTemporaryDir Dir;
    IPtr<IModelEngineTest> Engine;
};
