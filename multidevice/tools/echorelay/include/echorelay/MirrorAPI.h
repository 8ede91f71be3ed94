// The designer mirror hub's interfaces: the service (found through the IDE
// services) and the listeners that receive the designed form.
//
//     if (auto hub = Supports<IMirrorService>(KestrixIDEServices()))
//         hub->RegisterListener(listener);
#pragma once

#include "rtl/Interfaces.h"
#include "rtl/MemoryStream.h"

// Receives the designed form, written into a stream.
struct IMirrorListener : IInterface {
    KX_INTERFACE(IMirrorListener, IInterface, "{EE6D4ED9-1CD0-45AF-94C3-8DA7507E63B4}");
    // True while the listener wants streams.
    virtual bool CanHandleStream() = 0;
    // One written form, positioned at its end.  The hub owns the stream:
    // the listener neither keeps nor frees it.
    virtual void SendStream(TMemoryStream* Stream) = 0;
};

struct IMirrorService : IInterface {
    KX_INTERFACE(IMirrorService, IInterface, "{B7E62C00-B55E-4A28-816B-6D6E2AA58D2D}");
    // Hands the active form to this one listener at once, whatever its
    // CanHandleStream says.
    virtual void EnsureStream(const IPtr<IMirrorListener>& Listener) = 0;
    // Each listener is kept once, in the order registered.
    virtual void RegisterListener(const IPtr<IMirrorListener>& Listener) = 0;
    virtual void UnregisterListener(const IPtr<IMirrorListener>& Listener) = 0;
};
