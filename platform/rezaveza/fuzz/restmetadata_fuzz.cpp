// Fuzz harness of the REST metadata provider's reading: the input is the
// body of the server's answer to "DSAdmin/GetServerMethodParameters".
// What reads as metadata is then written by every registered proxy writer
// into memory; reading and writing may fail only with the runtime's
// exceptions, and each writer names one client class per server class.
#include "rezaveza/ProxyGenerator.h"
#include "rezaveza/RestClient.h"

#include <QBuffer>
#include <QByteArray>
#include <QJsonArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>

namespace {

void check(bool ok)
{
    if (!ok) std::abort();
}

class FixedProvider : public TDSCustomMetaDataProvider {
public:
    TDSProxyMetadata metadata;
    TDSProxyMetadata Load() override { return metadata; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    TDSProxyMetadata metadata;
    try {
        const QJsonArray result = RestResultFromReply(200, body, QStringLiteral("DSAdmin.GetServerMethodParameters"));
        metadata = ProxyMetadataFromParameterRows(result.isEmpty() ? QJsonValue() : result.first());
    } catch (const Exception&) {
        return 0;
    }
    qsizetype classes = 0;
    for (const TDSProxyClass& c : metadata) {
        check(!c.Methods.isEmpty());
        if (c.Name.compare(QLatin1String("DSAdmin"), Qt::CaseInsensitive) != 0) ++classes;
    }
    FixedProvider provider;
    provider.metadata = metadata;
    for (const QString& writer : TDSProxyWriterFactory::RegisteredWritersList()) {
        TDSProxyGenerator g;
        g.Writer = writer;
        g.TargetUnitName = QStringLiteral("FuzzClientClasses");
        g.MetaDataProvider = &provider;
        std::map<QString, std::unique_ptr<QBuffer>> streams;
        g.CreateStream = [&](const QString& id, const QString&) -> QIODevice* {
            auto& b = streams[id];
            b = std::make_unique<QBuffer>();
            b->open(QIODevice::ReadWrite);
            return b.get();
        };
        QStringList names;
        g.OnWriterCreated = [&](TDSCustomProxyWriter& w) {
            if (auto* x = dynamic_cast<TDSCustomExtendedProxyWriter*>(&w)) names = x->GeneratedClassNames();
        };
        try {
            g.Write();
        } catch (const Exception&) {
            continue;
        }
        check(names.size() == classes);
        QByteArray all;
        for (auto& [id, b] : streams) all += b->data();
        for (const QString& n : names) check(all.contains(n.toUtf8()));
    }
    return 0;
}
