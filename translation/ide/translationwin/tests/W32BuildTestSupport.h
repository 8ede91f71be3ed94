// Shared set-up of the tests of the Win32 personality, its build, the
// wizard's handlers and creator and the end-to-end run (their own test
// program): the package's units initialized once per process (the
// personality's document factory, the registered handlers and creator), a
// private folder per case, rscq found in the build's package folder and a
// clean host afterwards.
#pragma once

#include "translationwin/PolyxW32Personality.h"

#include "hostcore/MessageView.h"
#include "hostcore/ResourceLibraryCompiler.h"
#include "hostdesign/CompilerOptions.h"
#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ProjectDocuments.h"
#include "loom/Dialogs.h"
#include "rtl/StringList.h"
#include "translationkernel/PolyxExeImage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kxtest/PackageUnits.h"
#include "kxtest/QtPrinters.h"

class W32BuildTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        qputenv("KPX_PACKAGE_DIR", qgetenv("KX_BUILD_DIR") + "/bin/packages");
        kx::MessageView().ClearAllMessages();
        kx::clearResourceLibraryCalls();
    }
    void TearDown() override
    {
        kx::closeAllModules();
        kx::closeAllEditors();
        kx::closeAllProjects();
        kx::clearCompiledProjects();
        kx::setBackgroundCompiling(true);
        kx::SetShowToolCommandLines(false);
        kx::resetDefaultProjects();
        kx::DialogScript::clear();
    }
    QString path(const QString& relative) const { return dir_.filePath(relative); }
    static void writeFile(const QString& name, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(name).absolutePath());
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // What a tool printed, or "<failed: ...>" with its errors when it did not
    // end well within a minute.
    static QByteArray toolOutput(const QString& program, const QStringList& args)
    {
        QProcess p;
        p.start(program, args);
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return "<failed: " + p.readAllStandardError() + ">";
        return p.readAllStandardOutput();
    }
    // What our executable resource reader finds in a built module: the text
    // of its string tables and the stream of the form resource `formName`.
    struct ModuleResources {
        QString strings;
        QByteArray form;
    };
    static ModuleResources readModule(const QString& module, const QString& formName = QStringLiteral("TFORM1"))
    {
        ModuleResources r;
        TExeImage image(nullptr, module);
        TResourceList* top = image.Resources();
        for (int i = 0; i < top->Count(); ++i) {
            TResourceItem* type = top->GetResourceItem(i);
            for (int k = 0; k < type->List()->Count(); ++k) {
                TResourceItem* item = type->List()->GetResourceItem(k);
                if (type->Id() == 6) {
                    TStringList lines;
                    item->AssignTo(lines);
                    r.strings += lines.Text();
                } else if (type->Id() == 10 && item->GetName() == formName) {
                    r.form = item->DirectoryData();
                }
            }
        }
        return r;
    }
    // python3-pefile's view of a module's resources: "string <text>" per
    // string of the string tables, "<type> <name> <first 4 bytes>" for the rest.
    static QString pefileListing(const QString& module)
    {
        const QString script = QStringLiteral("import pefile,sys\n"
                                              "pe=pefile.PE(sys.argv[1])\n"
                                              "for t in pe.DIRECTORY_ENTRY_RESOURCE.entries:\n"
                                              "  for n in t.directory.entries:\n"
                                              "    d=n.directory.entries[0].data.struct\n"
                                              "    data=pe.get_data(d.OffsetToData,d.Size)\n"
                                              "    name=str(n.name) if n.name is not None else str(n.id)\n"
                                              "    if t.id==6:\n"
                                              "      i=0\n"
                                              "      while i<len(data):\n"
                                              "        k=int.from_bytes(data[i:i+2],'little'); i+=2\n"
                                              "        if k: print('string', data[i:i+2*k].decode('utf-16-le'))\n"
                                              "        i+=2*k\n"
                                              "    else: print(t.id, name, data[:4].decode('latin-1'))\n");
        return QString::fromUtf8(
            toolOutput(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, module}));
    }
    // The titles of a message group, in order.
    static QStringList groupLines(const QString& group)
    {
        QStringList lines;
        const int id = kx::MessageView().GetMessageGroup(group);
        if (id < 0) return lines;
        for (const kx::HostMessage& m : kx::MessageView().Messages(id)) lines << m.text;
        return lines;
    }

    QTemporaryDir dir_;
};
