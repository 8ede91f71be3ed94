// The package's start-up (see RefactorReg.h).
#include "restructurer/RefactorReg.h"

#include "restructurer/FindReferencesFrm.h"
#include "restructurer/RefactorCmds.h"
#include "restructurer/RefactoringFrm.h"

#include "hostcore/HostEvents.h"
#include "hostcore/RegistrationList.h"
#include "hostdotnet/ManagedAddIns.h"
#include "loom/Dialogs.h"
#include "rtl/Exceptions.h"

namespace {

class TStartup;
TStartup* gStartup = nullptr;

class TStartup {
public:
    TStartup()
    {
        // gStartup is still null while this constructor runs, so an event arriving during it would
        // do nothing; IDERegister asks mainFormWasCreated afterwards.
        FEvent = kx::addHandler(MainFormCreated(), [] {
            if (gStartup) gStartup->mainFormCreated();
        });
        try {
            RegisterIDEAddIn(sRefactoringAssembly);
        } catch (const Exception& e) {
            MessageDlg(e.Message(), mtError, mbOK);
        }
    }

    // Makes the commands and the windows; then the start-up object goes.
    void mainFormCreated()
    {
        FEvent.reset();
        try {
            new TRefactorCommands; // the unit keeps it
            CreateFindReferencesForm();
            CreateRefactoringForm();
        } catch (const Exception& e) {
            MessageDlg(e.Message(), mtError, mbOK);
        }
        // Must stay the last statement, because the object deletes itself here. The global is
        // nulled before the destructor runs, and an Exception caught above still gets this far.
        if (gStartup == this) delete std::exchange(gStartup, nullptr);
    }

private:
    kx::RegistrationHandle FEvent;
};

} // namespace

namespace RefactorReg {

void IDERegister()
{
    // While a start-up object waits for the main form, a second call changes nothing.
    if (gStartup) return;
    gStartup = new TStartup;
    // With the main form already there, the work runs at once and gStartup is null again
    // afterwards.
    if (kx::mainFormWasCreated()) gStartup->mainFormCreated();
}

void finalization() { delete std::exchange(gStartup, nullptr); }

} // namespace RefactorReg
