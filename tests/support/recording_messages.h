#pragma once

// RecordingMessages: a MessageService for tests. It records every message by
// kind and answers questions with the answer the test sets.

#include <string>
#include <string_view>
#include <vector>

#include "common/message_service.h"

namespace lw::testing {

class RecordingMessages : public MessageService {
 public:
  void Refuse(std::string_view text) override { refusals.emplace_back(text); }
  void Fail(std::string_view text) override { failures.emplace_back(text); }
  Answer Ask(std::string_view text, std::string_view caption, Answer preferred) override {
    questions.push_back(std::string(caption) + ": " + std::string(text));
    preferredAnswers.push_back(preferred);
    return answer;
  }
  using MessageService::Inform;
  void Inform(std::string_view text, std::string_view more) override {
    notes.emplace_back(text);
    details.emplace_back(more);
  }

  Answer answer = Answer::Cancel;
  std::vector<std::string> refusals;
  std::vector<std::string> failures;
  std::vector<std::string> questions;
  std::vector<std::string> notes;
  std::vector<std::string> details;  // of each note, empty when it had none
  std::vector<Answer> preferredAnswers;  // the default button of each question
};

}  // namespace lw::testing
