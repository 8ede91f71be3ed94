// The host's type-library options page: a page of the environment options
// that a personality's own type-library page derives from.  It holds the
// page's form (a column that the derived page fills with its groups) and
// turns the options dialog's load and save broadcasts into LoadOptions and
// SaveOptions.
#pragma once

#include "hostcomsupport/Export.h"

#include "hostdesign/OptionsDialog.h"

class QVBoxLayout;
class QWidget;

// The broadcasts that load the page's values and store them.
inline constexpr int cmPropertySheetLoad = 102;
inline constexpr int cmPropertySheetSave = 103;

class HOSTCOMSUPPORT_EXPORT TTypeLibOptions : public TPropertySheet {
public:
    explicit TTypeLibOptions(TComponent* Owner = nullptr);
    ~TTypeLibOptions() override;

    // The page's form and the column its groups go in, top to bottom.
    QWidget* Form() const { return FForm; }
    QVBoxLayout* FormLayout() const { return FLayout; }
    // 102 runs LoadOptions, 103 SaveOptions; others answer 0.
    qintptr PropertySheetBroadcast(int Msg, qintptr Param) override;

protected:
    virtual void LoadOptions() {}
    virtual void SaveOptions() {}

private:
    QWidget* FForm;
    QVBoxLayout* FLayout;
};
