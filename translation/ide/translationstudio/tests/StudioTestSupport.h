// Shared set-up of the translationstudio tests: the package's units loaded
// once per process, a private folder per case and a clean host afterwards.
#pragma once

#include "hostcore/PackageLoader.h"
#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ProjectDocuments.h"
#include "rtl/Paths.h"
#include "translationstudio/PolyxTranslatorManager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kxtest/PackageUnits.h"
#include "kxtest/QtPrinters.h"

class StudioTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        kx::closeAllModules();
        kx::closeAllEditors();
        kx::closeAllProjects();
        kx::clearCompiledProjects();
        kx::setBackgroundCompiling(true);
    }
    QString path(const QString& relative) const { return dir_.filePath(relative); }
    // The translation kernel loaded from the build through `loader`, and the
    // translator packages `names` (without ".so") offered in a private
    // translator folder.
    void loadTranslators(kx::PackageLoader& loader, const QStringList& names)
    {
        const QString packages = qEnvironmentVariable("KX_BUILD_DIR") + QStringLiteral("/bin/packages/");
        QString error;
        ASSERT_NE(loader.loadPackage(packages + QStringLiteral("translationkernel.so"), &error), 0u)
            << qUtf8Printable(error);
        QDir().mkpath(path(QStringLiteral("pkgs")));
        for (const QString& name : names)
            ASSERT_TRUE(
                QFile::link(packages + name + QStringLiteral(".so"), path(QStringLiteral("pkgs/%1.so").arg(name))));
        SetPolyxTranslatorFolder(path(QStringLiteral("pkgs")));
    }
    static void writeFile(const QString& name, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(name).absolutePath());
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A new project document (not yet open) in the private folder.
    IPtr<TDocumentProject> makeProject(const QString& relative,
                                       const QString& personality = QStringLiteral("Ornith.Personality"))
    {
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        return kx::newDocumentProject(path(relative), personality);
    }
    static void open(const IPtr<TDocumentProject>& p)
    {
        kx::openProject(IPtr<IOTAProject>(static_cast<IOTAProject*>(p.get())));
    }

    QTemporaryDir dir_;
};
