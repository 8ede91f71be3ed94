// The fixture of the design-root tests: a ZUV form designer with a test
// environment and module, roots opened from form text and closed again.
#pragma once

#include "mdformdesigner/ZuvFormDesigner.h"
#include "mdformdesigner/ZuvRootDesigner.h"
#include "mdformdesigner/ZuvWidgetDesignForm.h"

#include "hostcore/Folders.h"
#include "hostdesign/DesignRegistry.h"
#include "hostdesign/ModuleCreation.h"
#include "loom/Dialogs.h"
#include "rtl/ObjectStream.h"
#include "zuv/Registration.h"
#include "zuv/Shapes.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kxtest/PackageUnits.h"
#include "kxtest/QtPrinters.h"

using namespace ZuvFormDesigner;
using namespace ZuvRootDesigner;

namespace rootfixture {

// Gives the root tests fixed answers from an environment and a module, a configurable form
// creator, and a fixture that ties them to a real designer. SetUp builds the designer over a new
// TTestEnvironment; open() passes form text and the shared module to CreateFromStream, opens the
// root and records it; TearDown closes what was recorded. The clipboard and the dialog script
// outlive a test, so both ends of a test clear them, while the static postDrops count runs on from
// test to test.
class TTestEnvironment : public TInterfacedObject, public IDesignEnvironment {
public:
    KX_INTERFACES(IDesignEnvironment)
    QString GetBackupName(const QString& FileName) override { return FileName + QStringLiteral(".bak"); }
    QPoint GetDefaultPosition() override { return {40, 30}; }
    QRect GetMainWindowRect() override { return {0, 0, 800, 600}; }
    int GetFileAge() override { return 4711; }
    void PostDrop() override { ++postDrops; }
    // Static because the fixture keeps no pointer to the environment it hands to the designer.
    // Nothing here resets it, so compare it with its value before the drop.
    static inline int postDrops = 0;
};

class TTestModule : public TInterfacedObject, public IDesignerModule {
public:
    KX_INTERFACES(IDesignerModule)
    QString GetModuleName() override { return QStringLiteral("Unit1"); }
    TPersistentClass GetClassGroup() override { return nullptr; }
    // Only activations count: Activate(false) leaves the number as it was.
    void Activate(bool Activating) override { activations += Activating ? 1 : 0; }
    void BeforeChange() override { ++changes; }
    void NotifyActivate() override { ++notified; }
    bool IsModified() override { return false; }
    bool Save() override { return true; }
    int activations = 0, changes = 0, notified = 0;
};

// A creator of a new form: its form file (aged or not), its design file,
// or no file at all; or one that fails.
class TFormCreator : public TInterfacedObject, public IOTAModuleCreatorFiles, public IOTACreatorDesignFile {
public:
    KX_INTERFACES(IOTAModuleCreatorFiles, IOTACreatorDesignFile)
    QString GetCreatorType() override { return QStringLiteral("Form"); }
    bool GetExisting() override { return existing; }
    QString GetFileSystem() override { return {}; }
    IPtr<IInterface> GetOwner() override { return {}; }
    bool GetUnnamed() override { return true; }
    QString GetAncestorName() override { return QStringLiteral("TForm"); }
    QString GetImplFileName() override { return {}; }
    QString GetIntfFileName() override { return {}; }
    QString GetFormName() override { return QStringLiteral("Form7"); }
    bool GetMainForm() override { return false; }
    bool GetShowForm() override { return true; }
    bool GetShowSource() override { return true; }
    QString NewImplSource(const QString&, const QString&, const QString&) override { return {}; }
    // The fields decide in a fixed order: fail throws even when formText is set, then an empty
    // formText gives a null file, and only then does age choose the kind of file.
    IPtr<IOTAFile> NewFormFile(const QString&, const QString&) override
    {
        if (fail) throw Exception(QStringLiteral("no template"));
        if (formText.isEmpty()) return {};
        // Zero is an age too: age 0 makes a TAgedFile, while the default -1 goes on to
        // StringToIOTAFile.
        if (age >= 0) return IPtr<IOTAFile>(new TAgedFile(formText, age));
        return StringToIOTAFile(formText);
    }
    IPtr<IOTAFile> NewImplFile(const QString&, const QString&, const QString&) override { return {}; }
    IPtr<IOTAFile> NewIntfSource(const QString&, const QString&, const QString&) override { return {}; }
    void FormCreated(const IPtr<IInterface>&) override {}
    IPtr<IOTAFile> NewDesignFile(const QString&, const QString&) override
    {
        return designText.isEmpty() ? IPtr<IOTAFile>() : StringToIOTAFile(designText);
    }

    // IOTAFile and IOTAFileAge both name their query GetAge: the packed age
    // gets a base of its own.
    struct TPackedAge : IOTAFileAge {
        explicit TPackedAge(int age) : age_(age) {}
        int GetAge() override { return age_; }
        int age_;
    };

    // Each base keeps its own GetAge, so the packed age answers only through IOTAFileAge. One
    // override in this class would have to serve both interfaces.
    class TAgedFile : public TOTAFile, public TPackedAge {
    public:
        KX_INTERFACES(IOTAFile, IOTAFileAge)
        TAgedFile(QString text, int age) : TOTAFile(std::move(text)), TPackedAge(age) {}
    };

    QString formText, designText;
    int age = -1;
    bool existing = false, fail = false;
};

// Holds one visual and one non-visual child. Tests look both up by name and replace 'Main' to make
// a device view, so these strings must stay in step with them.
const QByteArray kFormText =
    "object Form1: TForm\r\n  Caption = 'Main'\r\n  ClientHeight = 300\r\n  ClientWidth = 400\r\n"
    "  object Rectangle1: TRectangle\r\n  end\r\n  object Timer1: TTimer\r\n  end\r\nend\r\n";

struct Fixture : ::testing::Test {
    void SetUp() override
    {
        // Runs before every test, so it has to bear repeated calls in one process.
        RegisterDesigner();
        designer = IPtr<TZuvFormDesigner>(new TZuvFormDesigner(IPtr<IDesignEnvironment>(new TTestEnvironment)));
        module = IPtr<TTestModule>(new TTestModule);
        kx::DialogScript::clear();
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override
    {
        // A test may have closed a recorded root itself, so Close has to bear a second call.
        for (const IPtr<IRoot>& r : opened) r->Close();
        QGuiApplication::clipboard()->clear();
        kx::DialogScript::clear();
    }
    // An open root read from form text.
    IPtr<IRoot> open(const QByteArray& text = kFormText, const QString& file = QStringLiteral("/src/Unit1.zuv"))
    {
        // The last two arguments are empty for a root of its own; a device view gets its master
        // root and its view name there.
        IPtr<IRoot> root = designer->CreateFromStream(IPtr<IInterface>(static_cast<IDesignerModule*>(module.get())),
                                                      file, {}, TDatedStream{text, 17}, {}, {});
        zuv(root).Open();
        // The list holds a second reference: a test that wants the root gone must clear opened as
        // well as close the root. If Open throws, the root is not recorded.
        opened << root;
        return root;
    }
    static TZuvRootDesigner& zuv(const IPtr<IRoot>& root) { return *dynamic_cast<TZuvRootDesigner*>(root.get()); }
    static Zuv::TControl* control(const IPtr<IRoot>& root, const char* name)
    {
        // Null both for an unknown name and for a component that is no control, such as Timer1.
        return dynamic_cast<Zuv::TControl*>(root->GetRootComponent()->FindComponent(QString::fromLatin1(name)));
    }
    static void select(TZuvRootDesigner& r, std::initializer_list<TPersistent*> items)
    {
        // The new list replaces the whole selection, so {} leaves nothing selected.
        IPtr<IDesignerSelections> list(new TDesignerSelections);
        for (TPersistent* p : items) list->Add(p);
        r.SetSelections(list);
    }

    IPtr<TZuvFormDesigner> designer;
    IPtr<TTestModule> module;
    // Declared last and so destroyed first: the roots are released before the module and the
    // designer.
    QList<IPtr<IRoot>> opened;
};

} // namespace rootfixture
