// The designer's link to the host's page modules (HTMLDesignerLink.cpp).
#pragma once

namespace HTMLDesignerLink {
void IDERegister();
void finalization();
} // namespace HTMLDesignerLink
