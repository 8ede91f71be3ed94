// The fixture of the workspace window's tests: an empty dialog script around
// each case and a private folder to write project files into.
#pragma once

#include "loom/Dialogs.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

class ScriptedDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kx::DialogScript::clear();
        ASSERT_TRUE(dir_.isValid());
    }
    void TearDown() override { kx::DialogScript::clear(); }
    // Writes `bytes` to `rel` under the private folder, making its folders.
    QString write(const QString& rel, const QByteArray& bytes)
    {
        const QString p = dir_.filePath(rel);
        QDir().mkpath(QFileInfo(p).path());
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return p;
    }
    QTemporaryDir dir_;
};
