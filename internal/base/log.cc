#include "internal/base/log.h"

#include <spdlog/details/null_mutex.h>
#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/dist_sink.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>

namespace tarnwick::base::log {
namespace {

constexpr const char* kPattern = "%Y/%m/%d %H:%M:%S %v";

// Writes whole formatted lines to a file descriptor; write errors are dropped on purpose
// (a log line has nowhere else to go).
class FdSink final : public spdlog::sinks::base_sink<spdlog::details::null_mutex> {
 public:
  explicit FdSink(int fd) : fd_(fd) {}

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    spdlog::memory_buf_t buf;
    formatter_->format(msg, buf);
    const char* p = buf.data();
    size_t left = buf.size();
    while (left > 0) {
      ssize_t n = ::write(fd_, p, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      p += n;
      left -= size_t(n);
    }
  }
  void flush_() override {}

 private:
  int fd_;
};

struct Logger {
  std::shared_ptr<spdlog::sinks::dist_sink_mt> dist;
  std::shared_ptr<spdlog::logger> logger;
  std::shared_ptr<spdlog::sinks::sink> initial = Made(STDERR_FILENO);

  Logger() : dist(std::make_shared<spdlog::sinks::dist_sink_mt>()) {
    dist->set_pattern(kPattern);
    dist->add_sink(initial);
    logger = std::make_shared<spdlog::logger>("tarnwick", dist);
    logger->set_pattern(kPattern);
    logger->set_level(spdlog::level::info);
  }

  static std::shared_ptr<spdlog::sinks::sink> Made(int fd) {
    auto sink = std::make_shared<FdSink>(fd);
    sink->set_pattern(kPattern);
    return sink;
  }
};

Logger& TheLogger() {
  static Logger* instance = new Logger();  // never destroyed: threads may log during exit
  return *instance;
}

}  // namespace

void Line(std::string_view message) {
  TheLogger().logger->info("{}", message);
}

void UseStdoutAndFile(int fileFd) {
  Logger& l = TheLogger();
  // Standard output before the file; test captures stay behind them.
  l.dist->remove_sink(l.initial);
  std::vector<std::shared_ptr<spdlog::sinks::sink>> sinks{Logger::Made(STDOUT_FILENO),
                                                          Logger::Made(fileFd)};
  for (const auto& capture : l.dist->sinks()) sinks.push_back(capture);
  l.dist->set_sinks(sinks);
}

struct Capture::Sink final : spdlog::sinks::base_sink<std::mutex> {
  std::vector<std::string> lines;

  std::vector<std::string> Copy() {
    std::lock_guard lock(mutex_);
    return lines;
  }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    lines.emplace_back(msg.payload.data(), msg.payload.size());
  }
  void flush_() override {}
};

Capture::Capture() : sink_(std::make_shared<Sink>()) {
  TheLogger().dist->add_sink(sink_);
}

Capture::~Capture() {
  TheLogger().dist->remove_sink(sink_);
}

std::vector<std::string> Capture::Lines() const {
  return sink_->Copy();
}

bool Capture::Contains(std::string_view message) const {
  auto lines = Lines();
  return std::find(lines.begin(), lines.end(), message) != lines.end();
}

}  // namespace tarnwick::base::log
