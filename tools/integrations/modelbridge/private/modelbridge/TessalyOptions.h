// The modeling engine's option pages in the environment options dialog and
// in the command search.  The add-in options module makes, each time the
// dialog opens, one heading page per engine category (formatter categories
// first) and one page per engine option page; three counters number them
// in the order made.  An engine page whose path begins with "Formatter" is
// placed under "Language.".  OK makes the engine apply its options.
#pragma once

#include "modelbridge/Export.h"

#include "hostdesign/IDERegistry.h"
#include "hostdesign/OptionsDialog.h"
#include "hostdesign/SeekwiseSearch.h"
#include "hostdotnet/ManagedAddIns.h"

#include <QPointer>

class MODELBRIDGE_EXPORT TTessalyAddInOptions : public TAddInOptions {
public:
    explicit TTessalyAddInOptions(TComponent* Owner = nullptr);
    ~TTessalyAddInOptions() override;
    void CustomizeDialog(QStringList& PropertySheets) override;
    bool MakesPagesWithDialog() const override { return true; }
};

// Heading page of a general category.
class MODELBRIDGE_EXPORT TTessalyOptionsMain : public TPropertySheet {
public:
    explicit TTessalyOptionsMain(TComponent* Owner = nullptr);
    int HelpContext = 13700;
    int Category = 0;
};

// Heading page of a formatter category.
class MODELBRIDGE_EXPORT TTessalyOptionsFormatter : public TPropertySheet {
public:
    explicit TTessalyOptionsFormatter(TComponent* Owner = nullptr);
    int HelpContext = 13711;
    int Category = 0;
};

// One engine option page, hosting the engine's window of the page.
class MODELBRIDGE_EXPORT TTessalyOptions : public TPropertySheet {
public:
    explicit TTessalyOptions(TComponent* Owner = nullptr);
    ~TTessalyOptions() override;
    void PageShown() override;
    QWidget* PageWidget() const override { return FOptionControl.data(); }
    qintptr PropertySheetBroadcast(int Msg, qintptr Param) override;
    int PageIndex = 0;
    int HelpContext = 0;
    TDotNetWinControl* OptionControl() const { return FOptionControl.data(); }

private:
    QPointer<TDotNetWinControl> FOptionControl;
};

// Where an engine page of that path sits in the page tree.
MODELBRIDGE_EXPORT QString TessalyPageAreaPath(const QString& EnginePath);

// Registers the page classes and the add-in options class (and the reverse).
MODELBRIDGE_EXPORT void RegisterTessalyOptionPages();
// The category page classes and the add-in options class; the engine page
// class goes on its own, last.
MODELBRIDGE_EXPORT void UnregisterTessalyOptionPages();
MODELBRIDGE_EXPORT void UnregisterTessalyEnginePageClass();
MODELBRIDGE_EXPORT TTessalyAddInOptions* TessalyAddInOptions();

// The command-search provider: on the first request it adds one entry per
// engine page (1 to the page count) under the category "Preferences".
class MODELBRIDGE_EXPORT TTessalySeekwise : public TInterfacedObject,
                                            public INTASeekwiseProvider,
                                            public TBaseSeekwiseManager {
public:
    KX_INTERFACES(INTASeekwiseProvider)
    ~TTessalySeekwise() override;
    TBaseSeekwiseManager* SeekwiseManager() override { return this; }
    QString GetCategory() override { return sPreferences; }
    void FillItems(QList<SeekwiseItem>& Items) override;

private:
    bool FInitialized = false;
};

MODELBRIDGE_EXPORT void RegisterTessalySeekwiseActions();
MODELBRIDGE_EXPORT void UnregisterTessalySeekwiseActions();
// The host's index of the provider; -1 when not registered.
MODELBRIDGE_EXPORT int TessalySeekwiseIndex();
