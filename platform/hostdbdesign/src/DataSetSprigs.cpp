#include "hostdbdesign/DataSetSprigs.h"

#include "loom/Component.h"

const TDesignRecordClassInfo TTransientSprig::Class{QStringLiteral("TTransientSprig"), &TSprig::Class,
                                                    [](TPersistent* item) { return new TTransientSprig(item); }};
const TDesignRecordClassInfo TDataSetSprig::Class{QStringLiteral("TDataSetSprig"), &TComponentSprig::Class,
                                                  [](TPersistent* item) { return new TDataSetSprig(item); }};

IDBSprig::~IDBSprig() = default;

QString CaptionFor(const QString& first, const QString& second)
{
    if (first.isEmpty()) return second;
    if (second.isEmpty()) return first;
    return first + QStringLiteral(" (") + second + u')';
}

QString TDataSetSprig::UniqueName() const { return Component() ? Component()->Name() : QString(); }
