// Font families and faces over Qt's font database (fontconfig).
#include "zuv/Fonts.h"

#include <QFontDatabase>
#include <QKeyCombination>

#include <fontconfig/fontconfig.h>

#include <atomic>
#include <memory>

namespace Zuv {

namespace {
std::atomic<TCanvasKind> gCanvasKind{TCanvasKind::Accelerated};
}

TCanvasKind DefaultCanvasKind() { return gCanvasKind.load(); }
void SetDefaultCanvasKind(TCanvasKind kind) { gCanvasKind.store(kind); }

namespace {
// The first (English) family name of every installed font, each once, in
// fontconfig's order.
QStringList fontconfigFamilies()
{
    QStringList out;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = pattern && objects ? FcFontList(nullptr, pattern, objects) : nullptr;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcChar8* family = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family) {
            const QString name = QString::fromUtf8(reinterpret_cast<const char*>(family));
            if (!out.contains(name)) out << name;
        }
    }
    if (set) FcFontSetDestroy(set);
    if (objects) FcObjectSetDestroy(objects);
    if (pattern) FcPatternDestroy(pattern);
    return out;
}
} // namespace

QStringList FontFamilies()
{
    // The families Qt can draw, by their English names.
    const QStringList drawable = QFontDatabase::families();
    QStringList out;
    for (const QString& f : fontconfigFamilies())
        if (drawable.contains(f)) out << f;
    if (DefaultCanvasKind() == TCanvasKind::Accelerated) out.sort(Qt::CaseInsensitive);
    return out;
}

QStringList FontFaces(const QString& family)
{
    if (DefaultCanvasKind() == TCanvasKind::Plain)
        return {QStringLiteral("Regular"), QStringLiteral("Bold"), QStringLiteral("Italic"), QStringLiteral("Bold Italic")};
    QStringList out;
    for (const QString& s : QFontDatabase::styles(family))
        if (!out.contains(s)) out << s;
    return out;
}

qulonglong FaceStyle(const QString& family, const QString& face)
{
    qulonglong style = 0;
    if (DefaultCanvasKind() == TCanvasKind::Accelerated) {
        if (QFontDatabase::bold(family, face)) style |= fsBold;
        if (QFontDatabase::italic(family, face)) style |= fsItalic;
        return style;
    }
    if (face == QLatin1String("Bold")) style |= fsBold;
    else if (face == QLatin1String("Italic")) style |= fsItalic;
    else if (face == QLatin1String("Bold Italic")) style |= fsBold | fsItalic;
    return style;
}

QList<int> RegisteredShortCuts()
{
    QList<int> out;
    auto add = [&](Qt::KeyboardModifiers m, int key) { out << QKeyCombination(m, Qt::Key(key)).toCombined(); };
    for (int k = Qt::Key_A; k <= Qt::Key_Z; ++k) add(Qt::ControlModifier, k);
    for (Qt::KeyboardModifiers m : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier),
                                    Qt::KeyboardModifiers(Qt::ControlModifier),
                                    Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::ControlModifier)})
        for (int k = Qt::Key_F1; k <= Qt::Key_F12; ++k) add(m, k);
    for (Qt::KeyboardModifiers m : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier),
                                    Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        add(m, Qt::Key_Insert);
        add(m, Qt::Key_Delete);
    }
    return out;
}

} // namespace Zuv
