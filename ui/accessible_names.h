#pragma once

// What a screen reader calls the two controls of the window that show no caption of their own:
// the count bar by the caption beside it, the preview list by what it lists. Labels and commands
// are read by their captions.
namespace orindel::ui {

inline constexpr char kCountBarName[] = "分割数";
inline constexpr char kPreviewListName[] = "分割ファイル";

}  // namespace orindel::ui
