// The error records' array of the Pascal file symbols (FileSymbols.h).
#include "ornithhostcore/FileSymbols.h"

bool TOrnithErrorArray::AccessData(const TOrnithErrorRecord** Data)
{
    *Data = nullptr;
    if (locked_) {
        lastError_ = 33; // the lock violation code the system gives
        return false;
    }
    ++accessed_;
    *Data = elements_.constData();
    return true;
}

void TOrnithErrorArray::UnaccessData()
{
    if (accessed_ > 0) --accessed_;
}
