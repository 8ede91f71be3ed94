// How a client authenticates at the agent: a password or a password file.
#pragma once

#include <QString>

namespace RAClientBase {

struct TRACredential {
    QString PasswordOrPassFile; // a password, or the path of a file holding one
    bool IsPassword = true;     // false: PasswordOrPassFile is a file path
    bool IsEncrypted = false;   // the password is already in the one-way encoding

    // Empty text, a password, not encoded.
    void Init()
    {
        PasswordOrPassFile.clear();
        IsPassword = true;
        IsEncrypted = false;
    }
};

} // namespace RAClientBase
