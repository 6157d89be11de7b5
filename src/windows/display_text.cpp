#include "windows/display_text.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include "platform/code_page.h"

namespace lw {

QString DisplayText(std::string_view bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  if (!utf8.hasError()) return text;
  auto decoder = CodePageDecoder::Open(Windows1252);
  if (!decoder) return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
  std::string decoded;
  decoder.value().Decode(bytes, decoded);
  return QString::fromStdString(decoded);
}

std::string DisplayBytes(const QString& text) { return text.toStdString(); }

std::string Windows1252Bytes(const QString& text) {
  QStringEncoder encode("windows-1252", QStringEncoder::Flag::Stateless);
  if (!encode.isValid()) return text.toLatin1().toStdString();
  QByteArray bytes = encode.encode(text);
  bytes.replace('\x1a', '?');  // the encoder's mark for a character it lacks
  return bytes.toStdString();
}

}  // namespace lw
