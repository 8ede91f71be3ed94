// The stand-in modeling engine's test face: what the engine was asked
// (its calls in order), failing statuses on request, the formatters'
// programs, the option pages and class-browser projects it offers, and the
// host object it was given, so that tests can call back as the engine
// does.  Tests query the IDE services object for it.
#pragma once

#include "rtl/Interfaces.h"

#include <QString>
#include <QStringList>

struct ITessalyHost2;
class QWidget;

struct IModelEngineTest : IInterface {
    KX_INTERFACE(IModelEngineTest, IInterface, "{7D2C94E1-5A08-4F3B-B6C7-19E0D4A82F56}");
    // Every operation of the engine's objects that the IDE called, oldest
    // first ("OpenDiagramDocument /x/a.qzvuse", "ApplyOptions", ...).
    virtual QStringList Calls() = 0;
    virtual void ClearCalls() = 0;
    // The next call of the operation of that name answers a failing status.
    virtual void FailNext(const QString& Operation) = 0;
    // The program of a formatter ("ornith": ptop, "cpp": clang-format).
    virtual void SetFormatterProgram(const QString& Key, const QString& Program) = 0;
    // The option categories (the first FormatterCategories are formatter
    // categories) and pages (path and caption each) the engine offers.
    virtual void SetOptionCategories(const QStringList& Captions, int FormatterCategories) = 0;
    virtual void SetOptionPages(const QStringList& Paths, const QStringList& Captions) = 0;
    // The class browser's projects (empty: none), and whether the engine
    // offers a class browser service at all.
    virtual void SetProjects(const QStringList& Names) = 0;
    virtual void SetClassBrowserOffered(bool On) = 0;
    // The host object the engine was given (null before AttachHost).
    virtual IPtr<ITessalyHost2> Host() = 0;
    // Context-menu events that reached the Model View's window.
    virtual int ModelViewContextMenus() = 0;
    // The engine's windows (made on first request).
    virtual QWidget* ModelViewWindow() = 0;
    virtual QWidget* UsagesWindow() = 0;
};
