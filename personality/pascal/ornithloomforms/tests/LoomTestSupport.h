// Test helpers of the Loom package: golden files and the parser's verdict
// on generated units (see the COM creators' tests for the same shape).
#pragma once

#include "kxtest/PackageUnits.h"
#include "kxtest/QtPrinters.h"

#include "ornithhostcore/PascalUnit.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace loomtest {

// Compares Text with the golden file Name; with KX_UPDATE_GOLDEN set the
// file is written instead.
inline void expectGolden(const QString& Name, const QString& Text)
{
    const QString dir = qEnvironmentVariable("KX_LOOM_GOLDEN");
    ASSERT_FALSE(dir.isEmpty()) << "KX_LOOM_GOLDEN is not set";
    QFile f(QDir(dir).filePath(Name));
    if (qEnvironmentVariableIsSet("KX_UPDATE_GOLDEN")) {
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(Name);
        f.write(Text.toUtf8());
        return;
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(Name);
    EXPECT_EQ(Text, QString::fromUtf8(f.readAll())) << qPrintable(Name);
}

inline void expectParses(const QString& Text, const QString& Name, TPasModuleKind Kind = TPasModuleKind::Unit)
{
    const TPasUnit u = ParsePascalUnit(Text);
    EXPECT_EQ(u.Kind, Kind) << qPrintable(Text);
    EXPECT_EQ(u.Name, Name);
    EXPECT_EQ(u.UnclosedBlocks, 0) << qPrintable(Text);
    EXPECT_TRUE(u.EndPos.IsValid()) << qPrintable(Text);
    for (const TPasType& t : u.Types) EXPECT_FALSE(t.Unterminated) << qPrintable(t.Name);
}

} // namespace loomtest
