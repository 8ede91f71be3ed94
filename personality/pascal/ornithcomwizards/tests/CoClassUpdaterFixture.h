// The coclass updater tests' shared fixture: a server project with a type
// library in a private folder, the creators' automation object unit, file
// helpers, type-library members built here and a unit written by hand.
#pragma once

#include "ComTestSupport.h"

#include "hostcomsupport/Tlbconst.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/FormDesigner.h"
#include "loom/Dialogs.h"
#include "ornithcomwizards/PComMgr.h"
#include "ornithhostcore/PascalHostHooks.h"
#include "ornithhostcore/PascalSymbolCompiler.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace PComMgr;

// A unit written by hand: class TGadget for coclass TGadget, one stdcall method.
inline constexpr const char* kHandUnit = R"(unit Gadget1;

{$mode delphi}

interface

uses
  Server1_TLB;

type
  TGadget = class(TInterfacedObject, IGadget)
  protected
    procedure Bar(const S: WideString); stdcall;
  end;

implementation

procedure TGadget.Bar(const S: WideString);
begin
end;

end.
)";

class CoClassUpdaterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetSafeCallMapping(0);
        SetShowUpdatesUI(false);
        kx::DialogScript::clear();
    }
    void TearDown() override
    {
        kx::DialogScript::clear();
        SetSafeCallMapping(0);
        SetShowUpdatesUI(true);
        SetImplementInheritedMembers(false);
        kx::resetPascalHostHooks();
        kx::closeFormDesigners();
        kx::closeAllEditors();
        comtest::closeProjects();
    }
    QString file(const QString& Name) const { return QDir(dir_.path()).filePath(Name); }
    // The creators' automation object unit for coclass Robot in the project folder.
    QString robotUnit()
    {
        const QString path = file(QStringLiteral("Unit1.pas"));
        writeAll(path, readAll(QDir(qEnvironmentVariable("KX_COM_GOLDEN")).filePath(QStringLiteral("autoobject.pas"))));
        return path;
    }
    TTypeLibrary* library() { return GetTypeLibModule(project_)->Library(); }
    void open(const QString& CoClass) { project_ = comtest::openServerProject(dir_.path(), true, CoClass); }
    // Runs one update of the unit at Path; answers the new text.
    QString update(const QString& Path, TCoClassUpdater* Updater = nullptr)
    {
        TPascalClassManager manager(Path);
        TCoClassUpdater own(&manager);
        TCoClassUpdater& u = Updater ? *Updater : own;
        u.Update(project_);
        return readAll(Path);
    }
    QTemporaryDir dir_;
    IPtr<IOTAProject> project_;

    static QString readAll(const QString& Path)
    {
        QFile f(Path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    static void writeAll(const QString& Path, const QString& Text)
    {
        QFile f(Path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(Text.toUtf8());
    }

    static TTypeLibParameter param(const QString& Name, int VarType, unsigned Flags = pfIn)
    {
        TTypeLibParameter p;
        p.Name = Name;
        p.VarType = VarType;
        p.Flags = Flags;
        return p;
    }

    static TTypeLibMember& addMember(TTypeLibInterface* Intf, const QString& Name, TInvokeKind Kind,
                                     QList<TTypeLibParameter> Params = {}, int Result = vtcEmpty)
    {
        TTypeLibMember& m = Intf->AddMethod(Name, Params);
        m.InvokeKind = Kind;
        m.ResultType = Result;
        if (SafeCallMapping() == 2) m.CallConv = TCallConv::StdCall;
        return m;
    }
};
