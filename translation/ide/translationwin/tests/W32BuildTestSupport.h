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
