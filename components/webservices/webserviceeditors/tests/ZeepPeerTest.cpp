// Our reading of WSDL documents against python3-zeep's: the operations with
// their parameters after unwrapping, and the members of the global complex
// types.  zeep runs as a separate program with a transport that reads local
// files only.  (zeep reads neither SOAP-encoded arrays without fetching the
// encoding schema nor MIME bindings: those fixtures are compared with our
// own expectations in WSDLImportTest.)
#include "SchemaTestSupport.h"
#include "webserviceeditors/WSDLImpWriter.h"
#include "webserviceeditors/WSDLImporter.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>

namespace {

QStringList zeepModel(const QString& file, QString* error)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(KX_WSE_TEST_DIR "/wsdl/zeep_model.py"), file});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAllStandardError()).right(400);
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

bool zeepAvailable()
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import zeep")});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Parameter names as zeep shows them: the unwrapped parts, else the members
// of a wrapper element, else the part names.
QStringList ours(const IPtr<IWSDLPortType>& pt, const IPtr<IWSDLOperation>& op, bool input)
{
    const bool unwrapped = pt->GetPortTypeFlags().contains(PortTypeFlags::ptfWasUnwrapped);
    QStringList names;
    for (const auto& p : op->GetParts()) {
        const PartType k = p->GetPartKind();
        const bool mine =
            k == PartType::pInOut || (input ? k == PartType::pIn : (k == PartType::pOut || k == PartType::pReturn));
        if (!mine) continue;
        const IPtr<IWSDLType> t = UnwindType(p->GetDataType());
        if (!unwrapped && p->GetDataType() && p->GetDataType()->GetXMLItemInfo().contains(XMLItemInfo::xtiElement) && t
            && t->GetDataKind() == WSDLTypeKind::wtClass) {
            for (const auto& m : t->GetMembers()) names << m->GetName();
        } else {
            names << p->GetName();
        }
    }
    return names;
}

void compare(const QString& file)
{
    QString error;
    const QStringList peer = zeepModel(file, &error);
    ASSERT_FALSE(peer.isEmpty()) << error.toStdString();
    IPtr<IWSDLImporter> importer;
    {
        const wstest::DefaultOptions options;
        importer = ImportWSDL(file, nullptr, nullptr, {}, "x", {}, {}, {}, 5000, nullptr);
    }
    QStringList mine;
    for (const auto& pt : importer->GetPortTypes())
        for (const auto& op : pt->GetOperations())
            mine << QStringLiteral("op %1 in: %2 out: %3")
                        .arg(op->GetName(), ours(pt, op, true).join(','), ours(pt, op, false).join(','));
    for (const QString& line : peer) {
        if (line.startsWith("op ")) {
            EXPECT_TRUE(mine.contains(line))
                << QFileInfo(file).fileName().toStdString() << ": zeep " << line.toStdString() << "\nours:\n"
                << mine.join('\n').toStdString();
            continue;
        }
        // "type Name: sorted,members" (own members with those of the bases).
        const QString name = line.mid(5, line.indexOf(':') - 5);
        IPtr<IWSDLType> type;
        for (const auto& t : importer->GetTypes())
            if (t->GetName() == name && t->GetXMLItemInfo().contains(XMLItemInfo::xtiComplex)) type = t;
        if (!type) {
            ADD_FAILURE() << "no type " << name.toStdString();
            continue;
        }
        QStringList members;
        int depth = 0;
        for (IPtr<IWSDLType> t = type; t && depth++ < 32; t = t->GetBaseType()) {
            if (t->GetDataKind() == WSDLTypeKind::wtArray) {
                // A pure collection made an array: zeep shows its one element.
                TRegInfoAttribute a;
                a.Load(t->GetRegInfo());
                for (std::size_t i = 0; i < a.Attrs.size(); ++i)
                    if (a.Attrs[i] == InfoAttribute::iaArrayItemName) members << a.Values[int(i)];
                break;
            }
            for (const auto& m : t->GetMembers()) members << m->GetName();
        }
        members.sort();
        EXPECT_EQ("type " + name + ": " + members.join(','), line) << QFileInfo(file).fileName().toStdString();
    }
    CleanupTypes(importer->GetWSDLTypes());
}

TEST(ZeepPeer, OperationsAndTypesAgree)
{
    if (!zeepAvailable()) GTEST_SKIP() << "python3-zeep is not installed (scripts/install-deps.sh installs it)";
    const QString dir = QStringLiteral(KX_WSE_TEST_DIR "/wsdl/");
    QStringList files{dir + "StockQuote.wsdl", dir + "Weather12.wsdl", dir + "imports/Orders.wsdl"};
    const QString examples = QStringLiteral("/usr/share/doc/libsoap-wsdl-perl/examples/wsdl/Person.wsdl");
    if (QFileInfo::exists(examples)) files << examples;
    for (const QString& f : files) compare(f);
}

// The schemas python3-xmlschema ships, imported in schema-only mode with a
// loader that reads local files only: a model, or an error naming the file.
TEST(XmlSchemaPeerFiles, SchemaOnlyImports)
{
    class LocalOnly : public soap::TDocumentLoader {
    public:
        QByteArray fetch(const QString& location, const QString& referrer) override
        {
            if (soap::IsHttpLocation(location)) throw soap::EDocumentLoadError(location + ": not fetched in this test");
            return soap::TDocumentLoader::fetch(location, referrer);
        }
    };
    const QDir dir(QStringLiteral("/usr/lib/python3/dist-packages/xmlschema/schemas"));
    if (!dir.exists()) GTEST_SKIP() << "python3-xmlschema is not installed (scripts/install-deps.sh installs it)";
    QDirIterator it(dir.path(), {QStringLiteral("*.xsd")}, QDir::Files, QDirIterator::Subdirectories);
    int imported = 0;
    while (it.hasNext()) {
        const QString file = it.next();
        try {
            IPtr<IWSDLImporter> importer = ImportWSDL(file, nullptr, nullptr, {ImporterFlag::ifImportXMLSchema}, "x",
                                                      {}, {}, {}, 5000, nullptr, std::make_shared<LocalOnly>());
            EXPECT_FALSE(importer->GetTypes().empty()) << file.toStdString();
            EXPECT_TRUE(importer->GetPortTypes().empty());
            CleanupTypes(importer->GetWSDLTypes());
            ++imported;
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(file)) << e.Message().toStdString();
        }
    }
    EXPECT_GE(imported, 10);
}

} // namespace
