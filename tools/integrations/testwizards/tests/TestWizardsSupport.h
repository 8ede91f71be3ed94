// Helpers of the unit-test wizards' tests: the fixture folder and golden
// files (KX_TESTWIZARDS_DIR, rewritten with KX_UPDATE_GOLDEN), xmllint, the
// package's units stopped as the loader stops them, and projects that
// offer their unit-test settings through a module handler, as every
// project does once the wizards' project handler is registered.
#pragma once

#include "testwizards/CppParserImporter.h"
#include "testwizards/UnitTestCreators.h"
#include "testwizards/UnitTestUtils.h"

#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ToolsAPI.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <gtest/gtest.h>

#include <optional>

namespace twtest {

inline QString testDir() { return qEnvironmentVariable("KX_TESTWIZARDS_DIR"); }

inline QString fixture(const QString& Name) { return testDir() + QStringLiteral("/fixtures/") + Name; }

inline void expectGolden(const QString& Name, const QString& Text)
{
    ASSERT_FALSE(testDir().isEmpty()) << "KX_TESTWIZARDS_DIR is not set";
    const QString path = testDir() + QStringLiteral("/golden/") + Name;
    if (qEnvironmentVariableIsSet("KX_UPDATE_GOLDEN")) {
        QDir().mkpath(testDir() + QStringLiteral("/golden"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        f.write(Text.toUtf8());
        return;
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_EQ(Text.toStdString(), QString::fromUtf8(f.readAll()).toStdString()) << Name.toStdString();
}

// xmllint's verdict on a file: empty when it is well-formed, else its
// complaint.  Null when xmllint is not installed.
inline std::optional<QString> xmllint(const QString& Path)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (program.isEmpty()) return std::nullopt;
    QProcess p;
    p.start(program, {QStringLiteral("--noout"), QStringLiteral("--nonet"), Path});
    if (!p.waitForFinished(30000)) return QStringLiteral("xmllint did not finish");
    return p.exitCode() == 0 ? QString() : QString::fromLocal8Bit(p.readAllStandardError());
}

// The settings handler every project gets: a project answers
// IOTAUnitTestProjectModule through it.
class TTestProjectModule : public TInterfacedObject, public IOTAUnitTestProjectModule {
public:
    KX_INTERFACES(IOTAUnitTestProjectModule)
    explicit TTestProjectModule(IOTAProject* Project) : project_(Project) {}
    // Settings loaded from the project's node at each call: a settings
    // object holds its project, which holds this handler.
    IPtr<IOTAUnitTestProjectSettings> GetProjectSettings() override
    {
        return UnitTestUtils::CreateProjectSettings(IPtr<IOTAProject>(project_));
    }
    bool GetIsUnitTestProject() override { return !GetProjectSettings()->GetTestFramework().isEmpty(); }

private:
    IOTAProject* project_; // the project holds the handler
};

// Adds the settings handler to a project's module.
inline void attachSettings(const IPtr<IOTAProject>& Project)
{
    if (const auto module = Supports<IOTADocumentModule>(Project))
        module->AddModuleHandler(IPtr<IInterface>(new TTestProjectModule(Project.get())));
}

// The package's units stopped as the loader stops them, and the IDE
// services reset as at shutdown (the engine's add-in goes with them).
inline void stopUnits()
{
    UnitTestCreators::finalization();
    UnitTestUtils::finalization();
    CppParserImporter::finalization();
    kx::resetIDEServices();
}

} // namespace twtest
