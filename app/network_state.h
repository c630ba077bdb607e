#pragma once

namespace quorvan {

// Whether the machine is online, as the map asks it before loading its page.
class NetworkState {
 public:
  virtual ~NetworkState() = default;
  virtual bool IsOnline() = 0;
};

// The platform's reachability. Where no backend can tell (no network
// manager), the answer is "online": the page works without tiles too, and
// says so itself when they do not load.
class SystemNetworkState : public NetworkState {
 public:
  SystemNetworkState();
  bool IsOnline() override;

 private:
  bool available_ = false;
};

}  // namespace quorvan
