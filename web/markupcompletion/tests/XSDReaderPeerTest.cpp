// The XSD reader against python3-xmlschema on the "xsd:"-prefixed example
// schemas of Debian's xsdcxx: the elements, attributes and string
// enumerations of the subset the reader reads (tests/xsd/xsd_subset.py says
// which) are the same.
#include "markupcompletion/XSDReader.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Boils each schema down to text lines twice, once from the reader in this process and once from a
// Python script run as a child process, and expects equal lists. A line is E with container and
// element name, A with owner and attribute, or V with simple type and enumeration value. The
// example test skips itself without the examples or the Python module, the shipped-schema test
// without the module alone.
const QString kPython = QStringLiteral("/usr/bin/python3");
const QString kExamples = QStringLiteral("/usr/share/doc/xsdcxx/examples/cxx");

bool peerAvailable()
{
    QProcess p;
    p.start(kPython, {QStringLiteral("-c"), QStringLiteral("import xmlschema")});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QStringList peerLines(const QString& Path)
{
    QProcess p;
    p.start(kPython, {QStringLiteral(KX_MARKUP_TEST_DIR "/xsd/xsd_subset.py"), Path});
    EXPECT_TRUE(p.waitForFinished(120000)) << Path.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Keeps the columns in place: an element "a" without a container gives "E - a".
QString orDash(const QString& S) { return S.isEmpty() ? QStringLiteral("-") : S; }

QStringList readerLines(const TXSDReader& R)
{
    QStringList lines;
    for (TXSDClassEntry* e = R.GetFirstElement(); e; e = R.GetNextElement(e)) {
        const auto* el = static_cast<const TXSDElement*>(e->XSDClass);
        // A directive is stored as "@ " + its name.
        const QString name = el->ASPDirective() ? el->Name().mid(2) : el->Name();
        // Comments, nested sequences and unresolved references leave entries with an empty name,
        // which have no line of their own.
        if (!name.isEmpty()) lines << QStringLiteral("E %1 %2").arg(orDash(el->Container()), name);
    }
    auto attributes = [&](TXSDClassEntry* List) {
        for (TXSDClassEntry* e = List; e; e = e->Next) {
            const auto* t = static_cast<const TXSDBaseType*>(e->XSDClass);
            if (t->Name().isEmpty()) continue;
            for (int i = 0; i < t->AttributeCount(); ++i)
                lines << QStringLiteral("A %1 %2").arg(t->Name(), t->Attributes(i)->Name());
        }
    };
    attributes(R.TypeList());
    attributes(R.AttrGroupList());
    for (TXSDClassEntry* e = R.SimpleTypeList(); e; e = e->Next) {
        const auto* st = static_cast<const TXSDSimpleType*>(e->XSDClass);
        // Anonymous and nested simple types are passed over; just the named ones at level 0 are
        // compared.
        if (st->Name().isEmpty() || st->Level() != 0) continue;
        for (int i = 0; i < st->RestrictionCount(); ++i)
            for (int j = 0; j < st->Restrictions(i)->EnumerationCount(); ++j)
                lines << QStringLiteral("V %1 %2").arg(st->Name(), st->Restrictions(i)->Enumerations(j));
    }
    // Takes the order of the reader's lists out of the comparison. The script's lines are compared
    // as they come, so they must be sorted and free of repeats too.
    lines.sort();
    lines.removeDuplicates();
    return lines;
}

// Reads Path and compares with the peer; answers the reader's errors.
QStringList compareWithPeer(const QString& Path)
{
    SCOPED_TRACE(Path.toStdString());
    TXSDReader reader;
    QStringList errors;
    reader.SetOnParseError([&](TXSDReader*, const QString&, const QString& Msg) { errors << Msg; });
    reader.LoadFromFile(Path);
    // The reader's messages just explain a mismatch here; a caller that wants none checks the
    // returned list.
    EXPECT_EQ(readerLines(reader), peerLines(Path)) << errors.join(QLatin1Char('\n')).toStdString();
    return errors;
}

TEST(XSDReaderPeerTest, ExampleSchemasReadAsThePeerSeesThem)
{
    if (!QFile::exists(kExamples)) GTEST_SKIP() << "xsdcxx is not installed (" << kExamples.toStdString() << ")";
    if (!peerAvailable()) GTEST_SKIP() << "python3-xmlschema is not installed for " << kPython.toStdString();
    int compared = 0;
    QDirIterator it(kExamples, {QStringLiteral("*.xsd")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The reader takes nothing from a document whose root is not xsd:schema, so such a file
        // has nothing to compare.
        if (!f.readAll().contains("<xsd:schema")) continue;
        compareWithPeer(path);
        ++compared;
    }
    // Keeps the test from passing because the search found next to nothing.
    EXPECT_GE(compared, 30);
}

// The schemas we ship (web/markupcompletion/schemas) read without an error, as the
// peer sees them.
TEST(XSDReaderPeerTest, ShippedSchemasReadAsThePeerSeesThem)
{
    if (!peerAvailable()) GTEST_SKIP() << "python3-xmlschema is not installed for " << kPython.toStdString();
    int compared = 0;
    QDirIterator it(QStringLiteral(KX_SCHEMAS_DIR), {QStringLiteral("*.xsd")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        EXPECT_EQ(compareWithPeer(path), QStringList()) << path.toStdString();
        ++compared;
    }
    // An exact count, to be changed together with the set of shipped schemas.
    EXPECT_EQ(compared, 10);
}

} // namespace
