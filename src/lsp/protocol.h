#pragma once

// JSON-RPC messages of the language server protocol: what a body parses to,
// the error codes, and the replies and notifications the server sends.
// Bodies are parsed with nlohmann::json, which also checks that every
// string is UTF-8; replies are written with invalid bytes replaced, so that
// nothing the server sends can fail to serialise.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace lw::lsp {

using Json = nlohmann::json;

namespace ErrorCodes {
inline constexpr int ParseError = -32700;
inline constexpr int InvalidRequest = -32600;
inline constexpr int MethodNotFound = -32601;
inline constexpr int InvalidParams = -32602;
inline constexpr int InternalError = -32603;
inline constexpr int ServerNotInitialized = -32002;
inline constexpr int RequestFailed = -32803;
inline constexpr int RequestCancelled = -32800;
}  // namespace ErrorCodes

struct Incoming {
  enum class Kind { Request, Notification, Response };
  Kind kind = Kind::Notification;
  Json id;  // a request's (or response's) id: a number or a string
  std::string method;
  Json params;  // null when the message has none
};

// ParsedBody: the message a body holds, or the error reply it gets (id null
// when the body gives no usable id).
struct ParsedBody {
  std::optional<Incoming> message;
  std::optional<Json> reply;
};

// ParseBody reads one message body: -32700 for bytes that are no JSON (or
// not UTF-8), -32600 for JSON that is no message (a batch, no method, an id
// that is neither a number nor a string).
ParsedBody ParseBody(std::string_view body);

// Serialized: the text of a message as it goes out.
std::string Serialized(const Json& message);

Json ResultReply(const Json& id, Json result);
Json ErrorReply(const Json& id, int code, std::string_view message);
Json NotificationMessage(std::string_view method, Json params);

// ParamError: what is wrong with a request's parameters (-32602), thrown by
// the readers below and answered by the session.
struct ParamError {
  std::string what;
};

// Member: object[key]; ParamError naming path when it is missing or object is
// no object. The typed readers also check the member's type.
const Json& Member(const Json& object, std::string_view key, std::string_view path);
const Json* OptionalMember(const Json& object, std::string_view key);
std::string StringMember(const Json& object, std::string_view key, std::string_view path);
long long IntegerMember(const Json& object, std::string_view key, std::string_view path);
std::size_t CountMember(const Json& object, std::string_view key, std::string_view path);

}  // namespace lw::lsp
