// The data explorer's enumerable wrapper, clipboard formats and image
// indexes (see DataExplorerAPI.h).
#include "hostdesign/DataExplorerAPI.h"

#include <QHash>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QMutex>

int piClosedFolder = 0;
int piOpenFolder = 0;
int piConnection = 0;
int piNoConnection = 0;
int piDatabase = 0;
int piTables = 0;
int piViews = 0;
int piIndexes = 0;
int piFields = 0;
int piStoredProc = 0;
int piServerMethods = 0;
int piPackages = 0;
int piSynonyms = 0;

TDEEnumerableWrapper::TDEEnumerableWrapper(QObject* List) : list_(List) {}

bool TDEEnumerableWrapper::MoveNext()
{
    current_ = nullptr;
    if (!list_) return false;
    const QMetaObject* mo = list_->metaObject();
    const int count = mo->indexOfProperty("Count");
    const int item = mo->indexOfMethod("Item(int)");
    if (count < 0 || item < 0 || !(mo->method(item).returnMetaType().flags() & QMetaType::PointerToQObject))
        return false;
    if (++index_ >= mo->property(count).read(list_).toInt()) return false;
    QObject* element = nullptr;
    void* argv[] = {&element, &index_};
    QMetaObject::metacall(list_, QMetaObject::InvokeMetaMethod, item, argv);
    current_ = element;
    return true;
}

namespace kx {
namespace {
struct ClipboardFormats {
    QMutex lock;
    QList<QString> names; // number 0xC000 + index
};
ClipboardFormats& formats()
{
    static auto* f = new ClipboardFormats;
    return *f;
}
} // namespace

quint16 registerClipboardFormat(const QString& Name)
{
    ClipboardFormats& f = formats();
    QMutexLocker l(&f.lock);
    qsizetype i = f.names.indexOf(Name);
    if (i < 0) {
        // The name outlives the package that registers it: keep a copy of our
        // own, never the package's static string data.
        f.names.append(QString(Name.constData(), Name.size()));
        i = f.names.size() - 1;
    }
    return quint16(0xC000 + i);
}

QString clipboardFormatName(quint16 Format)
{
    ClipboardFormats& f = formats();
    QMutexLocker l(&f.lock);
    return Format >= 0xC000 ? f.names.value(Format - 0xC000) : QString();
}
} // namespace kx
