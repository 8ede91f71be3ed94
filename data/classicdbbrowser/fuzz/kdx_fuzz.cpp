// Any bytes as a dictionary exchange file (".kdx") imported into an
// in-memory dictionary that already holds objects: either everything is
// imported, and the dictionary exports and imports again into a fresh one
// with as many objects, or the import is refused with the engine's error
// and the dictionary is exactly as it was.
#include "vqe/Dictionary.h"
#include "vqe/Errors.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static std::unique_ptr<TDrStore> store;
    static TDrObjId database;
    if (!store) {
        store = TDrStore::Create(QStringLiteral(":memory:"), QStringLiteral("DICT"));
        database = store->AddObject(QStringLiteral("DATABASE"), {{QStringLiteral("NAME"), QStringLiteral("SHOP")}});
        store->Relate(QStringLiteral("DATABASE"), store->RootId(), database);
    }
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray before = store->ExportBytes();
    bool imported = false;
    try {
        store->ImportBytes(bytes, QStringLiteral("fuzz.kdx"));
        imported = true;
    } catch (const EDBEngineError& e) {
        if (e.ErrorCode() != VqeErr::ExchangeFile) std::abort();
        if (store->ExportBytes() != before) std::abort();
    }
    if (imported) {
        const QByteArray after = store->ExportBytes();
        auto copy = TDrStore::Create(QStringLiteral(":memory:"), QStringLiteral("DICT"));
        copy->ImportBytes(after, QStringLiteral("copy.kdx"));
        if (copy->ExportBytes().count("\nO\t") != after.count("\nO\t")) std::abort();
        // Start the next input from the first dictionary again.
        store.reset();
    }
    return 0;
}
