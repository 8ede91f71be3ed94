// What the designer frame's tests share: a page module opened by the host
// (kx::openModule) with a context that answers the frame's questions as
// the module handler does (IHtmUpdater over the module's buffer,
// IHTMLDesignerModule with the frame), the build's schemas, and waits for
// the browser's document to complete.
#pragma once

#include "webpagedesigner/HTMLBaseFrame.h"
#include "webpagedesigner/HTMLDesignerIntf.h"

#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/ToolPalette.h"
#include "webbrowser/WebBrowserEx.h"

#include "MarkupFixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

inline bool waitFor(const std::function<bool()>& Done, int Ms = 10000)
{
    QDeadlineTimer deadline(Ms);
    while (!Done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return Done();
}

// The module handler's side as the frame sees it.
class TPageContext : public TInterfacedObject, public IHtmUpdater, public IHTMLDesignerModule {
public:
    KX_INTERFACES(IHtmUpdater, IHTMLDesignerModule)
    explicit TPageContext(const IPtr<TDocumentModule>& Module) : module(Module) {}
    ~TPageContext() override { frame.reset(); }

    IPtr<IOTAEditReader> CreateReader() override { return module->Buffer()->CreateReader(); }
    IPtr<IOTAEditWriter> CreateWriter() override
    {
        ++writers;
        return refuseWriter ? nullptr : module->Buffer()->CreateUndoableWriter();
    }
    IPtr<IOTASourceEditor> GetSourceEditor() override
    {
        return IPtr<IOTASourceEditor>(new TSourceEditor(module->Buffer(), module->FileName()));
    }
    bool GetReadOnly() override { return module->Buffer()->GetIsReadOnly(); }

    THTMLBaseFrameWindow* GetHTMLEditor() override
    {
        if (!frame) {
            frame = makeFrame ? makeFrame() : std::make_unique<THTMLEditorFrame>();
            frame->FOnFrameDestroy = [this](TComponent*) { ++destroyed; };
            frame->FOnModified = [this](TComponent*) { ++modified; };
        }
        return frame.get();
    }
    void DesignerActivating(const IPtr<IInterface>& Context) override
    {
        ++activations;
        if (reloadNeeded) GetHTMLEditor()->LoadHTMLIntoDesigner(Context, 0);
        reloadNeeded = false;
    }
    void Hide() override
    {
        if (frame)
            frame->LoadHTMLIntoCodeEditor(IPtr<IInterface>(static_cast<IHtmUpdater*>(this)), false,
                                          frame->WriteOffset());
    }
    bool GetShowTab() override { return showTab; }

    IPtr<TDocumentModule> module;
    std::unique_ptr<THTMLBaseFrameWindow> frame;
    std::function<std::unique_ptr<THTMLBaseFrameWindow>()> makeFrame;
    bool reloadNeeded = true;
    bool showTab = true;
    bool refuseWriter = false;
    int writers = 0;
    int destroyed = 0;
    int modified = 0;
    int activations = 0;
};

class DesignFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        schemas.linkBuildSchemas();
        QFile::link(QStringLiteral(KX_SCHEMAS_DIR "/asp schemas"), schemas.path() + QStringLiteral("asp schemas"));
    }
    void TearDown() override
    {
        kx::closeAllModules();
        // A Design view shown leaves its states with the palette until it
        // hides; the next test starts without them.
        if (const IPtr<IOTAPaletteServices> palette = kx::PaletteServices())
            for (const char* state : {"HTMLDesignerActive", "HTMLDesignerReadOnly", "HTMLDesignerViewFrameShowing"})
                palette->RemovePaletteState(QString::fromLatin1(state));
    }

    // A page file with that content, opened as a module, and its context.
    IPtr<TPageContext> open(const QByteArray& Content, const QString& Name = QStringLiteral("page.html"))
    {
        const QString file = dir.filePath(Name);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Content);
        f.close();
        return IPtr<TPageContext>(new TPageContext(kx::openModule(file)));
    }
    static IPtr<IInterface> context(const IPtr<TPageContext>& C)
    {
        return IPtr<IInterface>(static_cast<IHtmUpdater*>(C.get()));
    }
    // Loads the module's source into its frame and waits for the document.
    THTMLBaseFrameWindow* load(const IPtr<TPageContext>& C)
    {
        THTMLBaseFrameWindow* frame = C->GetHTMLEditor();
        C->reloadNeeded = false;
        // The blank page of the frame's construction completes first.
        waitFor([&] { return frame->GetWebBrowserEx1()->ReadyState() == READYSTATE_COMPLETE; });
        frame->LoadHTMLIntoDesigner(context(C), 0);
        EXPECT_TRUE(waitFor([&] { return !frame->Loading(); }));
        return frame;
    }
    static QString text(const IPtr<TPageContext>& C) { return C->module->Buffer()->Text(); }

    SchemaFolder schemas;
    QTemporaryDir dir;
};
