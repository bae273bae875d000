// Sets an environment variable for a scope; null unsets it. The time zone is read again each
// time, for the tests that change TZ.
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

class TQRScopedEnv {
public:
    TQRScopedEnv(const char* name, const char* value) : fName(name)
    {
        const char* old = std::getenv(name);
        fHad = old != nullptr;
        fOld = old ? old : "";
        Set(value);
    }
    ~TQRScopedEnv() { Set(fHad ? fOld.c_str() : nullptr); }
    TQRScopedEnv(const TQRScopedEnv&) = delete;
    TQRScopedEnv& operator=(const TQRScopedEnv&) = delete;

private:
    void Set(const char* value)
    {
        if (value)
            setenv(fName.c_str(), value, 1);
        else
            unsetenv(fName.c_str());
        tzset();
    }

    std::string fName;
    std::string fOld;
    bool fHad;
};
