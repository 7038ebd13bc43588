#include "type_by_name_icon_provider.h"

#include <QMimeType>

namespace orindel::qt {

QString TypeByNameIconProvider::type(const QFileInfo& info) const {
  // Folders, drives and the like are told from the kind the listing already has.
  if (!info.isFile()) {
    return QFileIconProvider::type(info);
  }
  const QMimeType type = types_.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
  return type.comment().isEmpty() ? type.name() : type.comment();
}

}  // namespace orindel::qt
