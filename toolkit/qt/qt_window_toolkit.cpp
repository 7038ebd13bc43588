#include "toolkit/qt/qt_window_toolkit.h"

#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QTextDocument>
#include <QTranslator>
#include <QTreeView>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "base/program_folder.h"
#include "toolkit/qt/frame_extents.h"
#include "toolkit/qt/scroll_bar_accessible.h"
#include "toolkit/qt/surface_qt.h"
#include "toolkit/qt/type_by_name_icon_provider.h"

namespace orindel::qt {

namespace {

// How long a later start waits for the running instance: long enough for one that is busy,
// short enough that a start which finds it hung still seems to end at once.
constexpr std::chrono::milliseconds kAskTimeout{500};

QString ToQ(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string FromQ(const QString& text) {
  return text.toUtf8().toStdString();
}

// A tooltip that shows `text` as it is. Qt takes a tooltip for markup whenever it looks like
// some, and the window's tooltips are names, which may hold anything ("<h2>", an image that
// points at a device): such a text is given as markup that says the text and nothing else.
QString PlainToolTip(const QString& text) {
  return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpacePre) : text;
}

// The columns of the choosers' detail view, as Qt's file list numbers them.
constexpr int kSizeColumn = 1;
constexpr int kTypeColumn = 2;
constexpr int kDateColumn = 3;

// The choosers' detail view sizes its columns for English texts in the chooser's font
// ("128.88 GB", "mp3Folder", "10/29/81 02:02PM"); sizes, types and dates as the user's locale
// writes them ("1,023.99 KiB", "平文テキストドキュメント", "2026/12/28 23:59") are wider, and
// showed cut. Each of those columns is made as wide as the widest text it shows, in the list's
// font, with the room a cell keeps beside its text: of the types, a folder's at first, and the
// widest of a folder's entries once the list has read them.
void FitColumns(QFileDialog& dialog, const QAbstractFileIconProvider& types) {
  auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (view == nullptr) {
    return;
  }
  QHeaderView* header = view->header();
  const QLocale locale = QLocale::system();  // the list's own
  const QFontMetrics metrics = view->fontMetrics();
  const int margins =
      2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
  const auto fit = [header, metrics, margins](int column, const QStringList& widest) {
    int width = std::max(header->sectionSize(column), header->sectionSizeHint(column));
    for (const QString& text : widest) {
      width = std::max(width, metrics.horizontalAdvance(text) + margins);
    }
    header->resizeSection(column, width);
  };
  // The most digits each unit shows: 1,023 bytes, then 1,023.99 of each larger unit.
  QStringList sizes;
  for (qint64 unit = 1; unit <= (qint64{1} << 50); unit <<= 10) {
    sizes << locale.formattedDataSize(1023 * unit + (unit >> 10) * 1013);
  }
  fit(kSizeColumn, sizes);
  fit(kTypeColumn, {types.type(QFileInfo(QDir::rootPath()))});
  fit(kDateColumn,
      {locale.toString(QDateTime(QDate(2028, 12, 28), QTime(23, 58)), QLocale::ShortFormat),
       locale.toString(QDateTime(QDate(2000, 10, 30), QTime(20, 0)), QLocale::ShortFormat)});
  // The types come from the names alone (TypeByNameIconProvider), so reading them all is cheap.
  if (auto* model = dialog.findChild<QFileSystemModel*>()) {
    QObject::connect(model, &QFileSystemModel::directoryLoaded, view,
                     [model, fit](const QString& folder) {
                       const QModelIndex parent = model->index(folder);
                       QStringList shown;
                       for (int row = 0; row < model->rowCount(parent); ++row) {
                         shown << model->index(row, kTypeColumn, parent).data().toString();
                       }
                       fit(kTypeColumn, shown);
                     });
  }
}

}  // namespace

void QtLabel::SetCaption(std::string caption) {
  caption_ = std::move(caption);
  // Captions are names and counts, never markup, whatever they look like.
  label_->setTextFormat(Qt::PlainText);
  const QString text = ToQ(caption_);
  switch (fit_) {
    case Fit::kClip:
      label_->setText(text);
      break;
    case Fit::kSizeToText:
      label_->setText(text);
      label_->adjustSize();
      break;
    case Fit::kElideMiddle: {
      // A framed label indents its text by half an "x" on the side it is aligned to.
      const QFontMetrics metrics = label_->fontMetrics();
      const int indent = label_->indent() >= 0 ? label_->indent()
                         : label_->frameWidth() > 0
                             ? metrics.horizontalAdvance(QLatin1Char('x')) / 2
                             : 0;
      const int room = label_->contentsRect().width() - 2 * label_->margin() - indent;
      label_->setText(metrics.elidedText(text, Qt::ElideMiddle, room));
      label_->setToolTip(PlainToolTip(text));
      break;
    }
  }
  // A screen reader reads the caption as set, whatever the label shows of it: the whole path,
  // every "&" in it, which a label's text would lose.
  label_->setAccessibleName(text);
}

QtScrollBar::QtScrollBar(QScrollBar* bar, int min, int max, int value)
    : bar_(bar), min_(min), max_(max) {
  bar_->setRange(std::min(min, max), std::max(min, max));
  bar_->setSingleStep(1);
  bar_->setPageStep(1);
  bar_->setValue(Mirrored(value));
  if (min > max) {
    ReadMirrored(bar_);
  }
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
  // A piece's name loses its middle, never its "[NN].bun"; the whole shows as a tooltip.
  tree_->setTextElideMode(Qt::ElideMiddle);
  // Each column keeps the width it was given, as the system's list does; the room beside the
  // last one stays empty.
  tree_->header()->setStretchLastSection(false);
}

void QtListView::AddColumn(std::string key, std::string header, int width,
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
  tree_->setColumnWidth(column, width);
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
  item->setToolTip(0, PlainToolTip(ToQ(text)));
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

toolkit::Size QtForm::OuterSize() const {
  // Before the window is shown Qt knows nothing of its frame, and its outer size would be its
  // inner one: the window manager is asked what it will add.
  QSize outer = window_->frameGeometry().size();
  if (!window_->isVisible()) {
    if (const auto frame = FrameExtentsBeforeShowing(window_)) {
      outer = window_->size().grownBy(*frame);
    }
  }
  return {outer.width(), outer.height()};
}

void QtForm::Move(int left, int top) {
  // A window's position is that of its frame.
  window_->move(left, top);
}

void QtForm::Unload() {
  window_->close();
}

void QtForm::Hide() {
  // The platform's window is unmapped, and the request flushed to the display, before this
  // returns.
  window_->hide();
}

void KeepNoChooserHistory() {
  // "/dev/null" is no folder, so nothing can ever be made beneath it.
  const QString nowhere = QStringLiteral("/dev/null/orindel-keeps-no-chooser-history");
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nowhere);
}

QtFileDialogs::QtFileDialogs(QWidget* owner) : owner_(owner) {
  KeepNoChooserHistory();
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
  FitColumns(dialog, icons);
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
  FitColumns(dialog, icons);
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
  // The socket goes while the lock is still held: once it is released, the next instance may
  // already listen at the same path, and its socket must not be removed.
  listener_.reset();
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

void QtApplication::ShowProgress(std::optional<int> percent) {
  if (run_progress_ != nullptr) {
    run_progress_->Show(percent);
  }
}

void QtApplication::ShowMessage(std::string_view text, toolkit::MessageStyle style,
                                std::string_view title) {
  QMessageBox box(
      style == toolkit::MessageStyle::kWarning ? QMessageBox::Warning : QMessageBox::Information,
      ToQ(title), ToQ(text), QMessageBox::Ok, main_window_);
  // A message names files and folders, which may look like markup.
  box.setTextFormat(Qt::PlainText);
  if (message_font_) {
    box.setFont(*message_font_);
  }
  box.exec();
}

void QtApplication::RunPendingEvents() {
  QCoreApplication::processEvents();
}

void QtApplication::Post(std::function<void()> task) {
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task), Qt::QueuedConnection);
}

void QtApplication::RunEventsUntil(const std::function<bool()>& done) {
  // Not a nested QEventLoop: one started after the application was asked to quit returns at once,
  // and this must go on until `done` whatever else ends.
  while (!done()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

std::string QtApplication::GroupSeparator() const {
  const QString separator = QLocale().groupSeparator();
  return separator.isEmpty() ? std::string(",") : FromQ(separator);
}

bool QtApplication::PreviousInstanceRunning() {
  if (lock_fd_ >= 0) {
    return false;
  }
  instance_folder_ = InstanceFolder(program_name_);
  if (instance_folder_.empty()) {
    return false;  // nowhere private to meet: better to run than to refuse for good
  }
  if (!TakeInstanceLock(InstanceLockPath(instance_folder_, program_name_), lock_fd_)) {
    return true;
  }
  if (lock_fd_ >= 0) {
    listener_ = std::make_unique<InstanceListener>(
        InstanceSocketPath(instance_folder_, program_name_),
        [this] { BringWindowForward(main_window_); },
        [this](const std::string& path) {
          BringWindowForward(main_window_);
          // A window under a message box or a chooser of its own takes no drop either: the
          // later start then only brings it forward, and what stands open is not changed
          // underneath.
          if (handed_file_receiver_ && QApplication::activeModalWidget() == nullptr) {
            handed_file_receiver_(path);
          }
        });
  }
  return false;
}

void QtApplication::BringPreviousInstanceForward() {
  if (!instance_folder_.empty()) {
    AskToComeForward(InstanceSocketPath(instance_folder_, program_name_), kAskTimeout);
  }
}

bool QtApplication::HandToPreviousInstance(const std::string& path) {
  return !instance_folder_.empty() &&
         HandFileToInstance(InstanceSocketPath(instance_folder_, program_name_), path, kAskTimeout);
}

std::string QtApplication::ProgramFolder() const {
  const std::string folder = orindel::ProgramFolder();
  return folder.empty() ? FromQ(QCoreApplication::applicationDirPath()) : folder;
}

toolkit::Size QtApplication::ScreenSize() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize size = screen != nullptr ? screen->geometry().size() : QSize(1024, 768);
  return {size.width(), size.height()};
}

void QtApplication::LeaveToTheNextStart() {
  // With the lock still held, so that a start meanwhile finds neither a socket nobody answers nor
  // a lock nobody gives up. A thread of this process held in a call to a mount that never answers
  // keeps the process from ending, and must not keep the next start from showing its window.
  listener_.reset();
  if (lock_fd_ >= 0) {
    ::close(lock_fd_);
    lock_fd_ = -1;
  }
}

void QtApplication::EndProcess() {
  // Nothing else runs after this.
  LeaveToTheNextStart();
  std::_Exit(0);
}

bool InstallJapaneseQtTexts(const QString& folder) {
  auto* translator = new QTranslator(QCoreApplication::instance());
  const QString from =
      folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
  if (!translator->load(QStringLiteral("qtbase_ja"), from)) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

}  // namespace orindel::qt
