// TPolyxFormStream and live components: reading the form into components
// through the class registry, and inserting an object's published
// properties among the root's properties.
#include "formfiletranslator/PolyxFormUtils.h"

#include "translationkernel/PolyxIntlUtils.h"

#include "rtl/ObjectStream.h"

namespace {

// Runs f between PolyxSetThreadLocale(lcid) and the call giving the
// previous locale back.
template <class F>
auto withStreamLocale(std::uint32_t lcid, F f)
{
    const std::uint32_t previous = PolyxSetThreadLocale(lcid);
    try {
        auto r = f();
        PolyxSetThreadLocale(previous);
        return r;
    } catch (...) {
        PolyxSetThreadLocale(previous);
        throw;
    }
}

} // namespace

TComponent* TPolyxFormStream::ReadComponent(TComponent* instance)
{
    if (content_.isEmpty()) throw EFilerError(QStringLiteral("No form is loaded"));
    qsizetype pos = 0;
    ReadResHeader(content_, pos);
    TComponentReadEvents events;
    events.OnFindComponentClass = OnFindComponentClass;
    // Every reading error is handled: the property is skipped.
    events.OnError = [](const QString&, bool& handled) { handled = true; };
    try {
        return withStreamLocale(lcid_, [&] { return ReadRootComponent(content_, pos, instance, events); });
    } catch (const EAbstractError&) {
        return nullptr;
    }
}

void TPolyxFormStream::InsertRootProp(TPersistent& instance, const QString& propPath)
{
    if (content_.isEmpty()) throw EFilerError(QStringLiteral("No form is loaded"));
    const QByteArray path = propPath.toUtf8();
    if (path.size() > 255) throw EFilerError(QStringLiteral("Invalid property name: %1").arg(propPath));
    const QByteArray properties = withStreamLocale(lcid_, [&] {
        TWriter writer;
        if (auto* collection = dynamic_cast<TCollection*>(&instance); collection && !path.isEmpty()) {
            writer.WritePropName(path);
            WriteCollection(writer, *collection);
        } else {
            if (!path.isEmpty()) writer.SetPropPath(path + '.');
            WriteProperties(writer, instance);
        }
        return writer.Data();
    });
    insertRootProperties(properties);
}
