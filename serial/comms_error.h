#pragma once

#include "platform/exception.h"

namespace ostrel {

// A serial port that cannot be opened or started; the message is shown to the user.
class ECommsError : public Exception {
public:
    using Exception::Exception;
};

} // namespace ostrel
