#include "Backend.h"

#include "vevizeriv/Errors.h"

namespace vevizeriv {

// The RezaVeza driver's backend over the remote-method client is not part
// of this build yet: its open fails clearly, as the unavailable engines do.
std::unique_ptr<Backend> createRezaVezaBackend()
{
    throw TVEVizerivError(TVEVizerivErrorCodes::ConnectionFailed,
                          QStringLiteral("The RezaVeza driver is not available in this build"));
}

} // namespace vevizeriv
