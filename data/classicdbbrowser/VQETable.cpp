// The engine's metadata lists as data sets (see VQETable.h).
#include "classicdbbrowser/VQETable.h"

#include "classicdbbrowser/DbExplIF.h"
#include "classicdbbrowser/DbVqeRecord.h"
#include "classicdbbrowser/ExplDxValues.h"

#include "vqe/Session.h"

// Presents the engine's metadata lists as data sets. InternalOpen obtains the database if the list
// needs one, and Fill loads what the subclass's OpenList returns from its DbiOpen call.
// RecordBuffer goes the other way and packs the current field values into the engine's descriptor
// layout, with strings in the character set that Locale names. An explicitly set locale wins over
// the database's LANGDRIVER parameter, and without either the locale is empty.
QString TMetaDataList::Locale() const
{
    if (localeSet_) return locale_;
    if (!Database()) return QString();
    QStringList params = Database()->Params();
    for (const QString& p : std::as_const(params))
        if (p.startsWith(u"LANGDRIVER=")) return p.mid(11);
    return QString();
}

namespace {

const QString SErrorNotFit = QStringLiteral("\"%s\" does not fit the engine's descriptor field %s");
const QString SErrorNotHeld =
    QStringLiteral("\"%s\" cannot be written in the character set of the engine's descriptor field %s");

} // namespace

// Offsets come from the types and sizes of all fields, so the layout is complete before the first
// value is written.
QByteArray TMetaDataList::RecordBuffer() const
{
    QList<std::pair<TFieldType, int>> layout;
    for (int i = 0; i < FieldCount(); ++i) layout.append({Fields(i)->DataType(), Fields(i)->Size()});
    const QList<int> offsets = DbVqe::RecordOffsets(layout);
    const QString locale = Locale();
    QByteArray record;
    for (int i = 0; i < FieldCount(); ++i) {
        const Variant value = Fields(i)->Value();
        if (layout[i].first == ftString && !value.isNull()) {
            const QString text = value.toString();
            // The round trip finds characters the target set cannot hold, since they come back
            // different from the original text.
            const QByteArray native = ExplDx::ToNative(locale, text);
            if (ExplDx::ToAnsi(locale, native) != text)
                DbExplIF::RuDErrorFmt(SErrorNotHeld, {text, Fields(i)->FieldName()});
            // Length is measured in converted bytes, not characters, and must stay below the field
            // size: with a size of 32, 31 bytes pass and 32 are refused.
            if (native.size() >= DbVqe::RecordFieldSize(ftString, layout[i].second))
                DbExplIF::RuDErrorFmt(SErrorNotFit, {text, Fields(i)->FieldName()});
        }
        DbVqe::WriteRecordField(record, offsets[i], layout[i].first, layout[i].second, value, locale);
    }
    return record;
}

void TMetaDataList::InternalOpen()
{
    TDatabase* db = NeedsDatabase() ? OpenDatabase() : nullptr;
    try {
        Fill(OpenList(db));
    } catch (...) {
        // A failure in OpenList or Fill undoes the partial open through the base class's close,
        // then reaches the caller unchanged.
        TDBDataSet::InternalClose();
        throw;
    }
}

// The list belongs to the session, so the database argument, which may be null, is ignored.
TVqeResult TDatabaseList::OpenList(TDatabase*) { return DbiOpenDatabaseList(::Session()); }

TVqeResult TTableList::OpenList(TDatabase* db) { return DbiOpenTableList(db, ExtendedInfo, SystemTables, Wildcard); }

TVqeResult TStoredProcList::OpenList(TDatabase* db) { return DbiOpenSPList(db, ExtendedInfo, SystemTables, Wildcard); }

TVqeResult TTableTypesList::OpenList(TDatabase*) { return DbiOpenTableTypesList(DriverName); }

TVqeResult TIndexTypesList::OpenList(TDatabase*) { return DbiOpenIndexTypesList(DriverName); }

TVqeResult TFieldTypesList::OpenList(TDatabase*) { return DbiOpenFieldTypesList(DriverName, ObjectName); }

TVqeResult TFieldList::OpenList(TDatabase* db) { return DbiOpenFieldList(db, ObjectName, DriverName, PhysicalTypes); }

TVqeResult TIndexList::OpenList(TDatabase* db) { return DbiOpenIndexList(db, ObjectName, DriverName); }

TVqeResult TValCheckList::OpenList(TDatabase* db) { return DbiOpenVchkList(db, ObjectName, DriverName); }

TVqeResult TRIList::OpenList(TDatabase* db) { return DbiOpenRintList(db, ObjectName, DriverName); }

TVqeResult TSecurityList::OpenList(TDatabase* db) { return DbiOpenSecurityList(db, ObjectName, DriverName); }

TVqeResult TFamilyList::OpenList(TDatabase* db) { return DbiOpenFamilyList(db, ObjectName, DriverName); }

TVqeResult TStoredProcParamsList::OpenList(TDatabase* db)
{
    return DbiOpenSPParamList(db, ObjectName, PhysicalTypes, Overload);
}
