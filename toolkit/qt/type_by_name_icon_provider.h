#pragma once

#include <QFileIconProvider>
#include <QMimeDatabase>

namespace orindel::qt {

// Types for the choosers' file lists told from each file's name alone. Qt's own provider reads up
// to 16 KiB of every file whose name does not settle its type, and the list asks it for every
// entry of a folder on the window's thread as the folder is read; the first chooser of a process
// reads, besides its own folder, the one any Qt program of the user showed last. With a few
// thousand such files there (pieces, programs, downloads) the chooser was not shown until all of
// them had been read, which took seconds whenever they were not in the page cache.
class TypeByNameIconProvider : public QFileIconProvider {
 public:
  QString type(const QFileInfo& info) const override;

 private:
  QMimeDatabase types_;
};

}  // namespace orindel::qt
