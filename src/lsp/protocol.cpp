#include "lsp/protocol.h"

namespace lw::lsp {

ParsedBody ParseBody(std::string_view body) {
  ParsedBody parsed;
  Json message = Json::parse(body, nullptr, false);
  if (message.is_discarded()) {
    parsed.reply = ErrorReply(nullptr, ErrorCodes::ParseError, "the message is not JSON text in UTF-8");
    return parsed;
  }
  if (!message.is_object()) {
    parsed.reply = ErrorReply(nullptr, ErrorCodes::InvalidRequest,
                              message.is_array() ? "batches of messages are not taken" : "a message must be a JSON object");
    return parsed;
  }
  Incoming incoming;
  const auto id = message.find("id");
  const bool hasId = id != message.end();
  if (hasId) {
    if (!id->is_number_integer() && !id->is_string()) {
      parsed.reply = ErrorReply(nullptr, ErrorCodes::InvalidRequest, "an id must be a whole number or a string");
      return parsed;
    }
    incoming.id = *id;
  }
  const auto method = message.find("method");
  if (method == message.end()) {
    if (hasId && (message.contains("result") || message.contains("error"))) {
      incoming.kind = Incoming::Kind::Response;
      parsed.message = std::move(incoming);
      return parsed;
    }
    parsed.reply = ErrorReply(incoming.id, ErrorCodes::InvalidRequest, "the message has no method");
    return parsed;
  }
  if (!method->is_string()) {
    parsed.reply = ErrorReply(incoming.id, ErrorCodes::InvalidRequest, "the method must be a string");
    return parsed;
  }
  incoming.kind = hasId ? Incoming::Kind::Request : Incoming::Kind::Notification;
  incoming.method = method->get<std::string>();
  if (const auto params = message.find("params"); params != message.end()) incoming.params = std::move(*params);
  parsed.message = std::move(incoming);
  return parsed;
}

std::string Serialized(const Json& message) { return message.dump(-1, ' ', false, Json::error_handler_t::replace); }

Json ResultReply(const Json& id, Json result) {
  return Json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
}

Json ErrorReply(const Json& id, int code, std::string_view message) {
  return Json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}};
}

Json NotificationMessage(std::string_view method, Json params) {
  return Json{{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

namespace {

[[noreturn]] void Missing(std::string_view path, std::string_view key, std::string_view what) {
  std::string where(path);
  if (!where.empty()) where += '.';
  where += key;
  throw ParamError{where + " " + std::string(what)};
}

}  // namespace

const Json* OptionalMember(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() || found->is_null() ? nullptr : &*found;
}

const Json& Member(const Json& object, std::string_view key, std::string_view path) {
  const Json* found = OptionalMember(object, key);
  if (found == nullptr) Missing(path, key, "is missing");
  return *found;
}

std::string StringMember(const Json& object, std::string_view key, std::string_view path) {
  const Json& value = Member(object, key, path);
  if (!value.is_string()) Missing(path, key, "must be a string");
  return value.get<std::string>();
}

long long IntegerMember(const Json& object, std::string_view key, std::string_view path) {
  const Json& value = Member(object, key, path);
  if (!value.is_number_integer()) Missing(path, key, "must be a whole number");
  return value.get<long long>();
}

std::size_t CountMember(const Json& object, std::string_view key, std::string_view path) {
  const Json& value = Member(object, key, path);
  if (value.is_number_unsigned()) return value.get<std::size_t>();
  if (!value.is_number_integer() || value.get<long long>() < 0) Missing(path, key, "must be a whole number from 0");
  return static_cast<std::size_t>(value.get<long long>());
}

}  // namespace lw::lsp
