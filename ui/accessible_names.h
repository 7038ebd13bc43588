#pragma once

// What a screen reader calls what the window shows with no caption of its own:
// the count bar by the caption beside it, the preview list by what it lists, and a split's
// progress. Labels and commands are read by their captions.
namespace orindel::ui {

inline constexpr char kCountBarName[] = "分割数";
inline constexpr char kPreviewListName[] = "分割ファイル";
// The progress bar a screen reader finds while a split runs, in place of the two labels' changing
// captions.
inline constexpr char kProgressName[] = "進行状況";

}  // namespace orindel::ui
