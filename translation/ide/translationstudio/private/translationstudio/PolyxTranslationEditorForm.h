// The translation editor inside the IDE: a view "Translation Editor" in the
// host's editor area whose frame hosts the editor form of one notes file at
// a time (the form of the file's type), with a dock panel below it.  One
// view for the IDE: showing it again selects it.  The current file and form
// are shared by all frames.
#pragma once

#include "translationstudio/Export.h"

#include "hostdesign/EditorViewsIntf.h"

#include <QString>
#include <QWidget>

class TPolyxTranslatorForm;

// The frame that hosts an editor form: its client-aligned workspace panel.
class TRANSLATIONSTUDIO_EXPORT TPolyxIDEFrameMain : public QWidget {
public:
    explicit TPolyxIDEFrameMain(QWidget* Parent);
    // Opens the file in its type's editor form: nothing for the file that is
    // open; the shown form may refuse to close, and then nothing changes; a
    // file whose extension no file type serves raises before anything
    // changes.  An empty name closes the current file.
    void OpenFile(const QString& AFileName);
    QWidget* pnlWorkspace = nullptr;

protected:
    void resizeEvent(QResizeEvent* Event) override;
};

class TRANSLATIONSTUDIO_EXPORT TTranslationEditorFrame : public TPolyxIDEFrameMain {
public:
    explicit TTranslationEditorFrame(QWidget* Parent);
    ~TTranslationEditorFrame() override;
    QWidget* DockSplitter = nullptr; // 3 pixels high, hidden
    QWidget* pnlDock = nullptr;      // 36 pixels high

private:
    int idleCookie_ = 0;
};

// The file currently open in the translation editor and its form.
TRANSLATIONSTUDIO_EXPORT QString PolyxCurrentTranslationFile();
TRANSLATIONSTUDIO_EXPORT TPolyxTranslatorForm* PolyxCurrentTranslationForm();

class TRANSLATIONSTUDIO_EXPORT TTranslationEditorView : public TInterfacedObject, public INTACustomEditorView {
public:
    KX_INTERFACES(INTACustomEditorView)
    QString GetCaption() override { return QStringLiteral("Translation Editor"); }
    QString GetEditorWindowCaption() override { return GetCaption(); }
    QString GetViewIdentifier() override { return QStringLiteral("TranslationEditorView"); }
    QWidget* CreateFrame(QWidget* Parent) override;
    void FrameCreated(QWidget*) override {}
    bool GetCanCloneView() override { return false; }
    IPtr<INTACustomEditorView> CloneEditorView() override { return {}; }
    void Close(bool& Allowed) override { Allowed = true; }
    void SelectView() override {}
    void DeselectView() override {}
    void OpenFile(const QString& AFileName);
    TTranslationEditorFrame* Frame() const { return FOwnedFrame; }

private:
    TTranslationEditorFrame* FOwnedFrame = nullptr;
};

// Loads the translators (once), then shows the one translation editor view:
// made on the first call, selected on later ones.
TRANSLATIONSTUDIO_EXPORT IPtr<TTranslationEditorView> ShowTranslationEditorView();
// Shows the view and opens the file in it.
TRANSLATIONSTUDIO_EXPORT void PolyxOpenFileInTranslationEditor(const QString& AFileName);

namespace PolyxTranslationEditorForm {
void initialization();
void finalization();
} // namespace PolyxTranslationEditorForm
