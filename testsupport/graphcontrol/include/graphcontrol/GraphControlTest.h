// The stand-in drawing control's test face: what it was asked (every call,
// "Name" or "Name(arguments)"), what it draws, and the user's gestures,
// each passed to the model the control was given.  Tests query the control
// (ILBDrawing) for it.
#pragma once

#include "rtl/Interfaces.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

struct ILBDrawingTest : IInterface {
    KX_INTERFACE(ILBDrawingTest, IInterface, "{5D1A7E92-0C3B-4F48-A6E1-8B2D9C4F7E31}");
    virtual QStringList Calls() = 0;
    virtual void ClearCalls() = 0;
    // The calls a later control call fails (a failing status), by name.
    virtual void FailCall(const QString& Name) = 0;
    // What is drawn: per node "Name" (its "Name" property) and colour, per
    // link its two ends as drawn.
    virtual QStringList DrawnNodes() = 0;
    virtual QList<quint32> DrawnNodeColours() = 0;
    virtual QList<QPair<int, int>> DrawnLinks() = 0;
    virtual QList<int> Selection() = 0;
    virtual bool HasModel() = 0;
    // Gestures.
    virtual void FireSelectionChanged(const QList<int>& Ids) = 0;
    virtual QString FireMenuRequest(const QString& Context, int Kind) = 0;
    virtual void FireAction(int ActionId) = 0;
    virtual int FireCanApplyAction(int Action, int LinkId, int SourceId, int DestId) = 0;
    virtual void FireAddLink(int SourceId, int DestId) = 0;
    virtual void FireRerouteLink(int LinkId, int SourceId, int DestId) = 0;
    virtual void FireFooterClick(int Id) = 0;
    virtual int FireKeyPress(int Key, int Flag1, int Flag2) = 0;
};
