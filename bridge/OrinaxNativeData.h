// OrinaxNativeData: one result the host application reports back (a purchase's or a video ad's).
#pragma once

#include "engine/Ref.h"

#include <string>

// Lives only while its notification is delivered: an observer that needs a field copies it.
class OrinaxNativeData final : public eng::Ref {
public:
    OrinaxNativeData(int type, int status, std::string message)
        : type(type), status(status), message(std::move(message)) {}

    const int type;
    const int status;
    // Empty when the host gave none.
    const std::string message;
};
