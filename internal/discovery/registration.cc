#include "internal/discovery/registration.h"

#include <arpa/inet.h>
#include <poll.h>
#include <stdlib.h>

#include <cerrno>
#include <mutex>

namespace tarnwick::discovery {
namespace {

// TXT strings on the wire: each one preceded by its length byte.
base::Result<std::string> txtRecord(const std::vector<std::string>& strings) {
  std::string out;
  for (const auto& s : strings) {
    if (s.size() > 255) return base::Error("mdns: TXT string longer than 255 bytes");
    out += char(s.size());
    out += s;
  }
  return out;
}

const char* errorText(DNSServiceErrorType code) {
  switch (code) {
    case kDNSServiceErr_NameConflict:
      return "name conflict";
    case kDNSServiceErr_NoSuchName:
      return "no such name";
    case kDNSServiceErr_NoMemory:
      return "out of memory";
    case kDNSServiceErr_BadParam:
      return "bad parameter";
    case kDNSServiceErr_BadReference:
      return "bad reference";
    case kDNSServiceErr_BadState:
      return "bad state";
    case kDNSServiceErr_BadFlags:
      return "bad flags";
    case kDNSServiceErr_Unsupported:
      return "unsupported";
    case kDNSServiceErr_NotInitialized:
      return "registrar not initialized";
    case kDNSServiceErr_AlreadyRegistered:
      return "already registered";
    case kDNSServiceErr_Invalid:
      return "invalid";
    case kDNSServiceErr_Firewall:
      return "blocked by a firewall";
    case kDNSServiceErr_Incompatible:
      return "client library incompatible with the registrar";
    case kDNSServiceErr_BadInterfaceIndex:
      return "bad interface index";
    case kDNSServiceErr_Refused:
      return "refused";
    default:
      return "registrar unavailable or failed";
  }
}

}  // namespace

base::Error registrarError(DNSServiceErrorType code) {
  return base::Error(std::string("mdns registration refused: ") + errorText(code), int(code));
}

base::Result<std::unique_ptr<Registration>> Registration::Register(
    const std::string& name, const std::string& type, const std::string& domain, uint16_t port,
    const std::vector<std::string>& txt, std::chrono::milliseconds wait) {
#ifndef __APPLE__
  // Avahi's compatibility layer otherwise prints a warning to standard error on first use.
  static std::once_flag quiet;
  std::call_once(quiet, [] { ::setenv("AVAHI_COMPAT_NOWARN", "1", 1); });
#endif
  auto record = txtRecord(txt);
  if (!record.ok()) return record.error();
  std::unique_ptr<Registration> r(new Registration(type));
  DNSServiceErrorType err =
      DNSServiceRegister(&r->ref_, 0, kDNSServiceInterfaceIndexAny, name.c_str(), type.c_str(),
                         domain.c_str(), nullptr, htons(port), uint16_t(record.value().size()),
                         record.value().data(), &Registration::onReply, r.get());
  if (err != kDNSServiceErr_NoError) {
    r->ref_ = nullptr;
    return registrarError(err);
  }
  if (auto failed = r->awaitAnswer(wait)) return *failed;
  return r;
}

Registration::~Registration() {
  if (ref_ != nullptr) DNSServiceRefDeallocate(ref_);
}

int Registration::fd() const {
  return DNSServiceRefSockFD(ref_);
}

void DNSSD_API Registration::onReply(DNSServiceRef, DNSServiceFlags, DNSServiceErrorType code,
                                     const char*, const char*, const char*, void* context) {
  auto* self = static_cast<Registration*>(context);
  self->answered_ = true;
  self->error_ = code;
}

base::Status Registration::awaitAnswer(std::chrono::milliseconds wait) {
  auto deadline = std::chrono::steady_clock::now() + wait;
  while (!answered_) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      return base::Error("mdns registration: no answer from the registrar within " +
                         std::to_string(wait.count()) + " ms");
    }
    pollfd p{.fd = fd(), .events = POLLIN, .revents = 0};
    int n = ::poll(&p, 1, int(left.count()));
    if (n < 0 && errno != EINTR) return base::ErrnoError("mdns registration: poll", errno);
    if (n <= 0) continue;
    DNSServiceErrorType err = DNSServiceProcessResult(ref_);
    if (err != kDNSServiceErr_NoError) return registrarError(err);
  }
  if (error_ != kDNSServiceErr_NoError) return registrarError(error_);
  return {};
}

base::Status Registration::processReady() {
  pollfd p{.fd = fd(), .events = POLLIN, .revents = 0};
  if (::poll(&p, 1, 0) <= 0) return {};
  answered_ = false;
  DNSServiceErrorType err = DNSServiceProcessResult(ref_);
  if (err == kDNSServiceErr_NoError && answered_) err = error_;
  if (err != kDNSServiceErr_NoError) return registrarError(err);
  return {};
}

}  // namespace tarnwick::discovery
