// The registry of form file types.
#include "formfiletranslator/PolyxFormType.h"

#include "rtl/Exceptions.h"

#include <algorithm>

namespace {
// Holds the process-wide list of form types behind one pointer, which is null before
// initialization and again after finalization, so callers of PolyxFormTypes must stay between the
// two. Types are kept in registration order, and the lookups by extension scan that order and
// return the first match.
TPolyxFormTypes* gFormTypes = nullptr;
} // namespace

TPolyxFormTypes* PolyxFormTypes() { return gFormTypes; }

void PolyxFormType::initialization() { gFormTypes = new TPolyxFormTypes; }

void PolyxFormType::finalization()
{
    delete gFormTypes;
    gFormTypes = nullptr;
}

void TPolyxFormTypes::RegisterFormType(const IPtr<IPolyxFormType>& formType)
{
    // A null type is dropped silently; a type registered twice is stored twice.
    if (formType) FFormTypes.push_back(formType);
}

void TPolyxFormTypes::UnregisterFormType(const IPtr<IPolyxFormType>& formType)
{
    // Matches by object identity, not by extension, and removes one entry per call.
    const auto it = std::find_if(FFormTypes.begin(), FFormTypes.end(),
                                 [&](const IPtr<IPolyxFormType>& t) { return t.get() == formType.get(); });
    if (it != FFormTypes.end()) FFormTypes.erase(it);
}

IPtr<IPolyxFormType> TPolyxFormTypes::Get(int index) const
{
    if (index < 0 || index >= Count()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FFormTypes[static_cast<size_t>(index)];
}

QString TPolyxFormTypes::GetExts() const
{
    QStringList exts;
    for (const auto& t : FFormTypes) exts << t->GetFormExt();
    return exts.join(QLatin1Char(';'));
}

IPtr<IPolyxFormType> TPolyxFormTypes::IndexOfExt(const QString& ext) const
{
    for (const auto& t : FFormTypes)
        if (t->GetFormExt().compare(ext, Qt::CaseInsensitive) == 0) return t;
    // Despite the name, the result is the type itself, and an empty pointer means no match.
    return {};
}

IPtr<IPolyxFormType> TPolyxFormTypes::IndexOfNotesExt(const QString& notesExt) const
{
    for (const auto& t : FFormTypes)
        if (t->GetNotesExt().compare(notesExt, Qt::CaseInsensitive) == 0) return t;
    return {};
}
