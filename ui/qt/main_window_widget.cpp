#include "ui/qt/main_window_widget.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QScrollBar>
#include <QTreeWidget>
#include <QUrl>
#include <string>
#include <utility>
#include <vector>

#include "controls/shadow_frame/qt/shadow_frame_widget.h"
#include "controls/xp_button/qt/xp_button_widget.h"
#include "toolkit/qt/focus_widgets.h"
#include "toolkit/qt/surface_qt.h"
#include "toolkit/surface/property_store.h"
#include "toolkit/surface/twips.h"
#include "ui/layout.h"
#include "ui/layout_values.h"
#include "ui/main_window.h"
#include "ui/qt/scissors_icon.h"
#include "ui/window_bindings.h"
#include "words/window_words.h"

namespace orindel::ui {

namespace {

QRect PixelsOf(const ControlLayout& c) {
  return {surface::TwipsToPixels(c.left), surface::TwipsToPixels(c.top),
          surface::TwipsToPixels(c.width), surface::TwipsToPixels(c.height)};
}

// A colour of the layout: a system colour (high bit set) from the palette, any other as RGB.
QColor ColourOf(std::uint32_t value, const QPalette& palette) {
  switch (value) {
    case kColourWindowText:
      return palette.color(QPalette::Text);
    case kColourWindow:
      return palette.color(QPalette::Base);
    default:
      return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                    static_cast<int>((value >> 16) & 0xFF));
  }
}

Qt::Alignment AlignmentOf(TextAlignment alignment) {
  switch (alignment) {
    case TextAlignment::kRight:
      return Qt::AlignRight | Qt::AlignTop;
    case TextAlignment::kCentre:
      return Qt::AlignHCenter | Qt::AlignTop;
    case TextAlignment::kLeft:
      break;
  }
  return Qt::AlignLeft | Qt::AlignTop;
}

}  // namespace

MainWindowWidget::MainWindowWidget(qt::QtApplication& app, toolkit::FileDialogs* dialogs)
    : app_(app) {
  if (dialogs == nullptr) {
    own_dialogs_ = std::make_unique<qt::QtFileDialogs>(this);
    dialogs = own_dialogs_.get();
  }
  dialogs_ = dialogs;
  Build();

  form_ = std::make_unique<qt::QtForm>(this);
  Bind(*count_, count_->on_change, *list_, *form_, *dialogs_, app_);
  app_.SetMainWindow(this);
  app_.SetMessageFont(qt::ToQFont(FontOf(MainWindowLayout().font)));
  // A split's progress reads where the two labels show it.
  QWidget* progress = widgets_.at(std::string(LabelControl(WindowLabel::kProgress)));
  QWidget* busy = widgets_.at(std::string(LabelControl(WindowLabel::kBusy)));
  run_progress_ = std::make_unique<qt::RunProgress>(this, progress->parentWidget(),
                                                    progress->geometry() | busy->geometry(),
                                                    QString::fromUtf8(words::kProgressName));
  app_.SetRunProgress(run_progress_.get());
  app_.SetHandedFileReceiver([this](const std::string& path) { behaviour_->OnHandedFile(path); });
  // The end of the desktop session unloads the window as well.
  connect(qApp, &QGuiApplication::aboutToQuit, this, [this] { SaveOnce(); });
}

MainWindowWidget::~MainWindowWidget() {
  app_.SetHandedFileReceiver({});
  app_.SetRunProgress(nullptr);
  Unbind();
}

void MainWindowWidget::Build() {
  const WindowLayout& layout = MainWindowLayout();
  setObjectName(QString::fromStdString(layout.name));
  setWindowTitle(QString::fromStdString(layout.caption));
  setWindowIcon(QIcon(QPixmap::fromImage(ScissorsIcon())));
  // A fixed size with the close box only: no resizing, no minimise or maximise button.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(surface::TwipsToPixels(layout.client_width),
               surface::TwipsToPixels(layout.client_height));
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, qt::ToQColor(layout.back_colour));
  setPalette(palette);
  setAutoFillBackground(true);
  setAcceptDrops(true);

  widgets_ = MakeControls<QWidget*>(layout, this, *this);
}

void MainWindowWidget::SetTabOrder(const std::vector<QWidget*>& order) {
  for (std::size_t i = 1; i < order.size(); ++i) {
    setTabOrder(order[i - 1], order[i]);
  }
}

QWidget* MainWindowWidget::MakeFrame(const ControlLayout& c, QWidget* parent) {
  auto* frame = new controls::ShadowFrameWidget(parent);
  frame->setGeometry(PixelsOf(c));
  frame->setFocusPolicy(Qt::NoFocus);
  frame->Load(StoreOf(c));
  return frame;
}

QWidget* MainWindowWidget::MakeButton(const ControlLayout& c, QWidget* parent) {
  auto* button = new controls::XpButtonWidget(parent);
  button->setObjectName(QString::fromStdString(c.name));
  button->setGeometry(PixelsOf(c));
  button->Load(StoreOf(c));
  buttons_[NameOf(c)] = button;
  return button;
}

QWidget* MainWindowWidget::MakeLabel(const ControlLayout& c, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setGeometry(PixelsOf(c));
  label->setFocusPolicy(Qt::NoFocus);
  label->setAlignment(AlignmentOf(c.alignment));
  label->setAutoFillBackground(!c.transparent);
  if (c.font) {
    label->setFont(qt::ToQFont(FontOf(*c.font)));
  }
  QPalette colours = label->palette();
  if (c.fore_colour) {
    colours.setColor(QPalette::WindowText, ColourOf(*c.fore_colour, colours));
  }
  label->setPalette(colours);
  if (c.border) {
    label->setFrameShape(QFrame::Box);
    label->setFrameShadow(QFrame::Plain);
    label->setLineWidth(1);
    // The frame is drawn around the contents, so the contents keep one pixel on each side for it.
    // The text starts right inside the border, as in the system's label with a border: without
    // the half "x" that Qt indents a framed label's text by.
    label->setContentsMargins(1, 1, 1, 1);
    label->setIndent(0);
  }
  auto& adapter = labels_[NameOf(c)];
  adapter = std::make_unique<qt::QtLabel>(label, c.elide_middle ? qt::QtLabel::Fit::kElideMiddle
                                                 : c.auto_size  ? qt::QtLabel::Fit::kSizeToText
                                                                : qt::QtLabel::Fit::kClip);
  adapter->SetCaption(c.text);
  return label;
}

QWidget* MainWindowWidget::MakeScrollBar(const ControlLayout& c, QWidget* parent) {
  auto* bar = new qt::FocusScrollBar(Qt::Vertical, parent);
  bar->setGeometry(PixelsOf(c));
  bar->setFocusPolicy(Qt::StrongFocus);  // in the tab order, moved by the arrow keys
  bar->setAccessibleName(QString::fromUtf8(words::kCountBarName));
  count_ = std::make_unique<qt::QtScrollBar>(bar, c.min, c.max, c.value);
  return bar;
}

QWidget* MainWindowWidget::MakeListView(const ControlLayout& c, QWidget* parent) {
  auto* tree = new qt::FocusTreeWidget(parent);
  tree->setGeometry(PixelsOf(c));
  tree->setFocusPolicy(Qt::StrongFocus);
  tree->setAccessibleName(QString::fromUtf8(words::kPreviewListName));
  if (c.font) {
    tree->setFont(qt::ToQFont(FontOf(*c.font)));
  }
  QPalette colours = tree->palette();
  colours.setColor(QPalette::Text, ColourOf(kColourWindowText, colours));
  colours.setColor(QPalette::Base, ColourOf(kColourWindow, colours));
  tree->setPalette(colours);
  // A report view: one row per piece, whole-row selection, nothing to expand or edit.
  tree->setSelectionBehavior(QAbstractItemView::SelectRows);
  tree->setAllColumnsShowFocus(true);
  tree->setUniformRowHeights(true);
  tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree->setItemsExpandable(false);
  list_ = std::make_unique<qt::QtListView>(tree);
  return tree;
}

QWidget* MainWindowWidget::Control(const std::string& name) const {
  const auto found = widgets_.find(name);
  return found == widgets_.end() ? nullptr : found->second;
}

toolkit::Label& MainWindowWidget::LabelNamed(const std::string& name) {
  return *labels_.at(name);
}

controls::XpButton& MainWindowWidget::ButtonNamed(const std::string& name) {
  return buttons_.at(name)->Button();
}

void MainWindowWidget::FocusButton(const std::string& name) {
  buttons_.at(name)->setFocus(Qt::OtherFocusReason);
}

void MainWindowWidget::OnClick(const std::string& name, std::function<void()> click) {
  connect(buttons_.at(name), &controls::XpButtonWidget::clicked, this, std::move(click));
}

void MainWindowWidget::closeEvent(QCloseEvent* event) {
  SaveOnce();
  event->accept();
}

namespace {

// The paths a drag carries, as the window's rule for drops reads them: each address local or not.
std::vector<DraggedPath> DraggedPaths(const QMimeData* mime) {
  std::vector<DraggedPath> paths;
  for (const QUrl& url : mime->urls()) {
    paths.push_back(
        {url.isLocalFile() ? url.toLocalFile().toStdString() : url.toString().toStdString(),
         url.isLocalFile()});
  }
  return paths;
}

// A drop is taken as a copy, whatever the file manager proposes: one that moved the file would
// delete the source. The pointer says while the drag is under way whether the window takes it.
template <typename Event>
bool AcceptAsCopy(Event* event, const MainWindow& window) {
  if (!window.DroppableFile(DraggedPaths(event->mimeData())) ||
      !(event->possibleActions() & Qt::CopyAction)) {
    event->ignore();
    return false;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
  return true;
}

}  // namespace

void MainWindowWidget::dragEnterEvent(QDragEnterEvent* event) {
  AcceptAsCopy(event, *behaviour_);
}

void MainWindowWidget::dragMoveEvent(QDragMoveEvent* event) {
  AcceptAsCopy(event, *behaviour_);
}

void MainWindowWidget::dropEvent(QDropEvent* event) {
  if (AcceptAsCopy(event, *behaviour_)) {
    behaviour_->OnDropped(DraggedPaths(event->mimeData()));
  }
}

}  // namespace orindel::ui
