// Writes the qt.conf that the window carries inside itself: the folders of Qt's own installation,
// as Qt's library tells them to a program that has no qt.conf. With no application object made,
// Qt looks for no qt.conf beside this program either.
//
//   orindel_qt_conf_writer FILE
#include <QFile>
#include <QLibraryInfo>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  // The keys of qt.conf's [Paths], each with the folder it stands for.
  const struct {
    const char* key;
    QLibraryInfo::LibraryPath path;
  } paths[] = {
      {"Prefix", QLibraryInfo::PrefixPath},
      {"Documentation", QLibraryInfo::DocumentationPath},
      {"Headers", QLibraryInfo::HeadersPath},
      {"Libraries", QLibraryInfo::LibrariesPath},
      {"LibraryExecutables", QLibraryInfo::LibraryExecutablesPath},
      {"Binaries", QLibraryInfo::BinariesPath},
      {"Plugins", QLibraryInfo::PluginsPath},
      {"QmlImports", QLibraryInfo::QmlImportsPath},
      {"ArchData", QLibraryInfo::ArchDataPath},
      {"Data", QLibraryInfo::DataPath},
      {"Translations", QLibraryInfo::TranslationsPath},
      {"Examples", QLibraryInfo::ExamplesPath},
      {"Tests", QLibraryInfo::TestsPath},
      {"Settings", QLibraryInfo::SettingsPath},
  };
  QByteArray text = "[Paths]\n";
  for (const auto& [key, path] : paths) {
    text += QByteArray(key) + '=' + QLibraryInfo::path(path).toUtf8() + '\n';
  }
  QFile file(QString::fromLocal8Bit(argv[1]));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size() ||
      !file.flush()) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
