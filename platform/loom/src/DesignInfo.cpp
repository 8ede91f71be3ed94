// A component's design information and its place in form files.
#include "loom/DesignInfo.h"

#include "DesignInfoStreaming.h"

#include <cstdint>

namespace {

// Kept with the component as a dynamic property of that name.
const char* const kDesignInfo = "DesignInfo";

// The names an object defines for itself.
class TNameProbe : public TFiler {
public:
    // Only the name is kept; the reader and writer procedures are not called, so probing neither
    // reads nor writes a value.
    void DefineProperty(const QByteArray& name, const TReaderProc&, const TWriterProc&, bool) override
    {
        names << name;
    }
    bool defines(const char* name) const
    {
        for (const QByteArray& n : names)
            if (n.compare(name, Qt::CaseInsensitive) == 0) return true;
        return false;
    }
    QList<QByteArray> names;
};

// True when the class has a published Left or Top, or the object defines one while streaming.
// Writing the design place as well would then put the same name in the form twice.
bool hasOwnPlace(TComponent& component, TPersistentClass cls)
{
    if (cls && (cls->FindProperty("Left") || cls->FindProperty("Top"))) return true;
    TNameProbe probe;
    component.DefineProperties(probe);
    return probe.defines("Left") || probe.defines("Top");
}

} // namespace

qint32 ComponentDesignInfo(const TComponent* Component)
{
    // A component without the property gives an invalid variant, which converts to 0.
    return Component ? Component->property(kDesignInfo).toInt() : 0;
}

void SetComponentDesignInfo(TComponent* Component, qint32 Value)
{
    if (Component) Component->setProperty(kDesignInfo, Value);
}

qint32 PackDesignInfo(const QPoint& TopLeft)
{
    // The top goes into the high half and the left into the low one: (10, 20) gives 20 * 65536 +
    // 10 = 1310730. The mask keeps the sign bits of a negative left out of the top.
    return qint32(std::uint32_t(TopLeft.y()) << 16 | (std::uint32_t(TopLeft.x()) & 0xFFFF));
}

QPoint UnpackDesignInfo(qint32 Info)
{
    // Going through int16_t restores the sign: a half of 0xFFFF comes back as -1.
    return {std::int16_t(std::uint16_t(std::uint32_t(Info) & 0xFFFF)),
            std::int16_t(std::uint16_t(std::uint32_t(Info) >> 16))};
}

void writeDesignInfo(TWriter& writer, TComponent& component, TPersistentClass cls)
{
    const qint32 info = ComponentDesignInfo(&component);
    if (info == 0 || hasOwnPlace(component, cls)) return;
    const QPoint place = UnpackDesignInfo(info);
    // A zero coordinate is left out; reading starts from 0 and gives the same place.
    if (place.x() != 0) {
        writer.WritePropName("Left");
        writer.WriteInteger(place.x());
    }
    if (place.y() != 0) {
        writer.WritePropName("Top");
        writer.WriteInteger(place.y());
    }
}

bool readDesignInfo(QByteArrayView name, TComponent& component, TReader& reader)
{
    const bool left = name.compare("Left", Qt::CaseInsensitive) == 0;
    // Returns before anything is read, so the value of another name is still there for the caller.
    if (!left && name.compare("Top", Qt::CaseInsensitive) != 0) return false;
    // Each half keeps the low 16 bits of what is read, as the place was
    // written.
    const qint64 value = reader.ReadInteger();
    // Only one half is replaced, so Left and Top may come in either order.
    QPoint place = UnpackDesignInfo(ComponentDesignInfo(&component));
    if (left) place.setX(std::int16_t(std::uint16_t(value & 0xFFFF)));
    else place.setY(std::int16_t(std::uint16_t(value & 0xFFFF)));
    SetComponentDesignInfo(&component, PackDesignInfo(place));
    return true;
}

QString StreamClassName(const TComponent* Root)
{
    return Root ? Root->property("kxStreamClass").toString() : QString();
}

void SetStreamClassName(TComponent* Root, const QString& ClassName)
{
    if (Root) Root->setProperty("kxStreamClass", ClassName);
}
