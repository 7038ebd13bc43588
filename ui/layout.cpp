#include "ui/layout.h"

#include <cmath>

#include "words/window_words.h"

namespace orindel::ui {

std::int32_t HimetricFromTwips(int twips) {
  // An inch is 1440 twips or 2540 HIMETRIC units: a width of 1695 twips gives 2989.79, stored as
  // 2990.
  return static_cast<std::int32_t>(std::lround(twips * 2540.0 / 1440.0));
}

namespace {

const LayoutFont kProportional{"ＭＳ Ｐゴシック", 9.75};
const LayoutFont kFixedPitch{"ＭＳ ゴシック", 9.75};

// A control at its place in the frame.
ControlLayout Place(ControlKind kind, std::string name, int index, int left, int top, int width,
                    int height, int tab) {
  ControlLayout c;
  c.kind = kind;
  c.name = std::move(name);
  c.index = index;
  // Right for every row but the frame's own, which Build overwrites with the window's name.
  c.parent = "GFXFrameX";
  c.left = left;
  c.top = top;
  c.width = width;
  c.height = height;
  c.tab_index = tab;
  return c;
}

ControlLayout Button(std::string name, int left, int top, int width, int height, int tab,
                     std::string caption) {
  ControlLayout c = Place(ControlKind::kButton, std::move(name), -1, left, top, width, height, tab);
  c.text = caption;
  c.font = kProportional;
  // The stored extents come from the same width and height as the row, so the two cannot disagree.
  c.stored = {{"_extentx", HimetricFromTwips(width)},
              {"_extenty", HimetricFromTwips(height)},
              {"caption", caption},
              {"font", kProportional}};
  return c;
}

ControlLayout Label(std::string name, int index, int left, int top, int width, int height, int tab,
                    std::string text, LayoutFont font) {
  ControlLayout c =
      Place(ControlKind::kLabel, std::move(name), index, left, top, width, height, tab);
  c.text = std::move(text);
  c.font = std::move(font);
  c.transparent = true;
  return c;
}

ControlLayout PathLabel(std::string name, int top, int tab) {
  // Left edge and width match those of ListV, so the path boxes line up with the list below them.
  ControlLayout c = Label(std::move(name), -1, 1980, top, 5595, 435, tab, "", kProportional);
  c.fore_colour = kColourWindowText;
  c.back_colour = kColourWindow;
  c.border = true;
  // A long path keeps its start and its file name in sight.
  c.elide_middle = true;
  return c;
}

WindowLayout Build() {
  WindowLayout w;
  w.name = "Morvane_M";
  w.caption = "Orindel";
  w.back_colour = 0x00E0E0E0;
  w.client_width = 8175;
  w.client_height = 4680;
  w.font = kProportional;

  ControlLayout frame = Place(ControlKind::kShadowFrame, "GFXFrameX", -1, 180, 180, 7875, 4335, 0);
  frame.parent = "Morvane_M";
  frame.stored = {{"_extentx", HimetricFromTwips(7875)},
                  {"_extenty", HimetricFromTwips(4335)},
                  {"shadowdepth", std::int32_t{8}},
                  {"backcolouris", std::int32_t{1}}};
  w.controls.push_back(frame);

  ControlLayout count = Place(ControlKind::kScrollBar, "V_Bunsu", -1, 900, 1260, 315, 435, 7);
  count.min = 99;
  count.max = 2;
  count.value = 3;
  w.controls.push_back(count);

  w.controls.push_back(Button("ccXPButton1", 180, 180, 1695, 375, 5, "分割するﾌｧｲﾙ..."));
  w.controls.push_back(Button("ccXPButton2", 180, 720, 1695, 375, 4, "保存ﾌｫﾙﾀﾞ..."));
  w.controls.push_back(Button("Cmd_Bunkatu", 180, 2040, 1695, 975, 6, "分割実行"));
  w.controls.push_back(Button("Cmd_End", 6420, 3600, 1155, 375, 10, "終了"));

  ControlLayout list = Place(ControlKind::kListView, "ListV", -1, 1980, 1260, 5595, 2175, 11);
  list.font = kProportional;
  list.fore_colour = kColourWindowText;
  list.back_colour = kColourWindow;
  w.controls.push_back(list);

  ControlLayout busy =
      Label("lbl_Cnt2", -1, 180, 3480, 1695, 285, 13, std::string(words::kBusyText), kProportional);
  busy.fore_colour = 0x000000FF;
  busy.alignment = TextAlignment::kCentre;
  w.controls.push_back(busy);

  ControlLayout progress =
      Label("lbl_Cnt", -1, 180, 3060, 1695, 405, 12, "99/99", {"ＭＳ Ｐゴシック", 20.25, 700});
  progress.alignment = TextAlignment::kCentre;
  w.controls.push_back(progress);

  // The credit line.
  w.controls.push_back(Label("lbl", 7, 180, 3840, 2475, 195, 9, "", kProportional));

  ControlLayout caption = Label("lbl", 2, 240, 1380, 585, 195, 8, "分割数", kProportional);
  caption.auto_size = true;
  w.controls.push_back(caption);

  ControlLayout number = Label("lbl_Bunsu", -1, 1260, 1380, 210, 195, 3, "99", kFixedPitch);
  number.alignment = TextAlignment::kRight;
  number.auto_size = true;
  w.controls.push_back(number);

  w.controls.push_back(PathLabel("lbl_Bun_Folder", 720, 2));
  w.controls.push_back(PathLabel("lbl_Bun_File", 180, 1));
  return w;
}

}  // namespace

const WindowLayout& MainWindowLayout() {
  // Built on the first call; the reference stays good until the program's static objects are
  // destroyed.
  static const WindowLayout layout = Build();
  return layout;
}

}  // namespace orindel::ui
