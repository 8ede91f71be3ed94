// The listener the designer's paste hands to the browser control's selection
// services when it sets a text selection after a control: it takes part in
// nothing (each call answers S_OK; the type detail is empty).
#pragma once

#include "webpagedesigner/Export.h"

#include "webbrowser/SelectionServices.h"

class WEBPAGEDESIGNER_EXPORT TSelectionServicesListener : public ISelectionServicesListener {
public:
    HRESULT BeginSelectionUndo() override;
    HRESULT EndSelectionUndo() override;
    HRESULT OnSelectedElementExit(TMarkupPointer* Start, TMarkupPointer* Finish, TMarkupPointer* ContentStart,
                                  TMarkupPointer* ContentFinish) override;
    HRESULT OnChangeType(TSelectionType Type, ISelectionServicesListener* Listener) override;
    HRESULT GetTypeDetail(QString& Detail) override;
};
