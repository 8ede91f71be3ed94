// The one Qt application object of a fuzz harness.
//
//   static auto* app = kxfuzz::application<QApplication>(argc, argv);
//
// Made once, on the offscreen platform, and kept to the end of the process:
// torn down by the exit handlers, Qt's font engines would be gone before the
// leak check looks.  Without arguments the application gets the name "fuzz".
#pragma once

#include <QtGlobal>

namespace kxfuzz {

template <class App>
App* application(int* argc = nullptr, char*** argv = nullptr)
{
    static App* const app = [&] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int ownArgc = 1;
        static char name[] = "fuzz";
        static char* ownArgv[] = {name, nullptr};
        return new App(argc ? *argc : ownArgc, argv ? *argv : ownArgv);
    }();
    return app;
}

} // namespace kxfuzz
