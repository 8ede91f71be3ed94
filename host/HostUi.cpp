#include "HostUi.h"

namespace kx {
void fireMainFormCreated() {}
void runIdleOnce() {}
void beforeUnload() {}
std::unique_ptr<QMainWindow> createMainWindow()
{
    auto w = std::make_unique<QMainWindow>();
    w->setWindowTitle(QStringLiteral("KPX"));
    w->resize(1000, 700);
    return w;
}
} // namespace kx
