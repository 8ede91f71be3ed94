// What the data-binding wizard's DadoVAD page makes on the designed form
// when the wizard finishes: a binding source over a DadoVAD table or
// query, with a new connection (its physical driver link and a wait
// cursor when the form has none) unless an existing connection was chosen.
//
//     TBindDVScopeAnswers a;
//     a.ConnectionDefName = "Sample SQLite";
//     a.ConnectionDefDriverName = "SQLite";
//     a.CommandText = "Order Details";
//     TBindSourceDB* s = BindCompDVReg::CreateDVScope(*designer, a);
//     // BindSourceOrder_Details over DVTableOrder_Details on DVConnectionSample_SQLite
#pragma once

#include "bindingaccesseditors/BindDVDataSetFrameUnit.h"
#include "bindingaccesseditors/Export.h"

#include "hostbindingdesign/BindScopeWizard.h"

#include <QPointer>
#include <QString>

class TBindSourceDB;
class TDVConnection;
struct IDesigner;

namespace BindCompDVReg {

// "DadoVAD": the name the wizard lists the data source under.
BINDINGACCESSEDITORS_EXPORT extern const QString SDadoVAD;

enum class TCommandType { Table = 0, Query = 1 };

// The page's answers.
struct TBindDVScopeAnswers {
    // The chosen connection component; null for a new connection.
    TDVConnection* ConnectionComponent = nullptr;
    QString ConnectionDefName;
    QString ConnectionDefDriverName;
    QString UserName;
    bool PasswordRequired = true;
    TCommandType CommandType = TCommandType::Table;
    QString CommandText;
};

// An identifier made of a text: double quotes removed, a first character
// that is not a letter or "_" becomes "_", and every other character that
// is not a letter, a digit or "_" becomes "_".
BINDINGACCESSEDITORS_EXPORT QString IdentifierOf(const QString& Text);

// Makes the components on the designer's root (each at 0,0) and answers
// the binding source; its data set is then opened, and an error while
// opening goes to the application's exception handler.  An error while
// making them frees what was made here (a chosen connection stays) and
// passes on.  The DadoVAD and binding-source classes must be registered.
BINDINGACCESSEDITORS_EXPORT TBindSourceDB* CreateDVScope(IDesigner& Designer, const TBindDVScopeAnswers& Answers);

// The wizard frame that hosts the DadoVAD page.
class BINDINGACCESSEDITORS_EXPORT TBindSourceDVControlFrame : public hostbindingdesign::TWizardFrame {
public:
    using hostbindingdesign::TWizardFrame::TWizardFrame;
    ~TBindSourceDVControlFrame() override;
    QWidget* Frame() override { return FFrame.get(); }
    BindDVDataSetFrameUnit::TBindDVDataSetFrame* Page() const { return FFrame.get(); }
    // Makes the page once (Init presets it), gives it the designer and
    // initializes it.
    void CreateFrame(const std::function<void(QWidget* Page)>& Init) override;
    // Without a page: valid, not complete, no information.
    bool Validate() override { return FFrame ? FFrame->Validate() : true; }
    bool IsComplete() override { return FFrame && FFrame->IsComplete(); }
    bool GetInfo(QString& Info) override { return FFrame && FFrame->GetInfo(Info); }
    // The page's answers made into components (CreateDVScope).
    TBindSourceDB* CreateScope();

private:
    std::unique_ptr<BindDVDataSetFrameUnit::TBindDVDataSetFrame> FFrame;
};

class BINDINGACCESSEDITORS_EXPORT TNewBindSourceDVManager : public hostbindingdesign::TNewBindScopeManager {
public:
    TNewBindSourceDVManager(IPtr<IDesigner> Designer, TComponent* Owner) : FOwner(Owner), FDesigner(std::move(Designer))
    {}
    // The page's test data set, opened (an error goes to the application's
    // handler, and the data set is still answered).
    TDataSet* GetDataSet() override;
    hostbindingdesign::TWizardFrame* GetWizardFrame() override;
    std::unique_ptr<hostbindingdesign::TWizardFrame> CreateWizardFrame(TComponent* Owner) override;
    TComponent* CreateScope() override;

private:
    std::unique_ptr<hostbindingdesign::TWizardFrame> FFrame;
    TComponent* FOwner;
    IPtr<IDesigner> FDesigner;
};

class BINDINGACCESSEDITORS_EXPORT TBindSourceDVFrameFactory : public hostbindingdesign::TBindScopeFactory {
public:
    using hostbindingdesign::TBindScopeFactory::TBindScopeFactory;
    bool Enabled() override { return true; }
    QString DisplayName() override { return SDadoVAD; }
    QString ScopeClassName() override { return QStringLiteral("TBindSourceDB"); }
    std::unique_ptr<hostbindingdesign::TNewBindScopeManager> CreateManager(TComponent* Owner) override;
    IPtr<IInterface> Editor() override { return {}; }
};

// The package's registration: demand loading off, the factory with the
// host's binding wizard, the DadoVAD and binding-source classes.  The
// handle of the factory is held until Unregister.
BINDINGACCESSEDITORS_EXPORT void Register();
BINDINGACCESSEDITORS_EXPORT void Unregister();
BINDINGACCESSEDITORS_EXPORT void finalization();

} // namespace BindCompDVReg
