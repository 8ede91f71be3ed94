// The translation tools' five pages of the IDE's environment options
// dialog (main, repository, colour, font and form designer) and the
// add-ins that put them into the dialog.  The pages show the tabs of the
// stand-alone options dialog (one hidden instance shared by the pages of an
// open dialog), so both edit the same controls; OK applies each page's part.
#pragma once

#include "translationstudio/Export.h"

#include "hostdesign/IDERegistry.h"
#include "hostdesign/OptionsDialog.h"

#include <QString>

#include <memory>

class QWidget;
class TfrmPolyxExtOptionPage;
class TPropCheckBox;
class TPropEdit;

namespace polyxidepages {
struct TOptionSession;
} // namespace polyxidepages

class TRANSLATIONSTUDIO_EXPORT TPolyxIDEOptionPage : public TPropertySheet {
public:
    TPolyxIDEOptionPage(TComponent* owner, const QString& caption, int helpContext);
    ~TPolyxIDEOptionPage() override;
    // The page's place in the options tree, its help context and its widget.
    QString Caption() const { return caption_; }
    int HelpContext() const { return helpContext_; }
    virtual QWidget* Page() const = 0;
    // The stand-alone dialog whose tabs the pages show.
    TfrmPolyxExtOptionPage* Form() const;
    qintptr PropertySheetBroadcast(int Msg, qintptr Param) override;

protected:
    // The dialog closed with OK.  The values bound to the option store are
    // stored once by whichever page of the dialog was made; each page then
    // applies its own copies (colour schemes, fonts).
    virtual void ApplyOK() {}
    std::shared_ptr<polyxidepages::TOptionSession> session_;

private:
    QString caption_;
    int helpContext_;
};

class TRANSLATIONSTUDIO_EXPORT TPolyxMainOptionPage : public TPolyxIDEOptionPage {
public:
    explicit TPolyxMainOptionPage(TComponent* owner = nullptr);
    QWidget* Page() const override;
};

class TRANSLATIONSTUDIO_EXPORT TPolyxRepositoryOptionPage : public TPolyxIDEOptionPage {
public:
    explicit TPolyxRepositoryOptionPage(TComponent* owner = nullptr);
    QWidget* Page() const override;
};

class TRANSLATIONSTUDIO_EXPORT TPolyxColorOptionPage : public TPolyxIDEOptionPage {
public:
    explicit TPolyxColorOptionPage(TComponent* owner = nullptr);
    QWidget* Page() const override;
    void PageShown() override;

protected:
    void ApplyOK() override;
};

class TRANSLATIONSTUDIO_EXPORT TPolyxFontOptionPage : public TPolyxIDEOptionPage {
public:
    explicit TPolyxFontOptionPage(TComponent* owner = nullptr);
    QWidget* Page() const override;

protected:
    void ApplyOK() override;
};

class TRANSLATIONSTUDIO_EXPORT TPolyxFormDesignerOptionPage : public TPolyxIDEOptionPage {
public:
    explicit TPolyxFormDesignerOptionPage(TComponent* owner = nullptr);
    QWidget* Page() const override;
    TPropCheckBox* cbDisplayGrid() const;
    TPropCheckBox* cbSnapToGrid() const;
    TPropEdit* edGridSizeX() const;
    TPropEdit* edGridSizeY() const;
};

// The add-ins: each names its page class to the dialog.
class TPolyxAddInOptions : public TAddInOptions {
public:
    TPolyxAddInOptions(TComponent* owner, QString pageClass) : TAddInOptions(owner), pageClass_(std::move(pageClass)) {}
    void CustomizeDialog(QStringList& PropertySheets) override { PropertySheets.append(pageClass_); }

private:
    QString pageClass_;
};

#define POLYX_ADDIN(Name, PageClass)                                                                                   \
    class Name : public TPolyxAddInOptions {                                                                           \
    public:                                                                                                            \
        explicit Name(TComponent* owner = nullptr) : TPolyxAddInOptions(owner, QStringLiteral(PageClass)) {}           \
    };
POLYX_ADDIN(TPolyxAddInMainOptions, "TPolyxMainOptionPage")
POLYX_ADDIN(TPolyxAddInRepositoryOptions, "TPolyxRepositoryOptionPage")
POLYX_ADDIN(TPolyxAddInColorOptions, "TPolyxColorOptionPage")
POLYX_ADDIN(TPolyxAddInFontOptions, "TPolyxFontOptionPage")
POLYX_ADDIN(TPolyxAddInFormDesignerOptions, "TPolyxFormDesignerOptionPage")
#undef POLYX_ADDIN

namespace PolyxIDEOptionPages {
void initialization();
void finalization();
} // namespace PolyxIDEOptionPages
