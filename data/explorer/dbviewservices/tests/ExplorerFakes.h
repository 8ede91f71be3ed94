// Fake plug-in objects for the explorer items' tests: named objects with
// members the expressions read, a persistent one, and a commands object
// that records its calls.
#pragma once

#include "rtl/Filer.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace explorertest {

class FakeObject : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(int Number MEMBER Number)
    Q_PROPERTY(bool Flag MEMBER Flag)
public:
    explicit FakeObject(const QString& name = QString()) : Name(name) { setObjectName(name); }
    QString Name;
    int Number = 0;
    bool Flag = true;
    Q_INVOKABLE QObject* Self() { return this; }
};

// A persistent object: a component stream may write it.
class FakePersistent : public FakeObject, public TPersistent {
    Q_OBJECT
public:
    using FakeObject::FakeObject;
};

// A list object as enumerator expressions give them: Count and Item(i).
class FakeList : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Count READ Count)
public:
    QList<QObject*> items;
    int Count() const { return int(items.size()); }
    Q_INVOKABLE QObject* Item(int i) const { return items.value(i); }
};

class FakeCommands : public QObject {
    Q_OBJECT
public:
    QStringList calls;
    Q_INVOKABLE void Refresh(QObject* a, QObject* item)
    {
        calls << QStringLiteral("Refresh(%1,%2)")
                     .arg(a ? a->objectName() : QStringLiteral("nil"),
                          item ? item->objectName() : QStringLiteral("nil"));
    }
    Q_INVOKABLE bool Is(QObject* item, QObject* expected) { return item == expected; }
};

} // namespace explorertest
