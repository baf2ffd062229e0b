// One DNS-SD service registration through <dns_sd.h>, owned: destroying it withdraws the
// service. Not thread-safe: its owner serialises every call.
#pragma once

#include <dns_sd.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "internal/base/error.h"

namespace tarnwick::discovery {

class Registration {
 public:
  // Registers on all default interfaces and waits up to `wait` for the registrar's answer,
  // so a refusal (a name this registrar already holds, no registrar) comes back here. A
  // conflict found on the network is settled by the registrar, which picks a new name.
  static base::Result<std::unique_ptr<Registration>> Register(
      const std::string& name, const std::string& type, const std::string& domain, uint16_t port,
      const std::vector<std::string>& txt, std::chrono::milliseconds wait);

  ~Registration();
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;

  int fd() const;
  const std::string& type() const { return type_; }
  // Handles what the registrar sent, if anything (never blocks). An error means the
  // registration has ended (a later name conflict, the registrar went away).
  base::Status processReady();

 private:
  explicit Registration(std::string type) : type_(std::move(type)) {}
  static void DNSSD_API onReply(DNSServiceRef, DNSServiceFlags, DNSServiceErrorType,
                                const char* name, const char* type, const char* domain,
                                void* context);
  base::Status awaitAnswer(std::chrono::milliseconds wait);

  std::string type_;
  DNSServiceRef ref_ = nullptr;
  bool answered_ = false;
  DNSServiceErrorType error_ = kDNSServiceErr_NoError;
};

// The registrar's error as an error value: "mdns registration refused: name conflict".
base::Error registrarError(DNSServiceErrorType code);

}  // namespace tarnwick::discovery
