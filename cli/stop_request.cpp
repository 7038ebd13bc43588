#include "stop_request.h"

#include <signal.h>

#include <csignal>

namespace orindel::cli {
namespace {

volatile std::sig_atomic_t g_stop_signal = 0;

extern "C" void OnStopSignal(int signal_number) {
  g_stop_signal = signal_number;
}

}  // namespace

void CatchStopSignals() {
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // Restarted system calls keep a signal from turning into a failed read or write: the stop is
  // taken at the next chunk, as a cancellation.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool StopRequested() {
  return g_stop_signal != 0;
}

int StopSignal() {
  return g_stop_signal;
}

}  // namespace orindel::cli
