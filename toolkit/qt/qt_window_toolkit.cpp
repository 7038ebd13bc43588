#include "qt_window_toolkit.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "surface_qt.h"
#include "type_by_name_icon_provider.h"

namespace orindel::qt {

namespace {

QString ToQ(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string FromQ(const QString& text) {
  return text.toUtf8().toStdString();
}

}  // namespace

int TwipsToPixels(double twips) {
  return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

std::string QtLabel::Caption() const {
  return FromQ(label_->text());
}

void QtLabel::SetCaption(std::string caption) {
  label_->setText(ToQ(caption));
  if (sizes_itself_) {
    label_->adjustSize();
  }
}

QtScrollBar::QtScrollBar(QScrollBar* bar, int min, int max, int value)
    : bar_(bar), min_(min), max_(max) {
  bar_->setRange(std::min(min, max), std::max(min, max));
  bar_->setSingleStep(1);
  bar_->setPageStep(1);
  bar_->setValue(Mirrored(value));
  QObject::connect(bar_, &QScrollBar::valueChanged, bar_, [this](int) {
    if (on_change) {
      on_change();
    }
  });
}

// Qt's bar has its smaller end at the top; with Min above Max the top must be Min.
int QtScrollBar::Mirrored(int value) const {
  return min_ > max_ ? min_ + max_ - value : value;
}

int QtScrollBar::Value() const {
  return Mirrored(bar_->value());
}

bool QtScrollBar::SetValue(int value) {
  if (value < std::min(min_, max_) || value > std::max(min_, max_)) {
    return false;
  }
  bar_->setValue(Mirrored(value));  // raises valueChanged only when the value changes
  return true;
}

bool QtScrollBar::Enabled() const {
  return bar_->isEnabled();
}

void QtScrollBar::SetEnabled(bool enabled) {
  bar_->setEnabled(enabled);
}

QtListView::QtListView(QTreeWidget* tree) : tree_(tree) {
  tree_->setColumnCount(0);
  tree_->setRootIsDecorated(false);
}

void QtListView::AddColumn(std::string key, std::string header, int width_twips,
                           toolkit::ColumnAlignment alignment) {
  const int column = static_cast<int>(keys_.size());
  keys_.push_back(std::move(key));
  const Qt::Alignment align =
      (alignment == toolkit::ColumnAlignment::kRight ? Qt::AlignRight : Qt::AlignLeft) |
      Qt::AlignVCenter;
  alignments_.push_back(align);
  tree_->setColumnCount(column + 1);
  QTreeWidgetItem* headers = tree_->headerItem();
  headers->setText(column, ToQ(header));
  headers->setTextAlignment(column, align);
  tree_->setColumnWidth(column, TwipsToPixels(width_twips));
}

std::string QtListView::ColumnKey(int index) const {
  if (index < 1 || index > ColumnCount()) {
    return {};
  }
  return keys_[static_cast<std::size_t>(index - 1)];
}

void QtListView::ClearRows() {
  tree_->clear();
}

int QtListView::AddRow(std::string text) {
  auto* item = new QTreeWidgetItem(tree_);
  item->setText(0, ToQ(text));
  if (!alignments_.empty()) {
    item->setTextAlignment(0, alignments_[0]);
  }
  return tree_->topLevelItemCount();
}

void QtListView::SetSubItem(int row, int sub_item, std::string text) {
  QTreeWidgetItem* item = tree_->topLevelItem(row - 1);
  if (item == nullptr || sub_item < 1 || sub_item >= ColumnCount()) {
    return;
  }
  item->setText(sub_item, ToQ(text));
  item->setTextAlignment(sub_item, alignments_[static_cast<std::size_t>(sub_item)]);
}

toolkit::TwipsSize QtForm::OuterSize() const {
  const QRect frame = window_->frameGeometry();
  return {frame.width() * double{kTwipsPerPixel}, frame.height() * double{kTwipsPerPixel}};
}

void QtForm::Move(int left_twips, int top_twips) {
  // A window's position is that of its frame.
  window_->move(TwipsToPixels(left_twips), TwipsToPixels(top_twips));
}

void QtForm::Unload() {
  window_->close();
}

std::optional<std::string> QtFileDialogs::OpenFile(const toolkit::OpenFileRequest& request) {
  TypeByNameIconProvider icons;  // made first, so that it outlives the dialog that borrows it
  QFileDialog dialog(owner_, ToQ(request.title), ToQ(request.initial_folder));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // Before the event loop runs, which is when the folder's entries reach the list.
  dialog.setIconProvider(&icons);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // The chooser does not insist that the file exists: a name typed in is taken as it is, and the
  // preview and the split then tell what they make of it.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(ToQ(request.filter_description) + " (" + ToQ(request.filter_pattern) + ")");
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return std::nullopt;
  }
  return FromQ(QDir::toNativeSeparators(dialog.selectedFiles().front()));
}

std::optional<std::string> QtFileDialogs::ChooseFolder(std::string_view title,
                                                       std::string_view initial_folder) {
  TypeByNameIconProvider icons;
  QFileDialog dialog(owner_, ToQ(title));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  dialog.setIconProvider(&icons);
  // Opened on the folder's parent with the folder itself selected, so that accepting at once
  // keeps it.
  const std::filesystem::path initial(initial_folder);
  if (!initial.empty()) {
    const auto parent = initial.has_relative_path() ? initial.parent_path() : initial;
    dialog.setDirectory(ToQ(parent.string()));
    dialog.selectFile(ToQ(initial.string()));
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return std::nullopt;
  }
  return FromQ(QDir::toNativeSeparators(dialog.selectedFiles().front()));
}

QtApplication::QtApplication(std::string program_name) : program_name_(std::move(program_name)) {}

QtApplication::~QtApplication() {
  if (busy_) {
    QGuiApplication::restoreOverrideCursor();
  }
  if (lock_fd_ >= 0) {
    ::close(lock_fd_);
  }
}

void QtApplication::SetPointer(toolkit::PointerShape shape) {
  // The pointer stays as set until it is set again: one override at most, never stacked.
  const bool busy = shape == toolkit::PointerShape::kBusy;
  if (busy && !busy_) {
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  } else if (!busy && busy_) {
    QGuiApplication::restoreOverrideCursor();
  }
  busy_ = busy;
}

void QtApplication::ShowMessage(std::string_view text, toolkit::MessageStyle style,
                                std::string_view title) {
  QMessageBox box(
      style == toolkit::MessageStyle::kWarning ? QMessageBox::Warning : QMessageBox::Information,
      ToQ(title), ToQ(text), QMessageBox::Ok, main_window_);
  box.exec();
}

void QtApplication::RunPendingEvents() {
  QCoreApplication::processEvents();
}

std::string QtApplication::GroupSeparator() const {
  const QString separator = QLocale().groupSeparator();
  return separator.isEmpty() ? std::string(",") : FromQ(separator);
}

bool QtApplication::PreviousInstanceRunning() {
  if (lock_fd_ >= 0) {
    return false;
  }
  return !TakeInstanceLock(InstanceLockPath(program_name_), lock_fd_);
}

std::string QtApplication::ProgramFolder() const {
  std::error_code error;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    return FromQ(QCoreApplication::applicationDirPath());
  }
  return program.parent_path().string();
}

toolkit::TwipsSize QtApplication::ScreenSize() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize size = screen != nullptr ? screen->geometry().size() : QSize(1024, 768);
  return {size.width() * double{kTwipsPerPixel}, size.height() * double{kTwipsPerPixel}};
}

void QtApplication::EndProcess() {
  std::_Exit(0);
}

std::string InstanceLockPath(const std::string& program_name) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string folder =
      runtime != nullptr && *runtime != '\0' && std::filesystem::is_directory(runtime)
          ? std::string(runtime)
          : "/tmp";
  return folder + "/" + program_name + "-" + std::to_string(::getuid()) + ".lock";
}

bool TakeInstanceLock(const std::string& lock_path, int& fd) {
  fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    return true;  // no lock to be had: better to run than to refuse for good
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    fd = -1;
    return false;
  }
  return true;
}

}  // namespace orindel::qt
