// Fuzz harness of the ".lng" reader: any bytes read as a language file give
// a table or the reader's refusal (which leaves the component as it was);
// the file a table writes reads back to the same table.
#include "zuv/Lang.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    Zuv::TLang lang;
    lang.Original = QStringList{QStringLiteral("kept")};
    try {
        lang.LoadFromData(bytes, QStringLiteral("fuzz.lng"));
    } catch (const Zuv::ELangFileError&) {
        if (lang.Original != QStringList{QStringLiteral("kept")} || !lang.Languages().isEmpty()) std::abort();
        return 0;
    }
    Zuv::TLang again;
    try {
        again.LoadFromData(lang.SaveToData(), QStringLiteral("again.lng"));
    } catch (const Zuv::ELangFileError&) {
        std::abort();
    }
    if (again.Original != lang.Original || again.Languages() != lang.Languages()) std::abort();
    for (const QString& code : lang.Languages())
        if (*again.LangStr(code) != *lang.LangStr(code)) std::abort();
    return 0;
}
