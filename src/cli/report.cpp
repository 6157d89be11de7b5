#include "cli/report.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "format/format_run.h"
#include "platform/code_page.h"

namespace lw {

std::optional<ReportFormat> ReportFormatNamed(std::string_view name) {
  struct Named {
    std::string_view name;
    ReportFormat format;
  };
  constexpr std::array<Named, 5> Formats = {{{"text", ReportFormat::Text},
                                             {"json", ReportFormat::Json},
                                             {"github", ReportFormat::Github},
                                             {"gitlab", ReportFormat::Gitlab},
                                             {"sarif", ReportFormat::Sarif}}};
  for (const Named& named : Formats) {
    if (named.name == name) return named.format;
  }
  return std::nullopt;
}

void RunReport::Add(ReportedFile file) {
  if (m_paths.insert(file.path).second) files.push_back(std::move(file));
}

std::string ReportPath(const std::string& path, int codePage) {
  namespace fs = std::filesystem;
  fs::path shown(path);
  if (shown.is_absolute()) {
    std::error_code failed;
    const fs::path here = fs::current_path(failed);
    if (!failed) shown = shown.lexically_proximate(here);
  }
  std::string relative = shown.lexically_normal().generic_string();
  if (relative.empty()) relative = path;
  return DecodedText(relative, codePage);
}

ReportedFile ReportedFileOf(const FileOutcome& outcome, int codePage) {
  ReportedFile file;
  file.path = ReportPath(outcome.sourcePath.empty() ? outcome.error.path : outcome.sourcePath, codePage);
  if (outcome.failed) {
    file.error = outcome.error.what;
    if (!outcome.error.reason.empty()) file.error += (file.error.empty() ? "" : ": ") + outcome.error.reason;
    return file;
  }
  file.changed = outcome.changed;
  file.firstChange = outcome.changed ? outcome.firstChange : 0;
  file.nesting = outcome.nestingFaults;
  return file;
}

void WriteReport(ReportFormat format, const RunReport& report, std::ostream& out) {
  switch (format) {
    case ReportFormat::Json:
      return WriteJsonReport(report, out);
    case ReportFormat::Github:
      return WriteGithubReport(report, out);
    case ReportFormat::Gitlab:
      return WriteGitlabReport(report, out);
    case ReportFormat::Sarif:
      return WriteSarifReport(report, out);
    case ReportFormat::Text:
      break;
  }
}

std::string NotFormattedMessage(const RunReport& report, const ReportedFile& file) {
  const std::string line = std::to_string(file.firstChange);
  if (report.written) return "Formatted by linewright; line " + line + " was the first to change";
  return "Not formatted as linewright formats it; line " + line + " is the first to change (run linewright format)";
}

std::string GithubEscaped(std::string_view text, bool property) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '%': escaped += "%25"; break;
      case '\r': escaped += "%0D"; break;
      case '\n': escaped += "%0A"; break;
      case ':': escaped += property ? "%3A" : ":"; break;
      case ',': escaped += property ? "%2C" : ","; break;
      default: escaped += c;
    }
  }
  return escaped;
}

void WriteGithubReport(const RunReport& report, std::ostream& out) {
  for (const ReportedFile& file : report.files) {
    const std::string path = GithubEscaped(file.path, true);
    if (file.changed) {
      out << "::error file=" << path << ",line=" << file.firstChange << ",title=Not formatted::"
          << GithubEscaped(NotFormattedMessage(report, file), false) << '\n';
    }
    for (const NestingFault& fault : file.nesting) {
      out << "::warning file=" << path << ",line=" << fault.line << ",title=Nesting error::"
          << GithubEscaped(fault.message, false) << '\n';
    }
  }
}

namespace {

// Fnv1a: the 64-bit FNV-1a hash of text from basis.
std::uint64_t Fnv1a(std::string_view text, std::uint64_t basis) {
  std::uint64_t hash = basis;
  for (char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

void AppendHex(std::string& out, std::uint64_t value) {
  constexpr std::string_view Digits = "0123456789abcdef";
  for (int shift = 60; shift >= 0; shift -= 4) out += Digits[(value >> shift) & 0xf];
}

}  // namespace

std::string Fingerprint(std::string_view kind, std::string_view path, std::string_view message, std::size_t ordinal) {
  std::string key(kind);
  key += '\0';
  key += path;
  key += '\0';
  key += WithoutNumbers(message);
  key += '\0';
  key += std::to_string(ordinal);
  std::string hex;
  AppendHex(hex, Fnv1a(key, 0xcbf29ce484222325ULL));
  AppendHex(hex, Fnv1a(key, 0x84222325cbf29ce4ULL));
  return hex;
}

std::string WithoutNumbers(std::string_view message) {
  std::string masked(message);
  for (char& c : masked) {
    if (c >= '0' && c <= '9') c = '#';
  }
  return masked;
}

std::string UriPathEscaped(std::string_view path) {
  constexpr std::string_view Digits = "0123456789ABCDEF";
  std::string escaped;
  for (char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      escaped += c;
    } else {
      escaped += '%';
      escaped += Digits[byte >> 4];
      escaped += Digits[byte & 0xf];
    }
  }
  return escaped;
}

}  // namespace lw
