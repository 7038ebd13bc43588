#include "toolkit/qt/type_by_name_icon_provider.h"

#include <QMimeType>

namespace orindel::qt {

QString TypeByNameIconProvider::type(const QFileInfo& info) const {
  // Every type is named by the one database, in the user's language: a file by its name, a folder
  // and the system's other kinds (a device, a pipe) by the kind the system gives it. Qt's own
  // names for those ("Folder", "Drive") have no Japanese.
  const QMimeType type = types_.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
  return type.comment().isEmpty() ? type.name() : type.comment();
}

}  // namespace orindel::qt
