// The reports that are JSON documents: the program's own, GitLab's Code
// Quality report and SARIF 2.1.0. Every text in them is UTF-8: paths are
// decoded (ReportPath) and messages are ASCII, but a byte that is no UTF-8
// is replaced rather than thrown at.

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>

#include "cli/report.h"
#include "version.h"

namespace lw {
namespace {

using json = nlohmann::ordered_json;

constexpr std::string_view NotFormattedRule = "not-formatted";
constexpr std::string_view NestingRule = "nesting-error";

void Dump(const json& document, std::ostream& out) {
  out << document.dump(2, ' ', false, json::error_handler_t::replace) << '\n';
}

// Finding: one result of a report, in the order the files and their lines come.
struct Finding {
  std::string_view rule;
  const ReportedFile* file;
  std::size_t line;
  std::string message;
  std::string fingerprint;
};

// Findings: the not-formatted finding of each changed file, then its nesting
// errors, file by file; each with its fingerprint.
std::vector<Finding> Findings(const RunReport& report) {
  std::vector<Finding> findings;
  for (const ReportedFile& file : report.files) {
    if (file.changed) {
      std::string message = NotFormattedMessage(report, file);
      findings.push_back(
          Finding{NotFormattedRule, &file, file.firstChange, message, Fingerprint(NotFormattedRule, file.path, "", 0)});
    }
    std::map<std::string, std::size_t> seen;  // how often each message came in this file
    for (const NestingFault& fault : file.nesting) {
      const std::size_t ordinal = seen[WithoutNumbers(fault.message)]++;
      findings.push_back(
          Finding{NestingRule, &file, fault.line, fault.message, Fingerprint(NestingRule, file.path, fault.message, ordinal)});
    }
  }
  return findings;
}

}  // namespace

void WriteJsonReport(const RunReport& report, std::ostream& out) {
  json files = json::array();
  for (const ReportedFile& file : report.files) {
    json lines = json::array();
    json messages = json::array();
    for (const NestingFault& fault : file.nesting) {
      lines.push_back(fault.line);
      messages.push_back(fault.message);
    }
    json entry = {{"path", file.path},
                  {"changed", file.changed},
                  {"firstChange", file.changed ? json(file.firstChange) : json(nullptr)},
                  {"nestingErrors", lines},
                  {"nestingMessages", messages}};
    if (!file.error.empty()) entry["error"] = file.error;
    files.push_back(std::move(entry));
  }
  Dump(json{{"version", 1}, {"written", report.written}, {"files", files}}, out);
}

void WriteGitlabReport(const RunReport& report, std::ostream& out) {
  json issues = json::array();
  for (const Finding& finding : Findings(report)) {
    const bool nesting = finding.rule == NestingRule;
    issues.push_back({{"description", finding.message},
                      {"check_name", finding.rule},
                      {"fingerprint", finding.fingerprint},
                      {"severity", nesting ? "minor" : "major"},
                      {"location", {{"path", finding.file->path}, {"lines", {{"begin", finding.line}}}}}});
  }
  Dump(issues, out);
}

void WriteSarifReport(const RunReport& report, std::ostream& out) {
  const json rules = json::array(
      {{{"id", NotFormattedRule},
        {"name", "NotFormatted"},
        {"shortDescription", {{"text", "The file is not formatted as linewright formats it."}}},
        {"fullDescription",
         {{"text", "Formatting the file with linewright would change its indentation or the blanks before its "
                   "comments; the result is at the first line that would change."}}},
        {"defaultConfiguration", {{"level", "error"}}}},
       {{"id", NestingRule},
        {"name", "NestingError"},
        {"shortDescription", {{"text", "The blocks of the file do not balance."}}},
        {"fullDescription",
         {{"text", "A closing statement has no block to close, or the file ends with blocks open; the message "
                   "names the statements that do not balance."}}},
        {"defaultConfiguration", {{"level", "warning"}}}}});
  json results = json::array();
  for (const Finding& finding : Findings(report)) {
    const bool nesting = finding.rule == NestingRule;
    results.push_back(
        {{"ruleId", finding.rule},
         {"ruleIndex", nesting ? 1 : 0},
         {"level", nesting ? "warning" : "error"},
         {"message", {{"text", finding.message}}},
         {"locations",
          json::array({{{"physicalLocation",
                         {{"artifactLocation", {{"uri", UriPathEscaped(finding.file->path)}, {"uriBaseId", "%SRCROOT%"}}},
                          {"region", {{"startLine", finding.line}}}}}}})},
         {"partialFingerprints", {{"linewright/v1", finding.fingerprint}}}});
  }
  const json driver = {{"name", "linewright"},
                       {"version", LINEWRIGHT_VERSION},
                       {"informationUri", LINEWRIGHT_HOMEPAGE_URL},
                       {"rules", rules}};
  const json document = {{"$schema", "https://json.schemastore.org/sarif-2.1.0.json"},
                         {"version", "2.1.0"},
                         {"runs", json::array({{{"tool", {{"driver", driver}}}, {"results", results}}})}};
  Dump(document, out);
}

}  // namespace lw
