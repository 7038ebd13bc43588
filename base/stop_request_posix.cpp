#include <signal.h>
#include <string.h>

#include <csignal>

#include "base/stop_request.h"

namespace orindel {
namespace {

volatile std::sig_atomic_t g_stop_signal = 0;

extern "C" void OnStopSignal(int signal_number) {
  g_stop_signal = signal_number;
}

}  // namespace

void CatchStopRequests() {
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // Restarted system calls keep a signal from turning into a failed read or write: the stop is
  // taken at the next step, as a cancellation.
  action.sa_flags = SA_RESTART;
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT}) {
    sigaction(signal_number, &action, nullptr);
  }
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

bool StopRequested() {
  return g_stop_signal != 0;
}

std::string StopRequestName() {
  const int signal_number = g_stop_signal;
  if (signal_number == 0) {
    return {};
  }
  const char* abbreviation = ::sigabbrev_np(signal_number);
  return abbreviation != nullptr ? std::string("SIG") + abbreviation
                                 : "signal " + std::to_string(signal_number);
}

std::string_view StopRequestsShown() {
  return "SIGINT, SIGTERM, SIGHUP, SIGPIPE or SIGQUIT";
}

}  // namespace orindel
