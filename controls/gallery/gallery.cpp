// Paints each control in every state and a few sizes into PNG files, at 1:1 and enlarged, for
// looking at beside the controls' descriptions. A developer tool; not installed.
//
//   orindel_gallery [FOLDER]     (default: ./gallery)
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <string>
#include <vector>

#include "controls/shadow_frame/frame_painter.h"
#include "controls/xp_button/xp_button_painter.h"
#include "toolkit/qt/qt_text_renderer.h"
#include "toolkit/qt/surface_qt.h"

namespace {

using orindel::controls::ButtonLook;
using orindel::controls::ButtonState;
using orindel::controls::FrameGeometry;
using orindel::controls::FrameProperties;
using orindel::surface::Colour;
using orindel::surface::FontDescription;
using orindel::surface::Surface;

constexpr Colour kWindowGrey = 0x00E0E0E0;
constexpr int kZoom = 4;

// Set once by main, before Buttons and Frames run; Save resolves every file name against it.
QDir out_dir;

// FastTransformation takes the nearest pixel without smoothing, so at zoom 4 each pixel becomes a
// sharp 4 by 4 block and a 100x25 button a 400x100 picture. A file that cannot be written is
// reported on stderr and the run goes on to the next one.
void Save(const QImage& image, const QString& name, int zoom = 1) {
  const QImage scaled =
      zoom == 1 ? image
                : image.scaled(image.size() * zoom, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  const QString path = out_dir.filePath(name + ".png");
  if (!scaled.save(path)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  }
}

FontDescription LayoutFont() {
  FontDescription font;
  font.name = "ＭＳ Ｐゴシック";
  font.size = 9.75;
  font.charset = 128;
  return font;
}

// The button on the window's grey, through its window shape, as the window shows it.
QImage ButtonPicture(int w, int h, ButtonState state, const ButtonLook& look) {
  // Built on the first call, which main reaches after the QApplication exists, since Qt's font
  // code needs one; then shared by all later buttons.
  static orindel::qt::QtTextRenderer text;
  Surface s(w, h);
  orindel::controls::PaintButton(s, state, look, &text);
  QImage picture(w, h, QImage::Format_RGB32);
  // A new QImage holds undefined pixels. The fill gives the corners that the clip below keeps the
  // button out of their grey.
  picture.fill(orindel::qt::ToQColor(kWindowGrey));
  QPainter painter(&picture);
  painter.setClipRegion(orindel::qt::ToQRegion(orindel::controls::ButtonShape(w, h)));
  painter.drawImage(0, 0, orindel::qt::ToQImage(s));
  return picture;
}

// State and focus are separate inputs to the painter, so the focused, hot and pressed states each
// appear with and without has_focus.
struct Variant {
  const char* name;
  ButtonState state;
  bool has_focus;
};

const Variant kVariants[] = {
    {"Disabled", ButtonState::kDisabled, false}, {"Normal", ButtonState::kNormal, false},
    {"Focused", ButtonState::kFocused, false},   {"Hot", ButtonState::kHot, false},
    {"Pressed", ButtonState::kPressed, false},   {"Focused+focus", ButtonState::kFocused, true},
    {"Hot+focus", ButtonState::kHot, true},      {"Pressed+focus", ButtonState::kPressed, true},
};

// Without layout_font the look keeps the font that ButtonLook starts with.
struct ButtonSample {
  int w, h;
  std::string caption;
  bool layout_font;
};

void Buttons() {
  const std::vector<ButtonSample> samples = {
      {100, 25, "&Apply", false},
      {113, 25, "分割するﾌｧｲﾙ...", true},
      {113, 25, "保存ﾌｫﾙﾀﾞ...", true},
      {113, 65, "分割実行", true},
      {77, 25, "終了", true},
      {60, 25, "A caption too wide to fit", false},
      {40, 6, "", false},
      {40, 5, "", false},
  };
  const int cell_w = 130;
  const int label_h = 16;
  // Must add up the same steps as y does below, or the last rows fall off the sheet: 16 for the
  // headings, 201 for the eight heights and 8 times 10 for the gaps make 297.
  int sheet_h = label_h;
  for (const ButtonSample& s : samples)
    sheet_h += s.h + 10;
  QImage sheet(cell_w * static_cast<int>(std::size(kVariants)) + 8, sheet_h, QImage::Format_RGB32);
  sheet.fill(orindel::qt::ToQColor(kWindowGrey));
  QPainter painter(&sheet);
  QFont label_font("DejaVu Sans");
  label_font.setPixelSize(10);
  painter.setFont(label_font);
  for (std::size_t v = 0; v < std::size(kVariants); ++v) {
    painter.drawText(static_cast<int>(v) * cell_w + 8, 12, kVariants[v].name);
  }
  int y = label_h;
  for (const ButtonSample& sample : samples) {
    for (std::size_t v = 0; v < std::size(kVariants); ++v) {
      ButtonLook look;
      look.caption = sample.caption;
      if (sample.layout_font)
        look.font = LayoutFont();
      // Derived from the state, so that the look and the state passed beside it agree.
      look.enabled = kVariants[v].state != ButtonState::kDisabled;
      look.has_focus = kVariants[v].has_focus;
      const QImage picture = ButtonPicture(sample.w, sample.h, kVariants[v].state, look);
      painter.drawImage(static_cast<int>(v) * cell_w + 8, y, picture);
      QString name = QString("button_%1x%2_%3").arg(sample.w).arg(sample.h).arg(kVariants[v].name);
      // The variant's name is also the column heading; in the file name "Focused+focus" becomes
      // "Focused_focus".
      name.replace('+', '_');
      // File names carry the size but not the caption, so the two 113x25 samples would overwrite
      // each other; they appear on the sheets only. The samples chosen here have sizes of their
      // own.
      if (sample.w == 100 || sample.h < 25 || sample.h == 65) {
        Save(picture, name);
        Save(picture, name + "_x" + QString::number(kZoom), kZoom);
      }
    }
    y += sample.h + 10;
  }
  painter.end();
  Save(sheet, "buttons_sheet");
  Save(sheet, "buttons_sheet_x2", 2);
}

// DrawFrame gets the size in units of 15 to the pixel: 120 pixels become 1800.
QImage FramePicture(const FrameProperties& p, int w, int h, Colour container = kWindowGrey) {
  Surface s(w, h);
  orindel::controls::DrawFrame(s, p, FrameGeometry{w * 15.0, h * 15.0, 15, container});
  return orindel::qt::ToQImage(s);
}

// FramePicture has the same default container; a caller that passes another colour to one has to
// pass it to the other for the frame to match its surroundings.
FrameProperties Defaults(Colour container = kWindowGrey) {
  FrameProperties p;
  p.fill_colour = container;
  p.back_colour = container;
  return p;
}

void Frames() {
  const auto save_both = [](const QImage& image, const QString& name) {
    Save(image, name);
    Save(image, name + "_x" + QString::number(kZoom), kZoom);
  };
  save_both(FramePicture(Defaults(), 120, 80), "frame_defaults");
  FrameProperties rounded = Defaults();
  rounded.frame_style = 0;
  save_both(FramePicture(rounded, 120, 80), "frame_rounded");
  // Still the same object, so the deep frame keeps the frame_style of 0 set above.
  rounded.shadow_depth = 8;
  rounded.corner_depth = 30;
  const QImage deep = FramePicture(rounded, 120, 80);
  save_both(deep, "frame_rounded_deep");
  // The lower right corner: 80 + 40 and 40 + 40 end exactly at the picture's 120x80.
  Save(deep.copy(80, 40, 40, 40), "frame_rounded_deep_corner_x10", 10);
  FrameProperties no_shadow = Defaults();
  no_shadow.show_shadow = false;
  save_both(FramePicture(no_shadow, 120, 80), "frame_no_shadow");
  FrameProperties only_background = Defaults();
  only_background.frame_style = 2;
  save_both(FramePicture(only_background, 120, 80), "frame_style2");
  FrameProperties black = Defaults();
  black.shadow_opacity = 100;
  save_both(FramePicture(black, 120, 80), "frame_opacity100");

  // The main window: the frame at (12, 12) and the four buttons on it, as the layout places them.
  FrameProperties main = Defaults();
  main.shadow_depth = 8;
  main.back_colour_is = 1;
  QImage window(545, 312, QImage::Format_RGB32);
  window.fill(orindel::qt::ToQColor(kWindowGrey));
  QPainter painter(&window);
  painter.drawImage(12, 12, FramePicture(main, 525, 289));
  // Positions are relative to the frame; the 12 added when drawing moves them into the window.
  struct Placed {
    int x, y, w, h;
    const char* caption;
    ButtonState state;
  };
  for (const Placed& b : {Placed{12, 12, 113, 25, "分割するﾌｧｲﾙ...", ButtonState::kFocused},
                          Placed{12, 48, 113, 25, "保存ﾌｫﾙﾀﾞ...", ButtonState::kHot},
                          Placed{12, 136, 113, 65, "分割実行", ButtonState::kDisabled},
                          Placed{428, 240, 77, 25, "終了", ButtonState::kNormal}}) {
    ButtonLook look;
    look.caption = b.caption;
    look.font = LayoutFont();
    look.enabled = b.state != ButtonState::kDisabled;
    look.has_focus = b.state == ButtonState::kFocused;
    // The button's picture is opaque and covers the frame under its corners with kWindowGrey, the
    // same colour that Defaults gives the frame's fill.
    painter.drawImage(12 + b.x, 12 + b.y, ButtonPicture(b.w, b.h, b.state, look));
  }
  painter.end();
  Save(window, "main_window");
  // Both crops end at the window's right edge, 545; this one also reaches its bottom, 240 + 72 =
  // 312.
  Save(window.copy(460, 240, 85, 72), "main_window_shadow_corner_x6", 6);
  Save(window.copy(500, 12, 45, 40), "main_window_shadow_top_x6", 6);
}

}  // namespace

int main(int argc, char** argv) {
  // QApplication chooses its platform when constructed, so this has to come first. Offscreen lets
  // the tool run without a display; a platform the user has set is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  out_dir = QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery"));
  // Creates missing parent folders too, and succeeds when the folder is already there.
  if (!out_dir.mkpath(".")) {
    std::fprintf(stderr, "cannot make %s\n", qPrintable(out_dir.path()));
    return 1;
  }
  Buttons();
  Frames();
  std::printf("%s\n", qPrintable(out_dir.absolutePath()));
  return 0;
}
