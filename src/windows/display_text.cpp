#include "windows/display_text.h"

#include <QStringDecoder>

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

}  // namespace lw
