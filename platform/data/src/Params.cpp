/*
 * Holds the parameters of a statement or call and converts their values on request. A TParam keeps
 * its content as a variant, as raw bytes beside that variant, or as a shared data set, and each
 * setter drops whatever the others left. TParams owns its parameters and hands out plain pointers
 * to them. Bad ordinals, bad indexes and unknown names raise EDatabaseError.
 */
#include "data/Params.h"

#include <array>

namespace {

// Indexed by the ordinal of TParamType, so the names must stay in the order of that enumeration.
const std::array<const char*, ParamTypeCount> kParamTypeNames = {
    "ptUnknown", "ptInput", "ptOutput", "ptInputOutput", "ptResult",
};

} // namespace

EDatabaseError::~EDatabaseError() = default;

QString ParamTypeName(TParamType type)
{
    const int i = int(type);
    return i >= 0 && i < ParamTypeCount ? QString::fromLatin1(kParamTypeNames[std::size_t(i)]) : QString();
}

// The match is case-sensitive, and type is left untouched when no name fits.
bool ParamTypeFromName(const QString& name, TParamType& type)
{
    for (int i = 0; i < ParamTypeCount; ++i) {
        if (name == QLatin1String(kParamTypeNames[std::size_t(i)])) {
            type = TParamType(i);
            return true;
        }
    }
    return false;
}

TParam::TParam(QString name, TParamType paramType, QObject* parent)
    : QObject(parent), ParamType(paramType), name_(std::move(name))
{}

// Leaves DataType as it was, unlike set(); QVariantOfValue relies on this by choosing the type
// first.
void TParam::SetValue(const Variant& value)
{
    value_ = value;
    blob_.clear();
    dataSet_.reset();
}

void TParam::SetAsDataSet(std::shared_ptr<TDataSet> dataSet)
{
    value_ = Variant();
    blob_.clear();
    dataSet_ = std::move(dataSet);
    DataType = ftDataSet;
}

void TParam::set(const Variant& v, TFieldType type)
{
    value_ = v;
    blob_.clear();
    dataSet_.reset();
    DataType = type;
}

void TParam::setBytes(const QByteArray& v, TFieldType type)
{
    dataSet_.reset();
    blob_ = v;
    // The variant mirrors the bytes as Latin-1, one character for each byte, so the text reader
    // has something to return while blob_ keeps the exact data.
    value_ = Variant(QString::fromLatin1(v));
    DataType = type;
}

QString TParam::AsString() const { return IsNull() || dataSet_ ? QString() : value_.toString(); }

int TParam::AsInteger() const { return IsNull() ? 0 : value_.toInteger(); }

qint64 TParam::AsLargeInt() const { return IsNull() ? 0 : value_.toInt64(); }

double TParam::AsFloat() const { return IsNull() ? 0.0 : value_.toDouble(); }

bool TParam::AsBoolean() const { return IsNull() ? false : value_.toBoolean(); }

double TParam::AsDateTime() const { return IsNull() ? 0.0 : value_.toDate(); }

QByteArray TParam::AsBlob() const
{
    // Without stored bytes the value's text is given as UTF-8, so "é" comes back as two bytes.
    if (!blob_.isEmpty() || IsNull()) return blob_;
    return value_.toString().toUtf8();
}

void TParam::SetDataTypeOrdinal(int v)
{
    // Checked before the assignment, so a bad ordinal leaves the old type in place.
    if (v < 0 || v >= FieldTypeCount)
        throw EDatabaseError(QStringLiteral("Invalid field type %1 for parameter '%2'").arg(v).arg(name_));
    DataType = TFieldType(v);
}

void TParam::SetParamTypeOrdinal(int v)
{
    if (v < 0 || v >= ParamTypeCount)
        throw EDatabaseError(QStringLiteral("Invalid parameter type %1 for parameter '%2'").arg(v).arg(name_));
    ParamType = TParamType(v);
}

TParam* TParams::Items(int index) const
{
    if (index < 0 || index >= Count()) throw EDatabaseError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return items_[std::size_t(index)].get();
}

TParam* TParams::CreateParam(TFieldType type, const QString& name, TParamType paramType)
{
    items_.push_back(std::make_unique<TParam>(name, paramType));
    items_.back()->DataType = type;
    // The list keeps ownership. The pointer survives later additions, because growing the list
    // moves the owning pointers and not the parameters.
    return items_.back().get();
}

// Names compare without regard to case. CreateParam does not refuse duplicates, and the earliest
// one wins here.
TParam* TParams::FindParam(const QString& name) const
{
    for (const auto& p : items_) {
        if (p->Name().compare(name, Qt::CaseInsensitive) == 0) return p.get();
    }
    return nullptr;
}

TParam* TParams::ParamByName(const QString& name) const
{
    if (TParam* p = FindParam(name)) return p;
    throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
}
