#pragma once

// Error and Result: the one way the core reports what failed.
//
// An Error names the step that failed ("cannot open", "cannot rename"), the path
// it was working on, and the system's reason (strerror text or our own words).
// Core functions never throw; they return Status or Result<T>.

#include <cerrno>
#include <string>
#include <utility>
#include <variant>

namespace lw {

struct Error {
  std::string what;    // the step that failed, e.g. "cannot open"
  std::string path;    // the file or directory concerned; may be empty
  std::string reason;  // the system's reason or our own, e.g. "No such file or directory"

  // "PATH: what: reason", leaving out the parts that are empty.
  std::string Message() const;
};

// An Error whose reason is strerror(err).
Error SystemError(std::string what, std::string path, int err = errno);
// IsAbsent: error says that its file, or a folder on its way, does not
// exist (the reason SystemError gives ENOENT).
bool IsAbsent(const Error& error);

class Status {
 public:
  Status() = default;
  Status(Error error) : m_error(std::move(error)), m_failed(true) {}  // NOLINT: implicit on purpose

  bool ok() const { return !m_failed; }
  explicit operator bool() const { return ok(); }
  const Error& error() const { return m_error; }

 private:
  Error m_error;
  bool m_failed = false;
};

template <typename T>
class Result {
 public:
  Result(T value) : m_value(std::move(value)) {}      // NOLINT: implicit on purpose
  Result(Error error) : m_value(std::move(error)) {}  // NOLINT: implicit on purpose

  bool ok() const { return std::holds_alternative<T>(m_value); }
  explicit operator bool() const { return ok(); }
  const T& value() const& { return std::get<T>(m_value); }
  T& value() & { return std::get<T>(m_value); }
  T&& value() && { return std::get<T>(std::move(m_value)); }
  const Error& error() const { return std::get<Error>(m_value); }
  Status status() const { return ok() ? Status() : Status(error()); }

 private:
  std::variant<T, Error> m_value;
};

}  // namespace lw
