// Test helpers of the COM creators: golden files (GUIDs folded to one
// placeholder), the parser's verdict on a generated unit, and a project with
// a type library.
#pragma once

#include "kxtest/PackageUnits.h"
#include "kxtest/QtPrinters.h"

#include "hostdesign/ProjectAPI.h"
#include "hosttypelib/TypeLibrary.h"
#include "ornithhostcore/PascalUnit.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace comtest {

inline QString foldGuids(QString Text)
{
    static const QRegularExpression guid(
        QStringLiteral("\\{[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\}"));
    return Text.replace(guid, QStringLiteral("{GUID}"));
}

// Compares Text (GUIDs folded) with the golden file Name; with
// KX_UPDATE_GOLDEN set the file is written instead.
inline void expectGolden(const QString& Name, const QString& Text)
{
    const QString dir = qEnvironmentVariable("KX_COM_GOLDEN");
    ASSERT_FALSE(dir.isEmpty()) << "KX_COM_GOLDEN is not set";
    const QString path = QDir(dir).filePath(Name);
    const QString folded = foldGuids(Text);
    if (qEnvironmentVariableIsSet("KX_UPDATE_GOLDEN")) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
        f.write(folded.toUtf8());
        return;
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(path);
    EXPECT_EQ(folded, QString::fromUtf8(f.readAll())) << qPrintable(Name);
}

// The parser reads Text as a whole unit (or program or library) named Name.
inline void expectParses(const QString& Text, const QString& Name, TPasModuleKind Kind = TPasModuleKind::Unit)
{
    const TPasUnit u = ParsePascalUnit(Text);
    EXPECT_EQ(u.Kind, Kind) << qPrintable(Text);
    EXPECT_EQ(u.Name, Name);
    EXPECT_EQ(u.UnclosedBlocks, 0) << qPrintable(Text);
    EXPECT_TRUE(u.EndPos.IsValid()) << qPrintable(Text);
    for (const TPasType& t : u.Types) EXPECT_FALSE(t.Unterminated) << qPrintable(t.Name);
}

// An open active project "<Dir>/Server1.oproj"; with a type library that
// holds coclass CoClass (when given) with its default interface
// "I" + CoClass and an events interface.
inline IPtr<IOTAProject> openServerProject(const QString& Dir, bool WithTypeLib, const QString& CoClass = QString())
{
    kx::closeAllProjects();
    kx::clearTypeLibModules();
    auto p = kx::newProject(QDir(Dir).filePath(QStringLiteral("Server1.oproj")));
    kx::openProject(p);
    if (WithTypeLib) {
        TTypeLibrary* lib = GetOrCreateTypeLibModule(p)->Library();
        if (!CoClass.isEmpty()) {
            lib->AddInterface(QStringLiteral("I") + CoClass);
            lib->AddInterface(QStringLiteral("I") + CoClass + QStringLiteral("Events"));
            TTypeLibCoClass* co = lib->AddCoClass(CoClass);
            co->AddImplemented(QStringLiteral("I") + CoClass, ifDefault);
            co->AddImplemented(QStringLiteral("I") + CoClass + QStringLiteral("Events"), ifDefault | ifSource);
        }
        GetTypeLibModule(p)->ClearModified();
    }
    return p;
}

inline void closeProjects()
{
    kx::closeAllProjects();
    kx::clearTypeLibModules();
}

} // namespace comtest
