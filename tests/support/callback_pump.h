// Runs a storefront client's callbacks until a condition holds or a time
// passes, for the tests that sign in to a server of their own.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace testsupport {

// True once done() holds; done() is asked once more at the end.
template <class Client>
bool PumpCallbacks(Client& client, const std::function<bool()>& done, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    client.RunCallbacks();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}

}  // namespace testsupport
