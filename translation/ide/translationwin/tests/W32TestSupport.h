// Shared set-up of the translationwin tests that work with projects: a
// private folder per case, a resource-module project of the Win32 kind as
// far as the tests need it, and a clean host afterwards.
#pragma once

#include "translationwin/PolyxW32Container.h"
#include "translationwin/PolyxW32ProjectOptions.h"

#include "translationstudio/PolyxBaseResDLLProject.h"

#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/ProjectAPI.h"
#include "loom/Dialogs.h"
#include "rtl/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kxtest/QtPrinters.h"

// Scripts become "W32RC" entries and forms "W32Form" entries, as the
// personality's project makes them; the options are the Win32 ones.
class TW32TestProject : public TPolyxBaseResDLLProject {
public:
    explicit TW32TestProject(const QString& FileName)
        : TPolyxBaseResDLLProject(FileName, QStringLiteral("W32ResourceDLL.Personality"))
    {}
    TCustomFileEntry* AddFile(const QString& FileName, const QString& ContainerId, bool MarkModified) override
    {
        const QString ext = ExtractFileExt(FileName);
        QString id = ContainerId;
        if (ext.compare(QLatin1String(".rc"), Qt::CaseInsensitive) == 0) id = sW32RCContainerId;
        else if (ext.compare(QLatin1String(".ofm"), Qt::CaseInsensitive) == 0) id = sW32FormContainerId;
        return appendEntry(std::make_unique<TCustomFileEntry>(FileName, id, QString()), MarkModified);
    }

protected:
    IPtr<TPolyxBaseResDLLOptionsInterface> CreateOptions() override
    {
        return IPtr<TPolyxBaseResDLLOptionsInterface>(new TPolyxW32OptionsInterface(this));
    }
};

class W32Test : public ::testing::Test {
protected:
    void TearDown() override
    {
        kx::DialogScript::clear();
        kx::closeAllModules();
        kx::closeAllEditors();
        kx::closeAllProjects();
    }
    QString path(const QString& relative) const { return dir_.filePath(relative); }
    static void writeFile(const QString& name, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(name).absolutePath());
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray readFile(const QString& name)
    {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    IPtr<TW32TestProject> makeProject(const QString& relative)
    {
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        return IPtr<TW32TestProject>(new TW32TestProject(path(relative)));
    }

    QTemporaryDir dir_;
};
