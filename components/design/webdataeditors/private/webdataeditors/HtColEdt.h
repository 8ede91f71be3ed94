// The table producers' columns editor: the host's collection editor of the
// producer's columns with the table's HTML attributes beside the list and a
// live preview of the produced HTML below it.
//
// The preview is a browser control in user mode: it runs no script and
// loads nothing from the network (the control never does); the data set's
// values reach it as text.  The browser first loads an empty file of the
// editor's own, created exclusively in the system's temporary folder as
// "htctmp<k>.html" (the first k free; mode 0600, never a file that another
// process put there) and deleted when the editor closes.  When that file
// cannot be made the editor is not opened and the error passes on.
#pragma once

#include "webdataeditors/Export.h"

#include "duvevidar/Producers.h"
#include "hostdesign/CollectionEditor.h"

#include <QString>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QSplitter;
class QTimer;
class TWebBrowserEx;

namespace HtColEdt {

class THTMLTableEditor;

// The producer-side link of an editor window: the producer's listener.
class WEBDATAEDITORS_EXPORT THTMLDSTableProducerEditor : public TDSTableProducerEditor {
public:
    THTMLDSTableProducerEditor(THTMLTableEditor* form, TDSTableProducer* producer);
    // Frees the window when it is still linked.
    ~THTMLDSTableProducerEditor() override;
    void Changed() override;
    void PostChange() override;
    THTMLTableEditor* FHTMLTableEditor;
};

class WEBDATAEDITORS_EXPORT THTMLTableEditor : public TCollectionEditor {
public:
    THTMLTableEditor();
    ~THTMLTableEditor() override;

    TDSTableProducer* Producer() const;

    THTMLDSTableProducerEditor* FHTTPDSHandlerEditor = nullptr;
    QString FTempFileName;
    bool FModified = false;
    bool FHaveUIHandler = false;
    bool FHaveSubclass = false;
    bool FWaitDocumentComplete = false;

    QSplitter* Splitter2;
    QGroupBox* TablePropertiesGroup;
    QComboBox* TableAlignCombo;
    QLineEdit* TableBorderEdit;
    QComboBox* TableBgColorCombo;
    QLineEdit* CellPaddingEdit;
    QLineEdit* CellSpacingEdit;
    QLineEdit* TableWidthEdit;
    TWebBrowserEx* WebBrowser;
    QAction* AddAllFieldsCmd;
    QAction* RestoreDefaultsCmd;
    QAction* ActionCheckComplete;

    // The polled update of ActionCheckComplete: the document became ready.
    void ActionCheckCompleteUpdate();
    void UpdateHTMLView();
    void SetHTMLContent(const QString& html);
    void UpdateTableAttributes();
    void UpdateTableComponent();
    void AddAllFieldsExecute();
    void RestoreDefaultsExecute();

    void SelectionUpdate() override;
    void ItemsModified(const IPtr<IDesigner>& designer) override;
    QString ItemCaption(int index) override;

    // The producer changed (its link's Changed) or a change was posted.
    void ProducerChanged();
    void PostChange();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormDeactivate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* e) override;

private:
    void TableDataChanged();
    void TableDataExit();
    void TableDataClicked();
    // Enter and Escape while a field was edited; true when taken.
    bool TableDataKeyPress(QWidget* field, int key);
    void refreshAll();
    void updateCommands();

    bool filling_ = false;
    bool postPending_ = false;
    QTimer* poll_ = nullptr;
};

// Frees every open columns editor (their code goes with the package).
WEBDATAEDITORS_EXPORT void CloseAllEditors();

// The private message a posted change sends the window.
inline constexpr int WM_HTMLTableRefresh = 0x600;

// Creates the empty preview file exclusively in `folder` (which ends with
// a path delimiter): "htctmp1.html", "htctmp2.html", ... the first name that
// nothing has.  Raises (naming the folder) when none can be made.
WEBDATAEDITORS_EXPORT QString CreatePreviewFile(const QString& folder);

} // namespace HtColEdt
