// The to-do items of the Free Pascal sources: every file read through the
// host's Pascal updater and the manager's comment parse gives exactly the
// items an independent reference reader (tests/todo_reference.py) finds;
// and on a copy of a subtree every item is rewritten through its writers
// and deleted, each time leaving the bytes outside its comment as they were.
#include "tasklist/IDEToDoMgr.h"

#include "kxtest/FpcSource.h"
#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Runs the source to-do manager over real Pascal files, without an editor. One test writes each
// parsed item as a line of tab-separated fields and compares the lines, in order, with the output
// of an external script. The other copies files to a temporary directory, rewrites and deletes
// their items one at a time, and compares the bytes on disk around each comment. Both take their
// files from the same sorted listing and are skipped when the sources are not installed.
QStringList tdcFiles(const QString& Root)
{
    QStringList files;
    QDirIterator it(Root, {u"*.pp"_s, u"*.pas"_s, u"*.inc"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next();
    const QDir root(Root);
    // The directory iterator promises no order, while items are compared by index. Sorting by the
    // UTF-8 bytes of the relative path gives an order that depends on neither the locale nor the
    // root's location.
    std::sort(files.begin(), files.end(), [&](const QString& A, const QString& B) {
        return root.relativeFilePath(A).toUtf8() < root.relativeFilePath(B).toUtf8();
    });
    return files;
}

// Turns a 1-based range with an exclusive end into the raw bytes of the comment, less the first
// Skip bytes. With Skip 2 the owner range 10 to 15 gives the 3 bytes at offset 11, "Ann" without
// its "-o". A missing part, or one that is only its marker, gives an empty array.
QByteArray tdcCut(const TSourceToDoItem& Item, const TToDoSymbol& Sym, int Skip)
{
    if (Sym.StartPos == 0 || Sym.EndPos <= Sym.StartPos + Skip) return {};
    return Item.Comment().Text.mid(Sym.StartPos - 1 + Skip, Sym.EndPos - Sym.StartPos - Skip);
}

QByteArray tdcRead(const QString& Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ToDoCorpusTest : public ::testing::Test {
protected:
    void SetUp() override { IDEToDoMgr::initialization(); }
    void TearDown() override { IDEToDoMgr::finalization(); }
};

} // namespace

TEST_F(ToDoCorpusTest, ItemsEqualTheReferenceReader)
{
    const QString root = kxtest::fpcSourceRoot();
    if (root.isEmpty()) GTEST_SKIP() << "no Free Pascal sources at KX_FPC_SOURCE (Debian package fpc-source)";
    // With the sources present a missing script is a failure, not a reason to skip.
    const QString script = qEnvironmentVariable("KX_TODO_REFERENCE");
    ASSERT_FALSE(script.isEmpty()) << "KX_TODO_REFERENCE names the reference reader";
    QProcess reference;
    reference.start(u"/usr/bin/python3"_s, {script, root});
    // Ten minutes, in milliseconds; the default wait of 30 seconds may be too short for the whole
    // tree.
    ASSERT_TRUE(reference.waitForFinished(600000));
    ASSERT_EQ(reference.exitCode(), 0) << reference.readAllStandardError().toStdString();
    QList<QByteArray> expected = reference.readAllStandardOutput().split('\n');
    // The output's final line break leaves one empty element after the split, which would count as
    // an extra item.
    if (!expected.isEmpty() && expected.last().isEmpty()) expected.removeLast();

    QList<QByteArray> found;
    int lowerCase = 0;
    const QDir rootDir(root);
    for (const QString& file : tdcFiles(root)) {
        IPtr<TSourceToDoManager> m(new TSourceToDoManager(file, {}, false));
        m->Parse();
        ASSERT_TRUE(m->GetIsParsed()) << file.toStdString();
        for (int i = 0; i < m->GetItemCount(); ++i) {
            const auto* item = static_cast<const TSourceToDoItem*>(m->GetItem(i).get());
            // The const is cast away because the getters called below are not const.
            auto* mutableItem = const_cast<TSourceToDoItem*>(item);
            const TToDoParts& p = item->Parts();
            // Counts keywords in any spelling but upper case, mixed case included.
            if (item->Comment().Text.mid(p.ToDo.StartPos - 1, 4) != "TODO"
                && item->Comment().Text.mid(p.ToDo.StartPos - 1, 4) != "DONE")
                ++lowerCase;
            // The parts are written in hex because they may hold tabs, line breaks or broken
            // characters, which would upset the line format or be lost in decoding.
            found << QByteArray(
                rootDir.relativeFilePath(file).toUtf8() + '\t' + QByteArray::number(item->Comment().StartPos) + '\t'
                + QByteArray::number(mutableItem->GetPriority()) + '\t' + (mutableItem->GetChecked() ? "1" : "0") + '\t'
                + tdcCut(*item, p.Owner, 2).toHex() + '\t' + tdcCut(*item, p.Category, 2).toHex() + '\t'
                + tdcCut(*item, p.Text, 0).toHex());
            EXPECT_EQ(mutableItem->GetText(), QString::fromUtf8(tdcCut(*item, p.Text, 0)));
        }
    }
    // Two empty lists would compare equal, so the size is checked first.
    ASSERT_GT(expected.size(), 500) << "the corpus holds hundreds of to-do comments";
    EXPECT_GT(lowerCase, 0) << "keywords in lower case are read too";
    // Runs to the longer list's end. value() gives an empty array past the end of the shorter one,
    // so a missing or extra item fails with its index.
    for (qsizetype i = 0; i < std::max(found.size(), expected.size()); ++i) {
        const QByteArray f = found.value(i), e = expected.value(i);
        ASSERT_EQ(f, e) << "item " << i << " of " << found.size() << " (reference: " << expected.size() << ")";
    }
}

TEST_F(ToDoCorpusTest, WritersAndDeletionOnACopyKeepEveryOtherByte)
{
    const QString root = kxtest::fpcSourceRoot();
    if (root.isEmpty()) GTEST_SKIP() << "no Free Pascal sources at KX_FPC_SOURCE (Debian package fpc-source)";
    const QString subtree = root + u"/packages/fcl-passrc"_s;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int edited = 0;
    for (const QString& source : tdcFiles(subtree)) {
        const QString file = dir.filePath(QFileInfo(source).fileName());
        // Copies lie side by side under their bare names, so two sources may share one, and
        // QFile::copy does not overwrite.
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(source, file));
        // A copy takes over its source's permissions, and installed sources may be read-only.
        QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        IPtr<TSourceToDoManager> m(new TSourceToDoManager(file, {}, false));
        m->Parse();
        for (int i = 0; i < m->GetItemCount(); ++i) {
            SCOPED_TRACE(QStringLiteral("%1 item %2").arg(source).arg(i).toStdString());
            auto* item = static_cast<TSourceToDoItem*>(m->GetItem(i).get());
            const QByteArray before = tdcRead(file);
            const int start = item->Comment().StartPos;
            // Positions are 1-based and the end is exclusive: for a comment from 5 to 10 the
            // prefix is the first 4 bytes and the suffix starts at offset 9.
            const QByteArray prefix = before.left(start - 1);
            const QByteArray suffix = before.mid(item->Comment().EndPos - 1);
            // Both new values differ from the present ones, so a writer that left either alone
            // would be noticed.
            const bool checked = !item->GetChecked();
            const int priority = item->GetPriority() == 4 ? 2 : 4;
            ASSERT_TRUE(item->ApplyChanges({.Text = u" rewritten \u00e9 text "_s,
                                            .Owner = u"Ann Lee"_s,
                                            .Category = u"Core"_s,
                                            .Priority = priority,
                                            .Checked = checked}));
            const QByteArray after = tdcRead(file);
            ASSERT_TRUE(after.startsWith(prefix) && after.endsWith(suffix)) << "bytes outside the comment changed";
            // The rewrite may change the comment's length, so the items are read anew before they
            // are used again.
            m->Parse();
            // The item is looked up by its start, which the rewrite cannot move because the bytes
            // before it are unchanged.
            int at = -1;
            for (int k = 0; k < m->GetItemCount(); ++k)
                if (m->GetItem(k)->GetData() == start) at = k;
            ASSERT_GE(at, 0) << "the rewritten item is found again";
            const IPtr<INTAToDoItem> again = m->GetItem(at);
            EXPECT_EQ(again->GetText(), u" rewritten \u00e9 text "_s);
            EXPECT_EQ(again->GetOwner(), u"Ann Lee"_s);
            EXPECT_EQ(again->GetCategory(), u"Core"_s);
            EXPECT_EQ(again->GetPriority(), priority);
            EXPECT_EQ(again->GetChecked(), checked);
            again->SetChecked(!checked);
            m->Parse();
            ASSERT_EQ(m->GetItem(at)->GetChecked(), !checked);
            m->GetItem(at)->Delete();
            // A line break that followed the comment is part of the suffix, so it stays.
            EXPECT_EQ(tdcRead(file), prefix + suffix) << "the deletion removes the comment's bytes only";
            m->Parse();
            // For an item deleted at index 0, i becomes -1 and the loop's increment brings it back
            // to 0. The loop ends because each pass removes one item.
            i = at - 1; // the next item now stands at the deleted one's index
            ++edited;
        }
    }
    // Guards against a pass in which the subtree offered next to nothing to edit.
    EXPECT_GT(edited, 20);
}
