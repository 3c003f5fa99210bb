/*
 * Calls the action on a signal, or nothing while none is set.
 */
#include "stop_requests.h"

namespace ostrel {

StopRequests::StopRequests()
    : FSignals([this](int) {
          if (FAction)
              FAction();
      }) {}

} // namespace ostrel
